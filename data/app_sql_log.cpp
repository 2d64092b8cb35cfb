// AppSql on the work log's writes, the continuous input, the instruction
// sheet rows and the side views of the log.
#include "data/app_sql.h"
#include "data/app_sql_detail.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// Builds the name of a numbered column by appending the number, e.g. K("人工", 2) gives "人工2". Used
// for the four entries, the ten memo lines and the three main works.
std::string K(const char* base, int n) {
  return base + std::to_string(n);
}

// NisshiModeFields appends the weather and both temperatures to every mode's columns, so each
// mode's save also writes them.
Fields DayWeather(const NisshiRow& r) {
  return {{"天候", r.天候}, {"最高気温", r.最高気温}, {"最低気温", r.最低気温}};
}

// The daily columns: 業者名 and 人工合計, then seven columns for each of the four entries, taken from
// 入力[0] to 入力[3]. That makes 2 + 4×7 = 30 fields.
Fields DailyFields(const NisshiRow& r) {
  Fields f = {{"業者名", r.業者名}, {"人工合計", r.人工合計}};
  for (int n = 1; n <= 4; ++n) {
    const auto& e = r.入力[n - 1];
    f.insert(f.end(), {{K("人工", n), e.人工},
                       {K("常傭", n), e.常傭},
                       {K("階", n), e.階},
                       {K("補足", n), e.補足},
                       {K("内容CD", n), e.内容CD},
                       {K("内容", n), e.内容},
                       {K("表示", n), e.表示}});
  }
  return f;
}

Fields VehicleFields(const NisshiRow& r) {
  return {{"特殊", r.特殊}, {"大型", r.大型}, {"中型", r.中型}, {"小型", r.小型}};
}

// Ten memo lines, メモ1 to メモ10, taken from メモ[0] to メモ[9].
Fields MemoFields(const NisshiRow& r) {
  Fields f;
  for (int n = 1; n <= 10; ++n)
    f.emplace_back(K("メモ", n), r.メモ[n - 1]);
  return f;
}

Fields MainWorkFields(const NisshiRow& r) {
  Fields f;
  for (int n = 1; n <= 3; ++n)
    f.emplace_back(K("主な作業", n), r.主な作業[n - 1]);
  return f;
}

void Append(Fields& to, const Fields& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Like DailyFields but without 階 and 表示, so 2 + 4×5 = 22 fields for the continuous input table.
Fields RenzokuFields(const RenzokuRow& r) {
  Fields f = {{"業者名", r.業者名}, {"人工合計", r.人工合計}};
  for (int n = 1; n <= 4; ++n) {
    const auto& e = r.入力[n - 1];
    f.insert(f.end(), {{K("人工", n), e.人工},
                       {K("常傭", n), e.常傭},
                       {K("補足", n), e.補足},
                       {K("内容CD", n), e.内容CD},
                       {K("内容", n), e.内容}});
  }
  return f;
}

// Full adds 責任者 but no 階. Log keeps only 階, 内容補足 and 作業内容 for each entry, 3 + 4×3 = 15 fields. Any
// other mode takes everything but 責任者, 3 + 4×7 = 31. Full gives 4 + 4×6 = 28.
Fields SijiFields(SijiMode mode, const SijiRow& r) {
  Fields f = {{"行番", r.行番}, {"業者名", r.業者名}};
  if (mode == SijiMode::Full) f.emplace_back("責任者", r.責任者);
  f.emplace_back("予定人工", r.予定人工);
  for (int n = 1; n <= 4; ++n) {
    const auto& s = r.入力[n - 1];
    if (mode != SijiMode::Full) f.emplace_back(K("階", n), s.階);
    f.emplace_back(K("内容補足", n), s.内容補足);
    f.emplace_back(K("作業内容", n), s.作業内容);
    if (mode == SijiMode::Log) continue;
    f.insert(f.end(), {{K("内容コメント", n), s.内容コメント},
                       {K("安全留意点CD", n), s.安全留意点CD},
                       {K("安全留意点", n), s.安全留意点},
                       {K("安全コメント", n), s.安全コメント}});
  }
  return f;
}

// The four entries' (階n, 補足n, 内容n) as 階, 補足, 内容, one SELECT per entry.
std::string NaiyouUnion(const std::string& where) {
  // Plain UNION merges duplicates across entries, so the same (階, 補足, 内容) in entry 1 on one day
  // and entry 3 on another comes back once. `where` carries its own placeholders and appears four
  // times, so callers bind its parameters four times in order. `<>''` also drops Null contents,
  // because a comparison with Null is not true.
  std::string sql;
  for (int n = 1; n <= 4; ++n) {
    std::string k = std::to_string(n);
    if (n > 1) sql += " UNION ";
    sql += "SELECT DISTINCT [階" + k + "] AS [階], [補足" + k + "] AS [補足], [内容" + k +
           "] AS [内容] FROM [作業日誌] WHERE " + where + " AND [内容" + k + "]<>''";
  }
  return sql;
}

}  // namespace

