/*
 * Reads and writes the work log for korva-cli log with the verbs get, set and import. The
 * arguments are split into options and loose words and checked first. Set's FIELD=VALUE pairs are
 * turned into checked cell changes before the site is opened. Get and set then connect through the
 * product folder's settings, check the building section, and read the day's rows or save one row.
 * Import reads and checks the whole CSV file first, then connects and saves every row inside one
 * save batch, which is ended without saving when any row fails or conflicts. The databases are
 * closed only when they were opened.
 */
#include "tools/cli_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "common/app_paths.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "data/engine/errinfo.h"
#include "data/engine/value.h"
#include "data/pg_migrate.h"
#include "tools/cli_common.h"

namespace korva::cli {

namespace {

using AppSql::CellChange;
using AppSql::CellConflict;
using AppSql::NisshiKey;
using AppSql::SaveResult;
using engine::Recordset;
using engine::Value;

constexpr const char* kUsageText =
    "usage: korva-cli log get --day yyyy/mm/dd --building N [--trade KOU:SYO]\n"
    "       korva-cli log set --day yyyy/mm/dd --building N --trade KOU:SYO FIELD=VALUE...\n"
    "                         [--seen 版]\n"
    "       korva-cli log import FILE.csv\n"
    "  each with [--product PRODUCT_DIR]: the site named in PRODUCT_DIR/SYSTEM/Korva.ini\n"
    "  get:    the day's rows of 作業日誌 as tab-separated text, a header line first,\n"
    "          each row with its 版 (tab, line break and \\ in a value written \\t, \\n, \\\\)\n"
    "  set:    saves the fields as the daily input does (the row is made when the day has\n"
    "          none for the trade); each field guarded by the value just read, or the whole\n"
    "          row by --seen 版 (0: the row must not exist yet)\n"
    "  import: a UTF-8 CSV file whose header names the fields, 棟区分, 日付, 工種CD and\n"
    "          職種CD among them (a 版 column optional); every row or none is saved\n"
    "exit: 0 saved, 1 failed or a value refused, 2 usage error,\n"
    "      4 conflict with another PC's save (the current values on the error output)\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli log: %s\n", why.c_str());
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// A value refused before any save gets its message alone and exit 1, without the usage text.
int Refused(const std::string& why) {
  std::fprintf(stderr, "korva-cli log: %s\n", why.c_str());
  return kFailed;
}

// Reports the error held by Err(), with its number and source, and exits 1.
int Failure() {
  const auto& e = Err();
  std::fprintf(stderr, "korva-cli log: #%ld %s (%s)\n", e.number, e.description.c_str(),
               e.source.c_str());
  return kFailed;
}

// A value of a line of tab-separated text.
std::string TsvText(const Value& v) {
  return CopyText(v.AsText());
}

// Unlike the history command's trade, both codes must be at least 1 here, so "0:11" is refused.
bool ParseTrade(const std::string& text, int& kou, int& syo) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
  if (!IsNumber(a, 255) || !IsNumber(b, 32767)) return false;
  kou = std::stoi(a);
  syo = std::stoi(b);
  return kou > 0 && syo > 0;
}

struct Request {
  std::string verb;
  std::string product;
  std::string day;
  std::optional<int> building;
  int kou = 0, syo = 0;
  std::optional<int> seen;
  std::string file;
  std::vector<std::pair<std::string, std::string>> fields;  // FIELD=VALUE, in order
};

