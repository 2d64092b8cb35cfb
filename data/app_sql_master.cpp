// AppSql on the master database: work types, trades, the work-log format,
// floors, units, contractors and the phrase lists.
#include <optional>

#include "data/app_sql.h"
#include "data/app_sql_detail.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// "[WHERE c=?]" for a non-zero id.
std::string IdFilter(Params& p, long id, const char* column = "ID") {
  // A zero id adds neither clause nor parameter, so the select returns every row; any other id is
  // pushed in the same call that writes its placeholder, which keeps Params in step with the SQL
  // text.
  if (id == 0) return {};
  p.push_back(static_cast<long long>(id));
  return std::string(" WHERE [") + column + "]=?";
}

// Reads one value from the master database as a long; a failed read gives 0, which the caller
// cannot tell apart from a stored 0.
long LongOf(const char* proc, const std::string& sql, const Params& p) {
  Value v;
  if (!ValueOf(proc, MasterDb, v, sql, p)) return 0;
  return static_cast<long>(v.AsLong());
}

// Sel/Upd/Ins/Del of a phrase table (ID, one text column).
struct PhraseTable {
  // Both names are pasted into the SQL between brackets rather than bound as parameters; the three
  // constants below set them.
  const char* table;
  const char* column;
  // The id, when non-zero, is the only parameter, and rows come highest ID first.
  std::string Select(Params& p, long id) const {
    return std::string("SELECT * FROM [") + table + "]" + IdFilter(p, id) + " ORDER BY [ID] DESC";
  }
  // The placeholders are the text, then the ID, which is the order UpdPhrase binds them in.
  std::string Update() const {
    return std::string("UPDATE [") + table + "] SET [" + column + "]=? WHERE [ID]=?";
  }
  std::string Insert() const {
    return std::string("INSERT INTO [") + table + "] ([" + column + "]) VALUES (?)";
  }
  std::string Delete() const { return std::string("DELETE FROM [") + table + "] WHERE [ID]=?"; }
};

// In each of the three tables the text column has the table's own name.
constexpr PhraseTable kHosoku{"補足", "補足"};
constexpr PhraseTable kAnzen{"安全留意点", "安全留意点"};
constexpr PhraseTable kHinsitu{"品質留意点", "品質留意点"};

bool SelPhrase(const char* proc, const PhraseTable& t, Recordset& rs, long id) {
  Params p;
  std::string sql = t.Select(p, id);
  return Reader(proc, MasterDb, rs, sql, p);
}

bool UpdPhrase(const char* proc, const PhraseTable& t, long id, const std::string& text) {
  return Runner(proc, MasterDb, t.Update(), {text, static_cast<long long>(id)});
}

bool InsPhrase(const char* proc, const PhraseTable& t, const std::string& text) {
  return Runner(proc, MasterDb, t.Insert(), {text});
}

bool DelPhrase(const char* proc, const PhraseTable& t, long id) {
  return Runner(proc, MasterDb, t.Delete(), {static_cast<long long>(id)});
}

// Inner join of the format rows with their work type and trade; the trade is joined on both 工種CD
// and 職種CD, and a format row whose type or trade is missing drops out. Rows come per work type in
// 行番 order.
const char* kSyoshikiSql =
    "SELECT a.*, b.[工種名], c.[職種名] FROM [作業日誌書式] a, [工種] b, [職種] c WHERE "
    "a.[工種CD]=b.[工種CD] AND a.[工種CD]=c.[工種CD] AND a.[職種CD]=c.[職種CD] ORDER BY "
    "a.[工種CD], a.[行番]";

}  // namespace

bool SelKousyu(Recordset& rs) {
  return Reader("SelKousyu", MasterDb, rs, "SELECT * FROM [工種] ORDER BY [工種CD]", {});
}

// Returns the 行数 of the work type, or 0 when the read fails.
int SelKousyuRows(int 工種CD) {
  return static_cast<int>(
      LongOf("SelKousyuRows", "SELECT [行数] FROM [工種] WHERE [工種CD]=?", {工種CD}));
}

