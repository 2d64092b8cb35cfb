// AppSql on the data database: settings, buildings, management rows, the
// work log, the instruction sheet, its cover page and the quantities.
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_sql_detail.h"
#include "data/change_history.h"
#include "data/engine/errinfo.h"
#include "data/schema.h"
#include "data/server_site_create.h"

namespace korva::AppSql {

using namespace detail;
using engine::RecordsetOptions;

namespace {

// Builds the recordset options that name the one table through which a Reader's recordset can be
// written back; SelSyokiSettei and SelHyoushi pass it, every other read here passes none.
RecordsetOptions Updatable(const char* table) {
  RecordsetOptions o;
  o.updatableTable = table;
  return o;
}

// Optional code filters: 0 leaves the column unfiltered.
void CodeFilters(std::string& sql, Params& p, int 工種CD, int 職種CD) {
  // Each nonzero code appends its condition and pushes its parameter at the same moment, so
  // placeholders and Params stay in the same order; anything the caller appends later must follow
  // this order too. For example, 工種CD 11 with 職種CD 0 adds only " AND [工種CD]=?" and the value 11.
  if (工種CD != 0) {
    sql += " AND [工種CD]=?";
    p.push_back(工種CD);
  }
  if (職種CD != 0) {
    sql += " AND [職種CD]=?";
    p.push_back(職種CD);
  }
}

// Gives one ", [name]=?" per floor column with a leading comma, so the list follows "[数量]=?"
// directly; UpdSekisan binds the floors array in index order, so the names must come in that same
// order and number.
std::string FloorSetList() {
  std::string s;
  for (const auto& c : FloorColumnNames())
    s += ", [" + c + "]=?";
  return s;
}

// Opens one of the site's files into `db` and checks that it holds the
// tables the program reads first; an empty or foreign database is refused
// and nothing in it is created or changed. Shows `busyMsg` when another
// program holds the file, `failMsg` for any other failure.
bool OpenSiteFile(engine::Database& db, const std::string& path,
                  std::initializer_list<const char*> tables, const char* failMsg,
                  const char* busyMsg) {
  // Each check runs only while everything before it succeeded, and the first missing table stops
  // the loop. 3078 is recorded only when nothing is recorded yet, so an error the engine recorded
  // during TableExists is not overwritten.
  bool ok = db.Open(path);
  for (const char* t : tables) {
    if (!ok) break;
    ok = db.TableExists(t);
    if (!ok && Err().number == 0)
      SetErr(3078, std::string("テーブルがありません: ") + t + " (" + path + ")", "AppSql.OpenDB");
  }
  // This PC and user go into the history rows of this connection's changes;
  // without them the rows are still written, with the PC empty.
  if (ok) (void)TellHistory(db);
  // On any failure the handle is closed before the message is shown, and the lock test on the
  // recorded error picks the busy text over the general one.
  if (ok) return true;
  db.Close();
  ShowMsg(engine::IsLockError(Err()) ? busyMsg : failMsg, MsgIcon::Error);
  return false;
}

// A site on a server: one session on the site's schema serves the data and
// the master tables (MasterDb shares DataDb's session), so a transaction over
// both is one commit on the server. [DB] Master holds the same text.
bool OpenServerPair(engine::Database& data, engine::Database& master) {
  // Each step runs only when the one before it succeeded; a site text that does not parse records
  // 3044 with the parser's reason. The same three tables are checked here, because one session
  // holds them all. The master handle is then opened as an alias of that session.
  ServerSite site;
  std::string why;
  bool ok = ParseServerSite(DataDbPath, site, why);
  if (!ok) SetErr(3044, why, "AppSql.OpenDB");
  ok = ok && OpenServerSite(data, site);
  for (const char* t : {"初期設定", "職種", "作業日誌書式"}) {
    if (!ok) break;
    ok = data.TableExists(t);
    if (!ok && Err().number == 0)
      SetErr(3078, std::string("テーブルがありません: ") + t + " (" + DataDbPath + ")",
             "AppSql.OpenDB");
  }
  ok = ok && master.OpenAlias(data);
  if (ok) return true;
  data.Close();
  // The recorded error's description is appended to the message, so the user sees why the
  // connection failed.
  ShowMsg("サーバーの作業所に接続できませんでした.\r" + Err().description, MsgIcon::Error);
  return false;
}

// Switches the site's pair to the new handles; the previous handles close
// with `data` and `master`.
void UsePair(engine::Database& data, engine::Database& master) {
  // An open transaction is rolled back before the swap, while the workspace still holds the old
  // handles. After Swap, the old handles sit in `data` and `master`. Both new handles are attached
  // to the workspace. ClearErr comes last, so a successful open leaves no error recorded,
  // including any from the ignored rollback.
  if (DbWorkspace.InTransaction()) (void)DbWorkspace.Rollback();
  DataDb.Swap(data);
  MasterDb.Swap(master);
  DbWorkspace.Attach(DataDb);
  DbWorkspace.Attach(MasterDb);
  ClearErr();
}

}  // namespace

// Clearing first matters: OpenSiteFile records 3078 only when Err().number is 0, so a stale error
// left from an earlier call would hide the missing-table message. A server site text never reaches
// the file branch.
bool OpenDB() {
  ClearErr();
  engine::Database serverData, serverMaster;
  if (IsServerSiteText(DataDbPath)) {
    if (!OpenServerPair(serverData, serverMaster)) return false;
    UsePair(serverData, serverMaster);
    return true;
  }
  // Both files open into new handles first; the site's pair is switched
  // only when both opened, so data and master always belong to one site.
  engine::Database data;
  if (!OpenSiteFile(
          data, DataDbPath, {"初期設定"},
          "データファイルの接続に失敗しました.\rINIファイルのデータファイルを確認してください．",
          "データファイルは他のプログラムで使用中です.\r"
          "しばらく待ってから、もう一度実行してください．"))
    return false;
  // If the master file fails here, the function returns before UsePair, so DataDb and MasterDb
  // keep what they held and the data file just opened is never switched in.
  engine::Database master;
  if (!OpenSiteFile(
          master, MasterDbPath, {"職種", "作業日誌書式"},
          "マスタファイルの接続に失敗しました.\rINIファイルのマスタファイルを確認してください．",
          "マスタファイルは他のプログラムで使用中です.\r"
          "しばらく待ってから、もう一度実行してください．"))
    return false;
  UsePair(data, master);
  return true;
}

// ---- Settings, buildings and management rows ----

bool SelSyokiSettei(Recordset& rs) {
  // The settings are the single row with ID 0, opened so it can be written back through 初期設定.
  return Reader("SelSyokiSettei", DataDb, rs, "SELECT * FROM [初期設定] WHERE [ID]=0", {},
                Updatable("初期設定"));
}

bool UpdSyokiSettei(const SyokiSettei& s) {
  // The parameters follow the SET list one for one. Only 記録開始日 goes through D, so the header's day
  // rule (empty means NULL, a non-calendar day fails) applies to that column alone.
  return Runner("UpdSyokiSettei", DataDb,
                "UPDATE [初期設定] SET [工事名称]=?, [記録開始日]=?, [マスタＤＢ名]=?, "
                "[日報ＤＢ名]=?, [工事報告書ファイル名]=?, [日誌シート名]=?, [進捗シート名]=?, "
                "[出面報告書ファイル名]=?, [出面報告書シート名]=?, [任意帳票ファイル名]=?, "
                "[任意帳票シート名]=?, [棟別指示]=?, [地下]=?, [地上]=?, [任意セル]=?, "
                "[最終セル]=? WHERE [ID]=0",
                {s.工事名称, D(s.記録開始日), s.マスタＤＢ名, s.日報ＤＢ名, s.工事報告書ファイル名,
                 s.日誌シート名, s.進捗シート名, s.出面報告書ファイル名, s.出面報告書シート名,
                 s.任意帳票ファイル名, s.任意帳票シート名, s.棟別指示, s.地下, s.地上, s.任意セル,
                 s.最終セル});
}

bool SelKanri(Recordset& rs) {
  return Reader("SelKanri", DataDb, rs, "SELECT * FROM [管理情報] WHERE [ID]=0", {});
}

// This statement sets only [最終記録日] of the management row with ID 0.
bool UpdKanriLastDate(const std::string& day) {
  return Runner("UpdKanriLastDate", DataDb, "UPDATE [管理情報] SET [最終記録日]=? WHERE [ID]=0",
                {D(day)});
}

// Both ends of the period are written in one statement, so they never disagree.
bool UpdKanriTerm(const std::string& from, const std::string& to) {
  return Runner("UpdKanriTerm", DataDb,
                "UPDATE [管理情報] SET [期間開始日]=?, [期間終了日]=? WHERE [ID]=0",
                {D(from), D(to)});
}

// Rows come in ascending building number.
bool SelTou(Recordset& rs) {
  return Reader("SelTou", DataDb, rs, "SELECT * FROM [棟名] ORDER BY [棟区分]", {});
}

bool InsTou(int 棟区分, const std::string& 棟名) {
  return Runner("InsTou", DataDb, "INSERT INTO [棟名] ([棟区分], [棟名]) VALUES (?, ?)",
                {棟区分, 棟名});
}

bool UpdTou(int 棟区分, const std::string& 棟名) {
  return Runner("UpdTou", DataDb, "UPDATE [棟名] SET [棟名]=? WHERE [棟区分]=?", {棟名, 棟区分});
}

// The statement deletes the row whatever refers to it.
bool DelTou(int 棟区分) {
  return Runner("DelTou", DataDb, "DELETE FROM [棟名] WHERE [棟区分]=?", {棟区分});
}

// 参照先 is cleared first, so "" after a true result means no table holds the building. Tables are
// checked in the listed order, and the first count above 0, or the first failed count, ends the
// loop. For example, no log rows and 2 rows in 連続入力 gives "連続入力" and true, and the last three
// tables are never read.
bool CntTouSansyou(int 棟区分, std::string& 参照先) {
  参照先.clear();
  // 作業日誌 keeps the building as text, every other table as a number.
  const std::pair<const char*, Value> refs[] = {{"作業日誌", BuildingText(棟区分)},
                                                {"連続入力", 棟区分},
                                                {"作業指示書", 棟区分},
                                                {"作業指示書表紙", 棟区分},
                                                {"積算数量", 棟区分}};
  for (const auto& [table, key] : refs) {
    Value v;
    if (!ValueOf("CntTouSansyou", DataDb, v,
                 std::string("SELECT COUNT(*) FROM [") + table + "] WHERE [棟区分]=?", {key})) {
      参照先 = table;
      return false;
    }
    if (v.AsLong() > 0) {
      参照先 = table;
      return true;
    }
  }
  return true;
}

// ---- Work log ----

bool SelNisshi(Recordset& rs, int 棟区分, const std::string& day, int 工種CD, int 職種CD,
               bool before) {
  // With `before`, the query reads the building's rows strictly before the day, newest day first;
  // without it, only that day's rows. The building is bound as text, because 作業日誌 stores it that
  // way.
  std::string sql = "SELECT * FROM [作業日誌] WHERE [棟区分]=? AND [日付]";
  sql += before ? "<?" : "=?";
  Params p = {BuildingText(棟区分), D(day)};
  CodeFilters(sql, p, 工種CD, 職種CD);
  sql += " ORDER BY [日付] DESC, [工種CD], [職種CD]";
  return Reader("SelNisshi", DataDb, rs, sql, p);
}

bool SelNisshiTerm(Recordset& rs, int 棟区分, const std::string& from, const std::string& to,
                   int 工種CD, int 職種CD, bool wholeMonth) {
  std::string sql = "SELECT * FROM [作業日誌] WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  std::string end = to;
  // With wholeMonth, `to` is ignored and the period runs from `from` to the last day of from's
  // month. A from text that does not parse makes the period that single day.
  if (wholeMonth) {
    // The period ends on the last day of the from-date's month.
    auto d = engine::Date::Parse(from);
    end = d ? engine::Date::LastOfMonth(d->year, d->month).ToSlashText() : from;
  }
  sql += " AND [日付]>=? AND [日付]<=?";
  p.push_back(D(from));
  p.push_back(D(end));
  CodeFilters(sql, p, 工種CD, 職種CD);
  sql += " ORDER BY [工種CD], [職種CD], [日付]";
  return Reader("SelNisshiTerm", DataDb, rs, sql, p);
}

bool SumNisshiTerm(Recordset& rs, int 棟区分, const std::string& from, const std::string& to,
                   bool period) {
  // Only rows with a nonzero 人工合計 enter the groups, so 人工合計C counts the days the trade worked.
  // Each Last column takes [日付] and rowid as its ordering arguments.
  std::string sql =
      "SELECT [工種CD], [職種CD], COUNT([人工合計]) AS [人工合計C], SUM([人工合計]) AS "
      "[人工合計T], SUM([特殊]) AS [特殊T], SUM([大型]) AS [大型T], SUM([中型]) AS [中型T], "
      "SUM([小型]) AS [小型T], Last([業者名], [日付], rowid) AS [業者名L]";
  for (int n = 1; n <= 4; ++n) {
    std::string k = std::to_string(n);
    for (const char* c : {"階", "補足", "内容"})
      sql += std::string(", Last([") + c + k + "], [日付], rowid) AS [" + c + k + "L]";
  }
  sql += " FROM [作業日誌] WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  if (period) {
    sql += " AND ([日付]>=? AND [日付]<=?)";
    p.push_back(D(from));
    p.push_back(D(to));
  }
  sql += " AND [人工合計]<>0 GROUP BY ";
  // With building 0 the groups are per trade only, so every row BuildingCondition lets through is
  // merged into one total per trade.
  if (棟区分 != 0) sql += "[棟区分], ";
  sql += "[工種CD], [職種CD] ORDER BY [工種CD], [職種CD]";
  return Reader("SumNisshiTerm", DataDb, rs, sql, p, CurrencyColumns({"人工合計T"}));
}

