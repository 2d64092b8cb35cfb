// The statement text of the program, as the server reads it. AppSql keeps
// one SQL text per statement; on a server site the backend rewrites it:
//   [name]            -> "name"
//   ?                 -> $1, $2, … in order
//   rowid             -> rid (the row identity column of tables without a key)
//   INDEXED BY [ix]   -> removed (an index hint the server plans without)
//   Last(v, d, o)     -> last(v ORDER BY d NULLS FIRST, o)
//   PRAGMA data_version -> the server's log position (moves with any change)
// Quoted texts ('…' with '' inside, "…", $$…$$) and comments are copied
// unchanged;
// full-width digits in names become ASCII digits as on the file engine.
#pragma once

#include <string>

namespace korva::engine::pg {

struct Translated {
  std::string sql;
  int params = 0;  // number of $n placeholders
};

Translated TranslateSql(const std::string& sql);

// A text as a part of a postgresql:// connection text: letters, digits and
// "-._~" as they are; every other byte (each byte of a multi-byte character
// too) percent-encoded.
std::string PercentEncode(const std::string& text);

}  // namespace korva::engine::pg