bool SelSyokushu(Recordset& rs, int 工種CD, int 職種CD) {
  std::string sql = "SELECT * FROM [職種]";
  Params p;
  // A zero code leaves that column unfiltered, and the second condition picks WHERE or AND by
  // whether the first one pushed a parameter; for example, (0, 5) gives " WHERE [職種CD]=?" with one
  // parameter.
  if (工種CD != 0) {
    sql += " WHERE [工種CD]=?";
    p.push_back(工種CD);
  }
  if (職種CD != 0) {
    sql += p.empty() ? " WHERE [職種CD]=?" : " AND [職種CD]=?";
    p.push_back(職種CD);
  }
  sql += " ORDER BY [工種CD], [職種CD]";
  return Reader("SelSyokushu", MasterDb, rs, sql, p);
}

// Empty text when the read fails.
std::string SelSyokushuName(int 工種CD, int 職種CD) {
  Value v;
  if (!ValueOf("SelSyokushuName", MasterDb, v,
               "SELECT [職種名] FROM [職種] WHERE [工種CD]=? AND [職種CD]=?", {工種CD, 職種CD}))
    return {};
  return v.AsText();
}

// Only the stored name is trimmed of trailing blanks, so a stored "X  " matches "X" but an
// argument with trailing blanks matches nothing; a failed read gives 0.
long SelSyokushuCD(int 工種CD, const std::string& 職種名) {
  return LongOf("SelSyokushuCD",
                "SELECT [職種CD] FROM [職種] WHERE [工種CD]=? AND RTRIM([職種名])=?",
                {工種CD, 職種名});
}

bool UpdSyokushu(int 工種CD, int 職種CD, const std::string& XL工事報告書,
                 const std::string& XL出面報告書, const std::string& XL任意帳票,
                 const std::string& 職種名) {
  // The parameters follow the SET order, with the name first, not the order of this function's
  // arguments; the two codes only select the row and are never changed.
  return Runner("UpdSyokushu", MasterDb,
                "UPDATE [職種] SET [職種名]=?, [XL工事報告書]=?, [XL出面報告書]=?, "
                "[XL任意帳票]=? WHERE [工種CD]=? AND [職種CD]=?",
                {職種名, XL工事報告書, XL出面報告書, XL任意帳票, 工種CD, 職種CD});
}

bool InsSyokushu(int 工種CD, const std::string& 職種名) {
  return Runner("InsSyokushu", MasterDb, "INSERT INTO [職種] ([工種CD], [職種名]) VALUES (?, ?)",
                {工種CD, 職種名});
}

bool DelSyokushu(int 工種CD, int 職種CD) {
  return Runner("DelSyokushu", MasterDb, "DELETE FROM [職種] WHERE [工種CD]=? AND [職種CD]=?",
                {工種CD, 職種CD});
}

bool SelNisshiSyoshiki(Recordset& rs) {
  return Reader("SelNisshiSyoshiki", MasterDb, rs, kSyoshikiSql, {});
}

// Both vectors are cleared first, so a failed read leaves them empty.
bool SelNisshiSyoshikiAry(std::vector<SyoshikiName>& names, std::vector<SyoshikiCode>& codes) {
  names.clear();
  codes.clear();
  Recordset rs;
  if (!Reader("SelNisshiSyoshikiAry", MasterDb, rs, kSyoshikiSql, {})) return false;
  // Laid out as the work log grid: the i-th format row in row i, the
  // day-information trade in row 66 (its place in the order stays empty).
  constexpr size_t kTrades = 64;
  std::optional<std::pair<SyoshikiName, SyoshikiCode>> tenki;
  bool surplus = false;
  // i is the 1-based format row. Example: 70 rows with (11, 65) as row 3. Rows 1–64 fill indexes
  // 0–63, with index 2 left blank. Rows 65–70 are not stored and set surplus, and the vectors end
  // at size 66 as traced below.
  for (size_t i = 1; !rs.Eof(); rs.MoveNext(), ++i) {
    SyoshikiName n{rs.Text("工種名"), rs.Text("職種名")};
    SyoshikiCode c{static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD")),
                   static_cast<int>(rs.Long("行番"))};
    // Only the first (11, 65) row is kept for the end of the grid; later ones still take a blank
    // slot or are skipped like any other row.
    const bool isTenki = c.工種CD == 11 && c.職種CD == 65;
    if (isTenki && !tenki) tenki.emplace(n, c);
    if (i > kTrades) {
      // Rows past the 64th are dropped; any of them other than (11, 65) forces the full layout.
      surplus = surplus || !isTenki;
      continue;
    }
    names.push_back(isTenki ? SyoshikiName{} : n);
    codes.push_back(isTenki ? SyoshikiCode{} : c);
  }
  // A short format without the day-information trade gives only its rows.
  if (!tenki && !surplus) return true;
  // Pads to 65 entries (indexes 0–64) however many rows were stored, so the label at index 64
  // always lands in row 65 of the grid.
  names.resize(kTrades + 1);
  codes.resize(kTrades + 1);
  names[kTrades] = SyoshikiName{"", "完了工事"};
  codes[kTrades] = SyoshikiCode{};
  // Appended as index 65, the grid's row 66; without a (11, 65) row the vectors stop at 65
  // entries.
  if (tenki) {
    names.push_back(tenki->first);
    codes.push_back(tenki->second);
  }
  return true;
}

