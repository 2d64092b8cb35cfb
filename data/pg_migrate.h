// Moving a site between its pair of embedded files and a PostgreSQL server,
// proved table by table.
//
// Import copies a pair (Nippou.accdb + Master.accdb) into a new schema of a
// server in ONE transaction: the catalogue row, the schema and its tables,
// the rows by COPY (ids kept, a keyless table's rid taken from the file's
// rowid), the identities moved past the greatest id; then the digests of
// both sides are compared and the transaction commits only when every table
// matches. A failure, a refusal or a killed process leaves nothing behind.
//
// Export writes a new pair from one REPEATABLE READ READ ONLY snapshot of a
// server site: blank files, then the rows with their ids (and a keyless
// table's rid as its rowid), into a temporary folder that is renamed into
// place only once the digests of the written files match the snapshot's.
//
// CONNINFO is a libpq connection text ("host=… dbname=…") or URI; a server
// site's text from the settings file (postgresql://host/db?site=NAME) is
// taken too, its site naming the site.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/table_digest.h"

namespace korva::engine {
class Database;
}

namespace korva {

// A text in COPY's text format (also the log's tab-separated output):
// backslash, tab, line feed and carriage return written \\, \t, \n, \r.
std::string CopyText(const std::string& text);

// One table of a move: the rows and digest of the source and of the copy.
struct PgTableCheck {
  std::string table;
  TableDigest source;
  TableDigest copy;
  bool Equal() const { return source.rows == copy.rows && source.sha256 == copy.sha256; }
};

struct PgMigrateResult {
  int64_t siteId = 0;
  std::string schema;  // site_<id>
  std::string site;    // the site's name in the catalogue
  std::vector<PgTableCheck> tables;
  bool Equal() const;
};

struct PgImportOptions {
  std::string siteName;  // the catalogue's name of the new site (required)
  // Called after each table is copied, inside the transaction, with the
  // server's session; returning false fails the import there (tests inject
  // a failure, or change a copied row, with it).
  std::function<bool(engine::Database& server, const std::string& table)> afterTable;
};

// The libpq connection text and the site named by a CONNINFO argument: a
// server site's text gives both, any other text is the connection itself
// and leaves `site` as it was. False with a message in `why` for a server
// site's text that does not parse.
[[nodiscard]] bool PgSplitConnInfo(const std::string& text, std::string& conninfo,
                                   std::string& site, std::string& why);

// Copies the pair into a new site on the server. Records the failure
// (korva::Err()) and returns false; `result` holds the tables compared so
// far, so a difference can be printed.
[[nodiscard]] bool PgImport(const std::string& dataPath, const std::string& masterPath,
                            const std::string& conninfo, const PgImportOptions& options,
                            PgMigrateResult& result);

// Writes the server site `site` as a new pair in `outDir` (missing or an
// empty folder).
[[nodiscard]] bool PgExport(const std::string& conninfo, const std::string& site,
                            const std::string& outDir, PgMigrateResult& result);

// Puts a verified pair (a backup) back as the server site `site`: imports it
// as a new site, then exchanges the names in the catalogue in one
// transaction. The replaced site stays on the server, renamed
// "<site> 復元前 <stamp>" (`keptAs`), until someone drops it; on any failure
// the site is as it was and the import is removed.
[[nodiscard]] bool PgRestore(const std::string& conninfo, const std::string& site,
                             const std::string& backupDir, const std::string& stamp,
                             std::string& keptAs, PgMigrateResult& result);

// The digests of a server site's tables, read in one snapshot.
[[nodiscard]] bool PgSiteDigests(const std::string& conninfo, const std::string& site,
                                 std::vector<TableDigest>& out);

}  // namespace korva