// Writes the key and every column group: daily, vehicles, weather, memo and main works. The
// building goes through BuildingText, as in the other writes and deletes of 作業日誌 that take it as a
// number.
bool InsNisshi(const NisshiRow& r) {
  Fields f = {{"棟区分", BuildingText(r.棟区分)},
              {"日付", D(r.日付)},
              {"工種CD", r.工種CD},
              {"職種CD", r.職種CD}};
  Append(f, DailyFields(r));
  Append(f, VehicleFields(r));
  Append(f, DayWeather(r));
  Append(f, MemoFields(r));
  Append(f, MainWorkFields(r));
  Params p;
  std::string sql = InsertSql("作業日誌", f, p);
  return Runner("InsNisshi", DataDb, sql, p);
}

// Temperatures contributes no columns of its own, so that mode saves only the three weather
// fields.
Fields detail::NisshiModeFields(NisshiMode mode, const NisshiRow& r) {
  Fields f;
  switch (mode) {
    case NisshiMode::Daily:
      f = DailyFields(r);
      break;
    case NisshiMode::Vehicles:
      f = VehicleFields(r);
      break;
    case NisshiMode::MainWorks:
      f = MainWorkFields(r);
      break;
    case NisshiMode::Memo:
      f = MemoFields(r);
      break;
    case NisshiMode::Temperatures:
      break;
  }
  Append(f, DayWeather(r));
  return f;
}

bool UpdNisshi(NisshiMode mode, const NisshiRow& r) {
  Params p;
  // The placeholders of the SET list come first, so the key's four values must be appended after
  // SetList has filled `p`.
  std::string sql = "UPDATE [作業日誌] SET " + SetList(NisshiModeFields(mode, r), p) +
                    " WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND [職種CD]=?";
  p.insert(p.end(), {BuildingText(r.棟区分), D(r.日付), r.工種CD, r.職種CD});
  return Runner("UpdNisshi", DataDb, sql, p);
}

// Here the building arrives as text and is bound as given, without BuildingText. Only 業者名 and the
// four entries' 補足 and 内容 are written.
bool UpdNisshiNaiyou(const std::string& 棟区分, const std::string& day, int 工種CD, int 職種CD,
                     const std::string& 業者名, const std::array<std::string, 4>& 補足,
                     const std::array<std::string, 4>& 内容) {
  Fields f = {{"業者名", 業者名}};
  for (int n = 1; n <= 4; ++n) {
    f.emplace_back(K("補足", n), 補足[n - 1]);
    f.emplace_back(K("内容", n), 内容[n - 1]);
  }
  Params p;
  std::string sql = "UPDATE [作業日誌] SET " + SetList(f, p) +
                    " WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND [職種CD]=?";
  p.insert(p.end(), {棟区分, D(day), 工種CD, 職種CD});
  return Runner("UpdNisshiNaiyou", DataDb, sql, p);
}

// Removes the rows of every trade of that building and day.
bool DelNisshi(int 棟区分, const std::string& day) {
  return Runner("DelNisshi", DataDb, "DELETE FROM [作業日誌] WHERE [棟区分]=? AND [日付]=?",
                {BuildingText(棟区分), D(day)});
}

bool DelNisshiSyokushu(int 棟区分, const std::string& day, int 工種CD, int 職種CD) {
  if (工種CD == 11 && 職種CD == 65) {
    // The employees' row carries the day's weather, temperatures, memo lines
    // and main works: erasing the trade empties its man-day entries only.
    Fields f = DailyFields(NisshiRow{});
    // 業者名 is kept. The other 29 daily fields get what a default NisshiRow holds, which leaves
    // weather, memo and main works in place.
    std::erase_if(f, [](const auto& field) { return field.first == "業者名"; });
    Params p;
    std::string sql = "UPDATE [作業日誌] SET " + SetList(f, p) +
                      " WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND [職種CD]=?";
    p.insert(p.end(), {BuildingText(棟区分), D(day), 工種CD, 職種CD});
    return Runner("DelNisshiSyokushu", DataDb, sql, p);
  }
  // Every other trade's row is deleted outright.
  return Runner("DelNisshiSyokushu", DataDb,
                "DELETE FROM [作業日誌] WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND "
                "[職種CD]=?",
                {BuildingText(棟区分), D(day), 工種CD, 職種CD});
}