bool SumNisshiDate(Recordset& rs, int 棟区分, const std::string& day, bool before) {
  std::string sql =
      "SELECT [工種CD], [職種CD], SUM([人工合計]) AS [人工合計T], SUM([特殊]) AS [特殊T], "
      "SUM([大型]) AS [大型T], SUM([中型]) AS [中型T], SUM([小型]) AS [小型T] FROM [作業日誌] "
      "WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  // With `before`, the totals stop short of the day; without it, they include the day.
  sql += before ? " AND [日付]<?" : " AND [日付]<=?";
  p.push_back(D(day));
  sql += " GROUP BY ";
  if (棟区分 != 0) sql += "[棟区分], ";
  sql += "[工種CD], [職種CD] ORDER BY [工種CD], [職種CD]";
  return Reader("SumNisshiDate", DataDb, rs, sql, p, CurrencyColumns({"人工合計T"}));
}

Currency SumNinkuTotal(int 棟区分, const std::string& day, int 工種CD, int 職種CD, bool before) {
  // The trade's codes lead the WHERE clause so the sum reads only that
  // trade's rows through the trade index.
  std::string sql =
      "SELECT SUM([人工合計]) AS [人工総合計] FROM [作業日誌] WHERE [職種CD]=? AND [工種CD]=? "
      "AND ";
  // The parameters are pushed in placeholder order, 職種CD before 工種CD, to match the WHERE clause
  // above.
  Params p = {職種CD, 工種CD};
  BuildingCondition(sql, p, 棟区分);
  sql += before ? " AND [日付]<?" : " AND [日付]<=?";
  p.push_back(D(day));
  Value v;
  // A failed query returns a zero Currency, the same value a trade with no man-days gives.
  if (!ValueOf("SumNinkuTotal", DataDb, v, sql, p, Value::Kind::Currency)) return Currency();
  return v.AsCurrency();
}