std::string Parse(const std::vector<std::string>& args, Request& rq) {
  if (args.empty()) return "no verb given (get, set or import)";
  rq.verb = args[0];
  if (rq.verb != "get" && rq.verb != "set" && rq.verb != "import")
    return "unknown verb '" + rq.verb + "'";
  // Options take a value each; FIELD=VALUE and the import's file stand alone.
  std::vector<std::string> options;
  std::vector<std::string> loose;
  // Any argument starting with -- takes the next argument as its value, whatever it is. So in
  // "--day --building 3" the day is "--building" and 3 becomes a loose word. A last option with
  // nothing after it is passed alone for Options to refuse.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) == 0) {
      options.push_back(args[i]);
      if (i + 1 < args.size()) options.push_back(args[++i]);
    } else {
      loose.push_back(args[i]);
    }
  }
  bool trade = false;
  Options o;
  o.Text("--product", rq.product, "a folder");
  // Only --product is registered for import, so any other option there is reported as unknown "for
  // log import".
  if (rq.verb != "import") {
    o.Day("--day", rq.day).Building([&rq](int n) { rq.building = n; });
    // The assignment records whether a good trade was given. Set requires it and get does not;
    // without it kou and syo stay 0.
    o.Value(
        "--trade", [&](const std::string& v) { return trade = ParseTrade(v, rq.kou, rq.syo); },
        "--trade needs KOU:SYO (工種CD:職種CD)");
  }
  if (rq.verb == "set")
    o.Value(
        "--seen",
        [&rq](const std::string& v) {
          // At most five digits, so up to 99999. A 0 is accepted and means the row must not exist
          // yet.
          if (!IsNumber(v, 99999)) return false;
          rq.seen = std::stoi(v);
          return true;
        },
        "--seen needs the row's 版 (0: no row)");
  if (std::string why = o.Parse(options, 0, " for log " + rq.verb); !why.empty()) return why;
  if (rq.verb == "import") {
    if (loose.size() != 1) return "import needs one CSV file";
    rq.file = loose[0];
    return {};
  }
  // Get and set both need a day and a building. Get takes no loose words; set needs a trade and at
  // least one pair.
  if (rq.day.empty() || !rq.building) return rq.verb + " needs --day and --building";
  if (rq.verb == "get") return loose.empty() ? "" : "unexpected argument '" + loose[0] + "'";
  if (!trade) return "set needs --trade KOU:SYO";
  for (const std::string& a : loose) {
    // The name ends at the first =, so "X=a=b" sets X to "a=b". The value may be empty, but the
    // name may not.
    const size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) return "set needs FIELD=VALUE, not '" + a + "'";
    rq.fields.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  if (rq.fields.empty()) return "set needs at least one FIELD=VALUE";
  return {};
}

// The fields of a save as cell changes, each checked against its column;
// false with the reason naming the field.
bool Changes(const std::vector<std::pair<std::string, std::string>>& fields,
             std::vector<CellChange>& changes, std::string& why) {
  // Each pair is checked by NisshiCellValue, and the first refused one stops with its reason in
  // why. The seen value is left empty here; SaveRow fills it when no 版 was given.
  for (const auto& [name, text] : fields) {
    Value v;
    if (!AppSql::NisshiCellValue(name, text, v, why)) return false;
    changes.push_back({name, Value(), v});
  }
  return true;
}

// Saves the changes of one row: each cell guarded by the value just read, or
// the whole row by the 版 seen.
SaveResult SaveRow(const NisshiKey& key, std::vector<CellChange>& changes, std::optional<int> seen,
                   std::vector<CellConflict>& conflicts, int& version) {
  // With a 版, the whole row is guarded by it and the cells are saved as given. Otherwise the row
  // is read first and each change's seen value is written into the caller's changes from it. A
  // cell is empty when the day has no row for the trade.
  if (seen) return AppSql::SaveNisshiCells(key, changes, *seen, conflicts, &version);
  Recordset rs;
  if (!AppSql::SelNisshi(rs, key.棟区分, key.日付, key.工種CD, key.職種CD, false))
    return SaveResult::Failed;
  for (CellChange& c : changes)
    c.seen = rs.Eof() ? Value() : rs.Field(c.column);
  return AppSql::SaveNisshiCells(key, changes, conflicts, &version);
}

// Writes one line per conflicting cell: the prefix, the column, the value now stored, a tab, and
// the value that was to be saved.
std::string ConflictLines(const std::vector<CellConflict>& conflicts, const std::string& prefix) {
  std::string out;
  for (const CellConflict& c : conflicts)
    out += prefix + "項目「" + c.column + "」 現在: " + TsvText(c.current) +
           "\t入力: " + TsvText(c.typed) + "\n";
  return out;
}

