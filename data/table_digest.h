// Per-table digests of a site: for every table, the number of rows and a
// SHA-256 digest over the canonical text of every row in key order (the
// order of insertion for a table without a key). The canonical text depends
// only on the values, never on the engine, so an embedded pair and its copy
// on a server give the same digests, and a copy is proved equal table by
// table.
//
// A row's text: its columns sorted by name, each written as the name and the
// value, the value by its kind: Null "N"; whole number "L" and its digits;
// currency "C" and its exact decimal with four places ("C-12.5000"); real
// "R" and its shortest exact form; text "T", its length in bytes, ":" and
// its bytes; date "D" and yyyy-mm-dd; bytes "B", their count, ":" and
// lowercase hex. The server's row number `rid` is the order, not a value.
// The change history (変更履歴) is digested without its ID, its rows sorted
// by their text; a site's digest takes both files' history together, since
// a file site keeps the master tables' history in the master file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine/value.h"

namespace korva {

namespace engine {
class Database;
}

// SHA-256 of a stream of bytes.
class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest; the object must not be updated afterwards.
  std::array<uint8_t, 32> Final();
  // Final() as 64 lowercase hex digits.
  std::string FinalHex();

 private:
  void Block(const uint8_t* p);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buf_{};
  size_t used_ = 0;
  uint64_t bytes_ = 0;
};

std::string Sha256Hex(std::string_view bytes);

// The canonical text of one value (see above).
std::string CanonicalValue(const engine::Value& v);

struct TableDigest {
  std::string table;
  int64_t rows = 0;
  std::string sha256;  // 64 hex digits
  bool operator==(const TableDigest&) const = default;
};

// The digests of the site's tables (data/schema.h) that the open database
// holds, in the schema's order. Records the failure and returns false when a
// table cannot be read.
[[nodiscard]] bool DigestTables(engine::Database& db, std::vector<TableDigest>& out);
// The digests of a site: the data tables from `data`, the master tables from
// `master` (on a server both may be the same connection).
[[nodiscard]] bool DigestSite(engine::Database& data, engine::Database& master,
                              std::vector<TableDigest>& out);
// The digests of the file at `path`, opened for reading only.
[[nodiscard]] bool DigestFile(const std::string& path, std::vector<TableDigest>& out);

// "table<TAB>rows<TAB>sha256", the line a tool prints per table.
std::string DigestLine(const TableDigest& d);

}  // namespace korva