bool DelNisshiSyoshiki() {
  return Runner("DelNisshiSyoshiki", MasterDb, "DELETE FROM [作業日誌書式]", {});
}

// The three report columns are written as a single blank, not NULL, whereas ClrSyokushuXL sets
// them to NULL.
bool InsNisshiSyoshiki(int 工種CD, int 行番, int 職種CD) {
  return Runner("InsNisshiSyoshiki", MasterDb,
                "INSERT INTO [作業日誌書式] ([工種CD], [行番], [職種CD], [XL工事報告書], "
                "[XL出面報告書], [XL任意帳票]) VALUES (?, ?, ?, ?, ?, ?)",
                {工種CD, 行番, 職種CD, " ", " ", " "});
}

// Clears one report column in every 職種 row; a value outside the three cases falls through to the
// error with code 3000.
bool ClrSyokushuXL(SyokushuXL report) {
  switch (report) {
    case SyokushuXL::工事報告書:
      return Runner("ClrSyokushuXL", MasterDb, "UPDATE [職種] SET [XL工事報告書]=NULL", {});
    case SyokushuXL::出面報告書:
      return Runner("ClrSyokushuXL", MasterDb, "UPDATE [職種] SET [XL出面報告書]=NULL", {});
    case SyokushuXL::任意帳票:
      return Runner("ClrSyokushuXL", MasterDb, "UPDATE [職種] SET [XL任意帳票]=NULL", {});
  }
  return Failed("ClrSyokushuXL", 3000, "帳票の種類が正しくありません");
}

// An aboveGround of 0 takes both floor counts from the settings row, replacing any basement the
// caller passed.
bool SelKai(Recordset& rs, int basement, int aboveGround) {
  if (aboveGround == 0) {
    // This local recordset shadows the output parameter, so reading the settings leaves the
    // caller's rs untouched.
    Recordset rs;
    if (!SelSyokiSettei(rs)) return false;
    const SyokiSettei s = SyokiSetteiReader(rs).Read();  // no row: no floors set
    basement = s.地下;
    aboveGround = s.地上;
  }
  std::string sql = "SELECT * FROM [階マスタ] WHERE ";
  // A basement count of 0 or less leaves out IDs 5 and 6, a count of 1 leaves out ID 5 only, and 2
  // or more keeps both.
  if (basement <= 0)
    sql += "([ID]<>5 AND [ID]<>6) AND ";
  else if (basement == 1)
    sql += "([ID]<>5) AND ";
  // Drops the IDs above aboveGround + 7 and below 38. Example: aboveGround 3 binds 10, so IDs
  // 11–37 are left out, while 1–10 and 38 up remain, less the basement IDs above.
  sql += "NOT ([ID]>? AND [ID]<38) ORDER BY [ID]";
  return Reader("SelKai", MasterDb, rs, sql, {aboveGround + 7});
}

bool SelTani(Recordset& rs) {
  return Reader("SelTani", MasterDb, rs, "SELECT [単位名] FROM [単位] ORDER BY [CD]", {});
}