int Get(const Request& rq) {
  Recordset rs;
  // The header line is the recordset's field names, so the columns follow whatever the select
  // returns.
  if (!AppSql::SelNisshi(rs, *rq.building, rq.day, rq.kou, rq.syo, false)) return Failure();
  std::string out;
  for (int i = 0; i < rs.FieldCount(); ++i)
    out += (i ? "\t" : "") + rs.FieldName(i);
  out += "\n";
  for (; !rs.Eof(); rs.MoveNext()) {
    for (int i = 0; i < rs.FieldCount(); ++i)
      out += (i ? "\t" : "") + TsvText(rs.Field(i));
    out += "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kDone;
}

int Set(const Request& rq, std::vector<CellChange> changes) {
  const NisshiKey key{*rq.building, rq.day, rq.kou, rq.syo};
  std::vector<CellConflict> conflicts;
  int version = 0;
  // Saved prints the new 版 on standard output, ready for a later --seen. A conflict lists each
  // cell on standard error, adds the row's current 版 when --seen was given, and exits 4.
  switch (SaveRow(key, changes, rq.seen, conflicts, version)) {
    case SaveResult::Saved:
      std::printf("版\t%d\n", version);
      return kDone;
    case SaveResult::Conflict:
      std::fprintf(stderr, "korva-cli log set: 他のPCが先に保存しました。何も保存していません.\n%s",
                   ConflictLines(conflicts, "").c_str());
      if (rq.seen) std::fprintf(stderr, "現在の版: %d\n", version);
      return kConflict;
    // Failed leaves the switch so the error held by Err() is reported.
    case SaveResult::Failed:
      break;
  }
  return Failure();
}

// ---- import ----

struct CsvRecord {
  int line = 0;  // where it starts in the file
  std::vector<std::string> fields;
};

// Records of a CSV text: fields separated by commas, quoted fields with ""
// for a quote may hold commas and line breaks; CRLF or LF ends a record.
// False when a quoted field is not closed.
bool CsvRecords(const std::string& text, std::vector<CsvRecord>& records) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRecord r{line, {""}};
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          r.fields.back() += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          if (c == '\n') ++line;
          r.fields.back() += c;
        }
      } else if (c == '"') {
        // A quote outside quotes opens quoting wherever it stands, and text after the closing
        // quote joins the same field. So ab"c,d"e is the single field abc,de.
        quoted = true;
      } else if (c == ',') {
        r.fields.emplace_back();
      } else if (c == '\n' || c == '\r') {
        // CRLF is taken as one break, and a lone CR also ends a record.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
        break;
      } else {
        r.fields.back() += c;
      }
    }
    // The text ended inside quotes, so the unfinished record is dropped and the call fails.
    if (quoted) return false;
    records.push_back(std::move(r));
  }
  return true;
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // n is how many continuation bytes the lead byte announces. A continuation byte in lead
    // position, or a lead from F8 up, gives -1 and fails. The size test needs n more bytes to
    // follow: for C3 A9 at the end, size - i is 2 and n is 1, so it passes.
    const int n = c < 0x80             ? 0
                  : (c & 0xE0) == 0xC0 ? 1
                  : (c & 0xF0) == 0xE0 ? 2
                  : (c & 0xF8) == 0xF0 ? 3
                                       : -1;
    if (n < 0 || s.size() - i <= static_cast<size_t>(n)) return false;
    for (int k = 0; k < n; ++k)
      if ((static_cast<unsigned char>(s[++i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// Only spaces and tabs are cut, and an all-blank field gives an empty text.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One row of the file, checked.
struct ImportRow {
  int line = 0;
  NisshiKey key;
  std::optional<int> seen;
  std::vector<CellChange> changes;
};

std::string LinePrefix(int line) {
  return std::to_string(line) + "行目: ";
}

// The rows of the file; every refused value listed in `refused` by line.
bool ReadImport(const std::string& path, std::vector<ImportRow>& rows,
                std::vector<std::string>& refused) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    refused.push_back("ファイルを開けません: " + path);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // A UTF-8 byte order mark is dropped before the checks, so it never becomes part of the first
  // header name.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<CsvRecord> records;
  if (!IsUtf8(text)) {
    refused.push_back(path + " は UTF-8 の CSV ではありません");
    return false;
  }
  if (!CsvRecords(text, records) || records.empty()) {
    refused.push_back(path + ": CSV として読めません（閉じていない \" があるか、空です）");
    return false;
  }
  // The header: the key's four fields, 版 when given, then the cells.
  std::map<std::string, size_t> keyAt;
  std::optional<size_t> versionAt;
  std::vector<std::pair<size_t, std::string>> cells;
  std::set<std::string> named;
  const CsvRecord& head = records[0];
  // keyAt maps each key name to its column. A header name is taken as a cell only when
  // NisshiCellValue accepts it with an empty value; that call is the name check and leaves its
  // reason in why.
  for (size_t i = 0; i < head.fields.size(); ++i) {
    const std::string name = Trimmed(head.fields[i]);
    std::string why;
    Value ignored;
    // A repeated name is refused whatever it is, a key name included.
    if (!named.insert(name).second) {
      refused.push_back(LinePrefix(head.line) + "項目「" + name + "」が二度あります");
    } else if (name == "棟区分" || name == "日付" || name == "工種CD" || name == "職種CD") {
      keyAt[name] = i;
    } else if (name == "版") {
      versionAt = i;
    } else if (AppSql::NisshiCellValue(name, "", ignored, why)) {
      cells.emplace_back(i, name);
    } else {
      refused.push_back(LinePrefix(head.line) + why);
    }
  }
  for (const char* k : {"棟区分", "日付", "工種CD", "職種CD"})
    if (!keyAt.count(k))
      refused.push_back(LinePrefix(head.line) + "見出しに項目「" + k + "」がありません");
  // Every header problem is collected first, and any one of them ends the read before a row is
  // looked at.
  if (!refused.empty()) return false;

  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    if (rec.fields.size() == 1 && Trimmed(rec.fields[0]).empty()) continue;  // a blank line
    const std::string at = LinePrefix(rec.line);
    // A row with a different number of fields is refused, and its values are not checked.
    if (rec.fields.size() != head.fields.size()) {
      refused.push_back(at + "項目の数（" + std::to_string(rec.fields.size()) + "）が見出し（" +
                        std::to_string(head.fields.size()) + "）と合いません");
      continue;
    }
    ImportRow row;
    row.line = rec.line;
    // Key fields are trimmed before they are checked, while cell values go to NisshiCellValue as
    // they stand.
    const std::string building = Trimmed(rec.fields[keyAt["棟区分"]]);
    const std::string kou = Trimmed(rec.fields[keyAt["工種CD"]]);
    const std::string syo = Trimmed(rec.fields[keyAt["職種CD"]]);
    const auto day = engine::Date::Parse(Trimmed(rec.fields[keyAt["日付"]]));
    // Every problem of a row is listed, not just the first. std::stoi runs only after IsNumber
    // passed, because || stops at the first true operand.
    if (!IsNumber(building, 255))
      refused.push_back(at + "項目「棟区分」は 0〜255 の数ではありません: " + building);
    if (!day)
      refused.push_back(
          at + "項目「日付」は日付ではありません（yyyy/mm/dd）: " + rec.fields[keyAt["日付"]]);
    if (!IsNumber(kou, 255) || std::stoi(kou) == 0)
      refused.push_back(at + "項目「工種CD」は 1〜255 の数ではありません: " + kou);
    if (!IsNumber(syo, 32767) || std::stoi(syo) == 0)
      refused.push_back(at + "項目「職種CD」は 1〜32767 の数ではありません: " + syo);
    // An empty 版 leaves seen unset, so that row is guarded cell by cell, as without --seen.
    if (versionAt) {
      const std::string v = Trimmed(rec.fields[*versionAt]);
      if (!v.empty() && !IsNumber(v, 99999))
        refused.push_back(at + "項目「版」は数ではありません: " + v);
      else if (!v.empty())
        row.seen = std::stoi(v);
    }
    for (const auto& [i, name] : cells) {
      Value v;
      std::string why;
      if (AppSql::NisshiCellValue(name, rec.fields[i], v, why))
        row.changes.push_back({name, Value(), v});
      else
        refused.push_back(at + why);
    }
    // A row with a bad key is not kept, since refused already holds its problem and the read will
    // fail. The day is stored as ToSlashText writes it.
    if (!IsNumber(building, 255) || !day || !IsNumber(kou, 255) || !IsNumber(syo, 32767)) continue;
    row.key = {std::stoi(building), day->ToSlashText(), std::stoi(kou), std::stoi(syo)};
    rows.push_back(std::move(row));
  }
  return refused.empty();
}

int Import(const Request& rq, bool& connected, const std::string& ini) {
  std::vector<ImportRow> rows;
  std::vector<std::string> refused;
  // The whole file is checked before connecting, so a refused file costs no connection and every
  // problem is printed at once.
  if (!ReadImport(rq.file, rows, refused)) {
    for (const std::string& r : refused)
      std::fprintf(stderr, "korva-cli log import: %s\n", r.c_str());
    std::fprintf(stderr, "korva-cli log import: 何も保存していません.\n");
    return kFailed;
  }
  if (!Connect(ini)) return kFailed;
  // This is set before any later failure, so Log closes the databases on every path after a
  // connect.
  connected = true;
  std::set<int> buildings;
  for (const ImportRow& row : rows)
    buildings.insert(row.key.棟区分);
  Tou tou;
  // Each building section in the file is checked once, and FindTou prints its own message.
  for (int b : buildings)
    if (!FindTou(b, tou)) return kFailed;
  if (!AppSql::BeginSaveBatch()) return Failure();
  std::string conflicts;
  for (ImportRow& row : rows) {
    std::vector<CellConflict> found;
    int version = 0;
    // Rows are saved in file order inside the batch. A failed row ends the batch without saving at
    // once.
    const SaveResult result = SaveRow(row.key, row.changes, row.seen, found, version);
    if (result == SaveResult::Failed) {
      // The error is taken before EndSaveBatch and set again with the row's line in front, so
      // Failure names the row.
      const ErrInfo e = Err();
      (void)AppSql::EndSaveBatch(false);
      SetErr(e.number, LinePrefix(row.line) + e.description, e.source);
      std::fprintf(stderr, "korva-cli log import: 何も保存していません.\n");
      return Failure();
    }
    // Conflicts do not stop the loop, so every row's conflicts are collected and printed before
    // the batch is ended without saving.
    if (result == SaveResult::Conflict)
      conflicts += ConflictLines(found, LinePrefix(row.line) + "他のPCの保存と競合: ");
  }
  if (!conflicts.empty()) {
    (void)AppSql::EndSaveBatch(false);
    std::fprintf(stderr, "%s", conflicts.c_str());
    std::fprintf(stderr, "korva-cli log import: 何も保存していません.\n");
    return kConflict;
  }
  // The batch is ended with saving only when no row failed or conflicted. A file with a header and
  // no rows reaches here and reports 0 rows saved.
  if (!AppSql::EndSaveBatch(true)) return Failure();
  std::printf("%zu 行を保存しました.\n", rows.size());
  return kDone;
}

}  // namespace

int Log(const std::vector<std::string>& args) {
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services;
  std::string why;
  const std::string product = ChosenProduct(rq.product, why);
  if (product.empty()) return Usage(why);
  // Refused fields are named before the site is opened.
  std::vector<CellChange> changes;
  // For get and import there are no fields, so this passes at once.
  if (!Changes(rq.fields, changes, why)) return Refused(why);
  // rc stays 1 when the connect or FindTou fails; both print their own message.
  int rc = kFailed;
  bool connected = false;
  if (rq.verb == "import") {
    rc = Import(rq, connected, IniPath(product));
  } else if (Connect(IniPath(product))) {
    connected = true;
    Tou tou;
    // The building section is checked for get and set before anything is read or saved.
    if (FindTou(*rq.building, tou)) rc = rq.verb == "get" ? Get(rq) : Set(rq, changes);
  }
  // Import reports through connected whether it opened the site, so both paths close the databases
  // the same way.
  if (connected) {
    DataDb.Close();
    MasterDb.Close();
  }
  return rc;
}

}  // namespace korva::cli