bool SumKanryou(Recordset& dayTotals, Recordset& cumulative, int 棟区分, const std::string& day,
                const SyoshikiJoken& joken) {
  // Only the man-day sum is read as currency; the vehicle sums are read with the recordset's
  // default kinds.
  const auto cur = CurrencyColumns({"人工合計の合計"});
  Params p;
  std::string sql =
      "SELECT [日付], SUM([人工合計]) AS [人工合計の合計], SUM([特殊]) AS [特殊の合計], "
      "SUM([大型]) AS [大型の合計], SUM([中型]) AS [中型の合計], SUM([小型]) AS [小型の合計] "
      "FROM [作業日誌] WHERE " +
      NotInFormat(p, joken) + "[棟区分]=? AND [日付]=? GROUP BY [日付]";
  // NotInFormat has already put its own parameters into `p`, so the building and day go after them
  // to follow the placeholder order. The second statement uses a fresh `q` for the same reason.
  p.insert(p.end(), {BuildingText(棟区分), D(day)});
  if (!Reader("SumKanryou", DataDb, dayTotals, sql, p, cur)) return false;
  Params q;
  // The cumulative total runs from the start of the log up to and including `day`.
  sql = "SELECT SUM([人工合計]) AS [人工合計の合計] FROM [作業日誌] WHERE " +
        NotInFormat(q, joken) + "[棟区分]=? AND [日付]<=?";
  q.insert(q.end(), {BuildingText(棟区分), D(day)});
  return Reader("SumKanryou", DataDb, cumulative, sql, q, cur);
}

bool SumKanryouTerm(Recordset& termTotals, Recordset& cumulative, int 棟区分,
                    const std::string& from, const std::string& to, const SyoshikiJoken& joken) {
  const auto cur = CurrencyColumns({"人工合計の合計"});
  Params p;
  std::string sql =
      "SELECT SUM([人工合計]) AS [人工合計の合計], SUM([特殊]) AS [特殊の合計], "
      "SUM([大型]) AS [大型の合計], SUM([中型]) AS [中型の合計], SUM([小型]) AS [小型の合計] "
      "FROM [作業日誌] WHERE " +
      NotInFormat(p, joken);
  // BuildingCondition adds the building's part of the WHERE clause and its parameters. The date
  // range is appended after it, keeping the parameter order.
  BuildingCondition(sql, p, 棟区分);
  sql += " AND [日付]>=? AND [日付]<=?";
  p.insert(p.end(), {D(from), D(to)});
  if (!Reader("SumKanryouTerm", DataDb, termTotals, sql, p, cur)) return false;
  Params q;
  // This cumulative total ends at `to` but has no lower bound at `from`.
  sql = "SELECT SUM([人工合計]) AS [人工合計の合計] FROM [作業日誌] WHERE " + NotInFormat(q, joken);
  BuildingCondition(sql, q, 棟区分);
  sql += " AND [日付]<=?";
  q.push_back(D(to));
  return Reader("SumKanryouTerm", DataDb, cumulative, sql, q, cur);
}

bool SelNaiyouDay(Recordset& rs, const std::string& 棟区分, const std::string& day) {
  Params p;
  // Four copies of (building, day), one for each SELECT of the union.
  for (int n = 0; n < 4; ++n)
    p.insert(p.end(), {棟区分, D(day)});
  return Reader("SelNaiyouDay", DataDb, rs, NaiyouUnion("[棟区分]=? AND [日付]=?"), p);
}

bool SelNaiyouList(Recordset& rs, int 工種CD, int 職種CD) {
  Params p;
  for (int n = 0; n < 4; ++n)
    p.insert(p.end(), {工種CD, 職種CD});
  return Reader("SelNaiyouList", DataDb, rs, NaiyouUnion("[工種CD]=? AND [職種CD]=?"), p);
}

// UNION ALL keeps a row for each entry's groups, even where two entries give equal rows. The same
// (階, 補足, 内容) used in entry 1 and in entry 2 therefore comes back as two rows, each summing its
// own 人工n.
bool SumNaiyou(Recordset& rs, const std::string& 棟区分, int 職種CD) {
  std::string sql;
  Params p;
  for (int n = 1; n <= 4; ++n) {
    std::string k = std::to_string(n);
    if (n > 1) sql += " UNION ALL ";
    sql += "SELECT [階" + k + "] AS [階], [補足" + k + "] AS [補足], [内容" + k +
           "] AS [内容], SUM([人工" + k +
           "]) AS [人工内訳合計] FROM [作業日誌] WHERE [棟区分]=? AND [職種CD]=? GROUP BY "
           "[棟区分], [職種CD], [階" +
           k + "], [補足" + k + "], [内容" + k + "]";
    p.insert(p.end(), {棟区分, 職種CD});
  }
  const auto cur = CurrencyColumns({"人工内訳合計"});
  return Reader("SumNaiyou", DataDb, rs, sql, p, cur);
}