bool SelTenki(const std::string& 棟区分, const std::string& day, std::string& 天候, int& 最高気温,
              int& 最低気温) {
  // The outputs are reset first, so a day with no day-information row (trade 11, 65) leaves them
  // empty and 0. Only the first row is read.
  天候.clear();
  最高気温 = 0;
  最低気温 = 0;
  Recordset rs;
  if (!Reader("SelTenki", DataDb, rs,
              "SELECT [天候], [最高気温], [最低気温] FROM [作業日誌] WHERE [棟区分]=? AND "
              "[工種CD]=11 AND [職種CD]=65 AND [日付]=?",
              {棟区分, D(day)}))
    return false;
  if (!rs.Eof()) {
    天候 = rs.Text("天候");
    最高気温 = static_cast<int>(rs.Long("最高気温"));
    最低気温 = static_cast<int>(rs.Long("最低気温"));
  }
  return true;
}

// The query filters on 職種CD alone, with no 工種CD, and sums the vehicles up to and including the
// day. The grouping yields at most one row, and none when nothing matches.
bool SumSyaryou(Recordset& rs, const std::string& 棟区分, int 職種CD, const std::string& day) {
  return Reader("SumSyaryou", DataDb, rs,
                "SELECT SUM([特殊]) AS [特殊T], SUM([大型]) AS [大型T], SUM([中型]) AS [中型T], "
                "SUM([小型]) AS [小型T] FROM [作業日誌] WHERE [棟区分]=? AND [職種CD]=? AND "
                "[日付]<=? GROUP BY [棟区分], [職種CD]",
                {棟区分, 職種CD, D(day)});
}