// A zero id returns every contractor, highest ID first.
bool SelGyousya(Recordset& rs, long id) {
  Params p;
  std::string sql = "SELECT * FROM [業者]" + IdFilter(p, id) + " ORDER BY [ID] DESC";
  return Reader("SelGyousya", MasterDb, rs, sql, p);
}

// With duplicate names the highest ID comes first; only the stored name has its trailing blanks
// trimmed before the comparison.
long SelGyousyaID(const std::string& 業者名) {
  return LongOf("SelGyousyaID",
                "SELECT [ID] FROM [業者] WHERE RTRIM([業者名])=? ORDER BY [ID] DESC", {業者名});
}

// Returns 0 when the read fails and 1 when the contractor is missing or the person matches none of
// the four slots. Otherwise it returns the slot number 1–4 of the first match in the highest-ID
// row.
int SelTantouNo(const std::string& 業者名, const std::string& person) {
  Recordset rs;
  if (!Reader("SelTantouNo", MasterDb, rs,
              "SELECT * FROM [業者] WHERE RTRIM([業者名])=? ORDER BY [ID] DESC", {業者名}))
    return 0;
  if (rs.Eof()) return 1;
  // Compares untrimmed text, so the person must match the stored spelling exactly.
  for (int n = 1; n <= 4; ++n)
    if (rs.Text("担当者" + std::to_string(n)) == person) return n;
  return 1;
}

bool UpdGyousya(long id, const std::string& 業者名, const std::string& p1, const std::string& p2,
                const std::string& p3, const std::string& p4) {
  // The id is bound last to match the WHERE placeholder after the five SET values.
  return Runner("UpdGyousya", MasterDb,
                "UPDATE [業者] SET [業者名]=?, [担当者１]=?, [担当者２]=?, [担当者３]=?, "
                "[担当者４]=? WHERE [ID]=?",
                {業者名, p1, p2, p3, p4, static_cast<long long>(id)});
}

bool InsGyousya(const std::string& 業者名, const std::string& p1, const std::string& p2,
                const std::string& p3, const std::string& p4) {
  return Runner("InsGyousya", MasterDb,
                "INSERT INTO [業者] ([業者名], [担当者１], [担当者２], [担当者３], [担当者４]) "
                "VALUES (?, ?, ?, ?, ?)",
                {業者名, p1, p2, p3, p4});
}

bool DelGyousya(long id) {
  return Runner("DelGyousya", MasterDb, "DELETE FROM [業者] WHERE [ID]=?",
                {static_cast<long long>(id)});
}

bool SelSagyou(Recordset& rs, int 工種CD, int 職種CD, long id) {
  std::string where;
  Params p;
  // Each non-zero key adds one condition and its parameter together; with all three zero, every
  // row of 作業内容 is read.
  auto add = [&](const char* col, Value v) {
    where += where.empty() ? " WHERE [" : " AND [";
    where += std::string(col) + "]=?";
    p.push_back(std::move(v));
  };
  if (工種CD != 0) add("工種CD", 工種CD);
  if (職種CD != 0) add("職種CD", 職種CD);
  if (id != 0) add("ID", static_cast<long long>(id));
  return Reader("SelSagyou", MasterDb, rs,
                "SELECT * FROM [作業内容]" + where + " ORDER BY [工種CD], [職種CD], [ID] DESC", p);
}

// Exact match on 内容, with no trimming; a failed read gives 0.
long SelSagyouID(int 工種CD, int 職種CD, const std::string& 内容) {
  return LongOf("SelSagyouID",
                "SELECT [ID] FROM [作業内容] WHERE [工種CD]=? AND [職種CD]=? AND [内容]=?",
                {工種CD, 職種CD, 内容});
}

// All three keys must match, so an id under another work type or trade is left unchanged.
bool UpdSagyou(int 工種CD, int 職種CD, long id, const std::string& 内容) {
  return Runner("UpdSagyou", MasterDb,
                "UPDATE [作業内容] SET [内容]=? WHERE [工種CD]=? AND [職種CD]=? AND [ID]=?",
                {内容, 工種CD, 職種CD, static_cast<long long>(id)});
}

bool InsSagyou(int 工種CD, int 職種CD, const std::string& 内容) {
  return Runner("InsSagyou", MasterDb,
                "INSERT INTO [作業内容] ([工種CD], [職種CD], [内容]) VALUES (?, ?, ?)",
                {工種CD, 職種CD, 内容});
}

