// Moving a site to a PostgreSQL server and back:
//
//   korva-cli pg-import SITE_DIR CONNINFO [--site NAME]
//       copies the pair of SITE_DIR (a site folder holding Nippou.accdb and
//       Master.accdb, or a product folder whose Korva.ini names the pair)
//       into a new site of the server (default name: the site folder's)
//   korva-cli pg-export CONNINFO SITE OUT_DIR
//       writes the server site SITE as a new pair in OUT_DIR (missing or empty)
//
// Both print per table the rows and digest of each side and exit 1, with
// nothing written, on any difference.
#pragma once

#include <string>
#include <vector>

#include "data/pg_migrate.h"

namespace korva::cli {

// Runs pg-import or pg-export; returns the exit status, -1 for another verb.
int RunPgVerb(const std::string& verb, const std::vector<std::string>& args);

// The per-table lines of a move ("  table<TAB>rows<TAB>digest<TAB>ok", or a
// source and a copy line for a table that differs).
std::string PgCheckText(const PgMigrateResult& result);

}  // namespace korva::cli