bool SumNinkuExcl(Recordset& rs, const std::string& 棟区分, const SyoshikiJoken& joken) {
  Params p;
  // NotInFormat runs while the SQL text is built, before the building is pushed, so its parameters
  // come first in p, matching the placeholder order.
  std::string sql = "SELECT SUM([人工合計]) AS [人工計] FROM [作業日誌] WHERE " +
                    NotInFormat(p, joken) + "[棟区分]=?";
  p.push_back(棟区分);
  return Reader("SumNinkuExcl", DataDb, rs, sql, p, CurrencyColumns({"人工計"}));
}

bool SelRenzoku(Recordset& rs, int 棟区分, int 工種CD, int 職種CD) {
  std::string sql = "SELECT * FROM [連続入力] WHERE [棟区分]=?";
  Params p = {棟区分};
  // Unlike CodeFilters, both codes are filtered together once either is nonzero: 工種CD 5 with 職種CD
  // 0 also requires 職種CD=0.
  if (工種CD != 0 || 職種CD != 0) {
    sql += " AND [工種CD]=? AND [職種CD]=?";
    p.push_back(工種CD);
    p.push_back(職種CD);
  }
  sql += " ORDER BY [工種CD], [職種CD]";
  return Reader("SelRenzoku", DataDb, rs, sql, p);
}