bool DelSagyou(int 工種CD, int 職種CD, long id) {
  return Runner("DelSagyou", MasterDb,
                "DELETE FROM [作業内容] WHERE [工種CD]=? AND [職種CD]=? AND [ID]=?",
                {工種CD, 職種CD, static_cast<long long>(id)});
}

// Each phrase operation forwards to the shared helpers with its own procedure name, which is
// handed on to Reader or Runner.
bool SelHosoku(Recordset& rs, long id) {
  return SelPhrase("SelHosoku", kHosoku, rs, id);
}
bool UpdHosoku(long id, const std::string& t) {
  return UpdPhrase("UpdHosoku", kHosoku, id, t);
}
bool InsHosoku(const std::string& t) {
  return InsPhrase("InsHosoku", kHosoku, t);
}
bool DelHosoku(long id) {
  return DelPhrase("DelHosoku", kHosoku, id);
}
bool SelAnzen(Recordset& rs, long id) {
  return SelPhrase("SelAnzen", kAnzen, rs, id);
}
bool UpdAnzen(long id, const std::string& t) {
  return UpdPhrase("UpdAnzen", kAnzen, id, t);
}
bool InsAnzen(const std::string& t) {
  return InsPhrase("InsAnzen", kAnzen, t);
}
bool DelAnzen(long id) {
  return DelPhrase("DelAnzen", kAnzen, id);
}
bool SelHinsitu(Recordset& rs, long id) {
  return SelPhrase("SelHinsitu", kHinsitu, rs, id);
}
bool UpdHinsitu(long id, const std::string& t) {
  return UpdPhrase("UpdHinsitu", kHinsitu, id, t);
}
bool InsHinsitu(const std::string& t) {
  return InsPhrase("InsHinsitu", kHinsitu, t);
}

// Unlike the RTRIM lookups of trades and contractors, this compares the stored text exactly.
long SelHinsituID(const std::string& text) {
  return LongOf("SelHinsituID", "SELECT [ID] FROM [品質留意点] WHERE [品質留意点]=?", {text});
}

bool SelSijiNaiyou(Recordset& rs, long id) {
  Params p;
  std::string sql = "SELECT * FROM [指示]" + IdFilter(p, id) + " ORDER BY [ID] DESC";
  return Reader("SelSijiNaiyou", MasterDb, rs, sql, p);
}

// Sets 参照先 to the first table, in the order of refs, that has a row for the trade; true with an
// empty 参照先 means no listed table refers to it.
bool CntSyokushuSansyou(int 工種CD, int 職種CD, std::string& 参照先) {
  参照先.clear();
  struct Ref {
    engine::Database* db;
    const char* table;
  };
  // The format table is in the master database and the other four are in the data database; each
  // count runs on its own table's connection.
  const Ref refs[] = {{&MasterDb, "作業日誌書式"},
                      {&DataDb, "作業日誌"},
                      {&DataDb, "連続入力"},
                      {&DataDb, "作業指示書"},
                      {&DataDb, "積算数量"}};
  for (const Ref& r : refs) {
    Value v;
    // A failed count stops the check and returns false, with 参照先 still empty.
    if (!ValueOf(
            "CntSyokushuSansyou", *r.db, v,
            std::string("SELECT COUNT(*) FROM [") + r.table + "] WHERE [工種CD]=? AND [職種CD]=?",
            {工種CD, 職種CD}))
      return false;
    if (v.AsLong() > 0) {
      参照先 = r.table;
      return true;
    }
  }
  return true;
}

}  // namespace korva::AppSql

namespace korva::AppSql {

// Unlike the one-argument InsAnzen, this one also reports the new row's ID; id stays 0 when the
// insert fails.
bool InsAnzen(const std::string& text, long& id) {
  id = 0;
  if (!detail::Runner("InsAnzen", MasterDb, "INSERT INTO [安全留意点] ([安全留意点]) VALUES (?)",
                      {text}))
    return false;
  // Read straight after the insert, so that no other statement on MasterDb runs in between.
  id = static_cast<long>(MasterDb.LastInsertRowId());
  return true;
}

}  // namespace korva::AppSql