// Adds up the man-days of every entry whose 常傭n is 0, optionally only on one floor. Each SELECT
// yields one row per floor, and the loop at the end totals all of them. A failed read returns a
// default Currency.
Currency SumNinkuKai(const std::string& 棟区分, int 職種CD, const std::string& 階) {
  std::string sql;
  Params p;
  for (int n = 1; n <= 4; ++n) {
    std::string k = std::to_string(n);
    if (n > 1) sql += " UNION ALL ";
    sql += "SELECT SUM([人工" + k +
           "]) AS [人工総合計] FROM [作業日誌] WHERE [棟区分]=? AND "
           "[職種CD]=? AND [常傭" +
           k + "]=0";
    // Within each SELECT the building and trade come before the optional floor, matching the
    // placeholders as they are appended.
    p.insert(p.end(), {棟区分, 職種CD});
    if (!階.empty()) {
      sql += " AND [階" + k + "]=?";
      p.push_back(階);
    }
    sql += " GROUP BY [階" + k + "]";
  }
  const auto cur = CurrencyColumns({"人工総合計"});
  Recordset rs;
  if (!Reader("SumNinkuKai", DataDb, rs, sql, p, cur)) return Currency();
  Currency total;
  for (; !rs.Eof(); rs.MoveNext())
    total += rs.Cur("人工総合計");
  return total;
}

bool UpdRenzoku(const RenzokuRow& r) {
  Params p;
  std::string sql = "UPDATE [連続入力] SET " + SetList(RenzokuFields(r), p) +
                    " WHERE [棟区分]=? AND [工種CD]=? AND [職種CD]=?";
  // The key values are bound as the RenzokuRow holds them, without BuildingText.
  p.insert(p.end(), {r.棟区分, r.工種CD, r.職種CD});
  return Runner("UpdRenzoku", DataDb, sql, p);
}

bool InsRenzoku(const RenzokuRow& r) {
  Fields f = {{"棟区分", r.棟区分}, {"工種CD", r.工種CD}, {"職種CD", r.職種CD}};
  Append(f, RenzokuFields(r));
  Params p;
  std::string sql = InsertSql("連続入力", f, p);
  return Runner("InsRenzoku", DataDb, sql, p);
}

bool UpdSiji(SijiMode mode, const SijiRow& r) {
  // Clear ignores `r` and has no WHERE. It empties 業者名, 内容補足n and 作業内容n and zeroes 予定人工 on every
  // row of 作業指示書, leaving 階, 責任者 and the safety columns as they are.
  if (mode == SijiMode::Clear) {
    std::string set = "[業者名]=NULL, [予定人工]=0";
    for (int n = 1; n <= 4; ++n)
      set += ", [内容補足" + std::to_string(n) + "]=NULL, [作業内容" + std::to_string(n) + "]=NULL";
    return Runner("UpdSiji", DataDb, "UPDATE [作業指示書] SET " + set, {});
  }
  Params p;
  std::string sql = "UPDATE [作業指示書] SET " + SetList(SijiFields(mode, r), p) +
                    " WHERE [棟区分]=? AND [工種CD]=? AND [職種CD]=?";
  p.insert(p.end(), {r.棟区分, r.工種CD, r.職種CD});
  return Runner("UpdSiji", DataDb, sql, p);
}

// Writes every column whatever the mode, 7 + 4×7 = 35 fields, so a later UpdSiji in any mode finds
// its columns present.
bool InsSiji(const SijiRow& r) {
  Fields f = {{"棟区分", r.棟区分}, {"工種CD", r.工種CD}, {"職種CD", r.職種CD},    {"行番", r.行番},
              {"業者名", r.業者名}, {"責任者", r.責任者}, {"予定人工", r.予定人工}};
  for (int n = 1; n <= 4; ++n) {
    const auto& s = r.入力[n - 1];
    f.insert(f.end(), {{K("階", n), s.階},
                       {K("内容補足", n), s.内容補足},
                       {K("作業内容", n), s.作業内容},
                       {K("内容コメント", n), s.内容コメント},
                       {K("安全留意点CD", n), s.安全留意点CD},
                       {K("安全留意点", n), s.安全留意点},
                       {K("安全コメント", n), s.安全コメント}});
  }
  Params p;
  std::string sql = InsertSql("作業指示書", f, p);
  return Runner("InsSiji", DataDb, sql, p);
}

}  // namespace korva::AppSql