// ---- Instruction sheet, cover page and quantities ----

bool SelSiji(Recordset& rs, int 棟区分, int 工種CD, int 職種CD) {
  std::string sql = "SELECT * FROM [作業指示書] WHERE [棟区分]=?";
  Params p = {棟区分};
  CodeFilters(sql, p, 工種CD, 職種CD);
  // Rows with 0 planned man-days are left out, and a trade's rows come in 行番 order.
  sql += " AND [予定人工]<>0 ORDER BY [工種CD], [職種CD], [行番]";
  return Reader("SelSiji", DataDb, rs, sql, p);
}

// A failed count returns 0, the same as no rows; the overload that takes `count` tells the two
// apart.
int CntSiji(int 棟区分, int 工種CD, int 職種CD) {
  Value v;
  if (!ValueOf("CntSiji", DataDb, v,
               "SELECT COUNT(*) FROM [作業指示書] WHERE [棟区分]=? AND [工種CD]=? AND "
               "[職種CD]=?",
               {棟区分, 工種CD, 職種CD}))
    return 0;
  return static_cast<int>(v.AsLong());
}

bool SelHyoushi(Recordset& rs, int 棟区分) {
  return Reader("SelHyoushi", DataDb, rs, "SELECT * FROM [作業指示書表紙] WHERE [棟区分]=?",
                {棟区分}, Updatable("作業指示書表紙"));
}

// The names sit in the table's column order; HyoushiFields pairs header[i] with names[i].
const std::array<const char*, HyoushiRow::kHeaders>& HyoushiRow::HeaderColumns() {
  static const std::array<const char*, kHeaders> names = {
      "安全目標",       "品質方針1",          "品質方針2",          "環境目標1",     "環境目標2",
      "今月の安全目標", "今週の安全当番会社", "今週の安全当番担当", "ワイヤー点検色"};
  return names;
}

namespace {

// For example, Numbered("搬入業者", 3) gives "搬入業者3".
std::string Numbered(const char* family, int n) {
  return family + std::to_string(n);
}

}  // namespace

// Both orders give the same 117 fields, 9 headers plus 8 × 9 delivery and 6 × 6 event columns;
// only their order differs. byRow gives 搬入業者1 … 担当者1, 搬入業者2 …, while the other order gives 搬入業者1 …
// 搬入業者9, 搬入時自1 ….
Fields detail::HyoushiFields(const HyoushiRow& r, bool byRow) {
  Fields f;
  for (int i = 0; i < HyoushiRow::kHeaders; ++i)
    f.emplace_back(HyoushiRow::HeaderColumns()[i], Value(r.header[i]));
  using Han = HyoushiRow::Han;
  using Gyouji = HyoushiRow::Gyouji;
  const std::pair<const char*, Value (*)(const Han&)> han[] = {
      {"搬入業者", [](const Han& h) { return Value(h.搬入業者); }},
      {"搬入時自", [](const Han& h) { return Value(h.搬入時自); }},
      {"搬入分自", [](const Han& h) { return Value(h.搬入分自); }},
      {"搬入時至", [](const Han& h) { return Value(h.搬入時至); }},
      {"搬入分至", [](const Han& h) { return Value(h.搬入分至); }},
      {"搬入台数", [](const Han& h) { return Value(h.搬入台数); }},
      {"揚重機等", [](const Han& h) { return Value(h.揚重機等); }},
      {"担当者", [](const Han& h) { return Value(h.担当者); }}};
  const std::pair<const char*, Value (*)(const Gyouji&)> gyouji[] = {
      {"本日行事", [](const Gyouji& g) { return Value(g.本日行事); }},
      {"行事時自", [](const Gyouji& g) { return Value(g.行事時自); }},
      {"行事分自", [](const Gyouji& g) { return Value(g.行事分自); }},
      {"行事時至", [](const Gyouji& g) { return Value(g.行事時至); }},
      {"行事分至", [](const Gyouji& g) { return Value(g.行事分至); }},
      {"指示事項", [](const Gyouji& g) { return Value(g.指示事項); }}};
  auto add = [&f](const auto& families, const auto& rows) {
    for (const auto& [family, get] : families)
      for (int n = 1; n <= static_cast<int>(rows.size()); ++n)
        f.emplace_back(Numbered(family, n), get(rows[n - 1]));
  };
  auto addByRow = [&f](const auto& families, const auto& rows) {
    for (int n = 1; n <= static_cast<int>(rows.size()); ++n)
      for (const auto& [family, get] : families)
        f.emplace_back(Numbered(family, n), get(rows[n - 1]));
  };
  if (byRow) {
    addByRow(han, r.han);
    addByRow(gyouji, r.gyouji);
  } else {
    add(han, r.han);
    add(gyouji, r.gyouji);
  }
  return f;
}

bool UpdHyoushi(const HyoushiRow& row) {
  Params p;
  // SetList pushes the field values into p as it writes the SET list, so the building key is
  // pushed after them, matching the trailing WHERE placeholder.
  const std::string set = SetList(HyoushiFields(row, true), p);
  p.push_back(row.棟区分);
  return Runner("UpdHyoushi", DataDb, "UPDATE [作業指示書表紙] SET " + set + " WHERE [棟区分]=?",
                p);
}

bool InsHyoushi(const HyoushiRow& row) {
  // 棟区分 leads the field list, followed by the 117 fields in family order; InsertSql derives the
  // columns, the placeholders and p from that one list.
  Fields f = {{"棟区分", Value(row.棟区分)}};
  const Fields rest = HyoushiFields(row, false);
  f.insert(f.end(), rest.begin(), rest.end());
  Params p;
  const std::string sql = InsertSql("作業指示書表紙", f, p);
  return Runner("InsHyoushi", DataDb, sql, p);
}

bool SelSekisan(Recordset& rs, int 棟区分, int 工種CD, int 職種CD) {
  return Reader("SelSekisan", DataDb, rs,
                "SELECT * FROM [積算数量] WHERE [棟区分]=? AND [工種CD]=? AND [職種CD]=?",
                {棟区分, 工種CD, 職種CD});
}

bool UpdSekisan(int 棟区分, int 工種CD, int 職種CD, const std::string& 単位, Currency 数量,
                const FloorQuantities& floors) {
  // The parameters run in SET order (単位, 数量, the floors in index order), then the three key codes
  // of the WHERE clause.
  Params p = {単位, 数量};
  p.insert(p.end(), floors.begin(), floors.end());
  p.insert(p.end(), {棟区分, 工種CD, 職種CD});
  return Runner("UpdSekisan", DataDb,
                "UPDATE [積算数量] SET [単位]=?, [数量]=?" + FloorSetList() +
                    " WHERE [棟区分]=? AND [工種CD]=? AND [職種CD]=?",
                p);
}

bool InsSekisan(int 棟区分, int 工種CD, int 職種CD, const std::string& 単位, Currency 数量,
                const FloorQuantities& floors) {
  std::string cols = "[棟区分], [工種CD], [職種CD], [単位], [数量]";
  std::string marks = "?, ?, ?, ?, ?";
  // Columns and placeholders grow in the same loop, so their counts always match the bound floors.
  for (const auto& c : FloorColumnNames()) {
    cols += ", [" + c + "]";
    marks += ", ?";
  }
  Params p = {棟区分, 工種CD, 職種CD, 単位, 数量};
  p.insert(p.end(), floors.begin(), floors.end());
  return Runner("InsSekisan", DataDb,
                "INSERT INTO [積算数量] (" + cols + ") VALUES (" + marks + ")", p);
}

}  // namespace korva::AppSql

namespace korva::AppSql {

bool CntSiji(int 棟区分, int 工種CD, int 職種CD, int& count) {
  // count is reset before the query, so it reads 0 on failure, and false is returned only when the
  // count could not be read.
  count = 0;
  detail::Value v;
  if (!detail::ValueOf("CntSiji", DataDb, v,
                       "SELECT COUNT(*) FROM [作業指示書] WHERE [棟区分]=? AND [工種CD]=? AND "
                       "[職種CD]=?",
                       {棟区分, 工種CD, 職種CD}))
    return false;
  count = static_cast<int>(v.AsLong());
  return true;
}

}  // namespace korva::AppSql

namespace korva::AppSql {

// The instruction sheet's build writes a row per trade; as one batch it
// costs one commit instead of one per statement. Inside a transaction that
// is already open nothing is started.
bool BeginSijiBatch(bool& own) {
  // own is set false first. Inside a transaction that is already open, the batch joins it and
  // EndSijiBatch then does nothing, leaving the commit to whoever began it.
  own = false;
  if (DataDb.InTransaction()) return true;
  if (!DataDb.BeginTrans()) return detail::Failed("BeginSijiBatch", 3000, "BEGIN");
  own = true;
  return true;
}

bool EndSijiBatch(bool own) {
  // Only the call that began the transaction commits it. A failed commit rolls the whole batch
  // back and records 3000 with "COMMIT".
  if (!own) return true;
  if (DataDb.CommitTrans()) return true;
  (void)DataDb.Rollback();
  return detail::Failed("EndSijiBatch", 3000, "COMMIT");
}

}  // namespace korva::AppSql
