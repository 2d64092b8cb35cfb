// AppSql on the day dialogs of the work log.
#include "data/app_sql_worklog.h"

#include <algorithm>

#include "data/app_sql_detail.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// " AND NOT ((工種CD=10 AND 職種CD=63) OR …)": the fixed staff left out.
std::string NotKotei() {
  std::string sql = " AND NOT (";
  for (size_t i = 0; i < kKoteiSyokushu.size(); ++i) {
    const auto& [kou, syoku] = kKoteiSyokushu[i];
    sql += (i ? " OR ([工種CD]=" : "([工種CD]=") + std::to_string(kou) +
           " AND [職種CD]=" + std::to_string(syoku) + ")";
  }
  return sql + ")";
}

bool MoveSteps(int 棟区分, const std::string& from, const std::string& to, bool overwrite) {
  if (overwrite && !Runner("UpdNisshiMove", DataDb,
                           "DELETE FROM [作業日誌] WHERE [棟区分]=? AND [日付]=?" + NotKotei(),
                           {BuildingText(棟区分), D(to)}))
    return false;
  return Runner("UpdNisshiMove", DataDb,
                "UPDATE [作業日誌] SET [日付]=? WHERE [棟区分]=? AND [日付]=?" + NotKotei(),
                {D(to), BuildingText(棟区分), D(from)});
}

}  // namespace

bool SelNisshiDays(Recordset& rs, int 棟区分) {
  return Reader("SelNisshiDays", DataDb, rs,
                "SELECT [日付], [棟区分] FROM [作業日誌] GROUP BY [日付], [棟区分] HAVING "
                "[棟区分]=?",
                {BuildingText(棟区分)});
}

namespace {

// Day totals of one building per trade, with running sums in day order. It
// belongs to one opening of the data file (its generation: a connection's
// address can come back for another site's file, whose change counters start
// afresh) and to the file's state when it was read.
struct RuikeiIndex {
  uint64_t generation = 0;
  int 棟区分 = -1;
  int64_t dataVersion = -1;
  int64_t changes = -1;
  struct Trade {
    RuikeiRow key;
    std::vector<int64_t> days;         // day numbers, ascending
    std::vector<Currency> runningSum;  // man-days up to and including days[i]
  };
  std::vector<Trade> trades;

  bool Current(int building, int64_t version) const {
    return generation == DataDb.Generation() && 棟区分 == building && dataVersion == version &&
           changes == DataDb.TotalChanges();
  }
};

RuikeiIndex& Index() {
  static RuikeiIndex index;
  return index;
}

bool BuildIndex(RuikeiIndex& index, int 棟区分, int64_t version) {
  std::string sql =
      "SELECT [棟区分], [工種CD], [職種CD], [日付], SUM([人工合計]) AS [人工合計の合計] FROM "
      "[作業日誌] INDEXED BY [作業日誌_職種] WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  // The running sums below need each trade's days together and in order:
  // grouping alone promises no order (a server may hash the groups).
  sql +=
      " GROUP BY [職種CD], [工種CD], [棟区分], [日付] ORDER BY [職種CD], [工種CD], [棟区分], "
      "[日付]";
  const auto cur = CurrencyColumns({"人工合計の合計"});
  Recordset rs;
  index = RuikeiIndex{};
  if (!Reader("SumNinkuRuikei", DataDb, rs, sql, p, cur)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    RuikeiRow key{static_cast<int>(rs.Long("棟区分")), static_cast<int>(rs.Long("工種CD")),
                  static_cast<int>(rs.Long("職種CD")), Currency()};
    auto day = rs.Field("日付").AsDate();
    if (!day) continue;  // a row without a day belongs to no day's figures
    if (index.trades.empty() || index.trades.back().key.棟区分 != key.棟区分 ||
        index.trades.back().key.工種CD != key.工種CD ||
        index.trades.back().key.職種CD != key.職種CD)
      index.trades.push_back({key, {}, {}});
    auto& t = index.trades.back();
    Currency before = t.runningSum.empty() ? Currency() : t.runningSum.back();
    t.days.push_back(day->ToDayNumber());
    t.runningSum.push_back(before + rs.Cur("人工合計の合計"));
  }
  index.generation = DataDb.Generation();
  index.棟区分 = 棟区分;
  index.dataVersion = version;
  index.changes = DataDb.TotalChanges();
  return true;
}

}  // namespace

bool SumNinkuRuikei(std::vector<RuikeiRow>& out, int 棟区分, const std::string& day) {
  out.clear();
  Value d = D(day);
  Value version;
  if (!ValueOf("SumNinkuRuikei", DataDb, version, "PRAGMA data_version", {})) return false;
  if (d.IsNull()) return Failed("SumNinkuRuikei", 3075, "日付が正しくありません: " + day);
  RuikeiIndex& index = Index();
  if (!index.Current(棟区分, version.AsLong()) && !BuildIndex(index, 棟区分, version.AsLong()))
    return false;
  const int64_t upTo = d.AsDate()->ToDayNumber();
  for (const auto& t : index.trades) {
    auto end = std::upper_bound(t.days.begin(), t.days.end(), upTo);
    if (end == t.days.begin()) continue;
    RuikeiRow row = t.key;
    row.人工合計 = t.runningSum[end - t.days.begin() - 1];
    out.push_back(row);
  }
  return true;
}

bool UpdNisshiMove(int 棟区分, const std::string& from, const std::string& to, bool overwrite) {
  if (from == to) return Failed("UpdNisshiMove", 3000, "移動元と移動先が同じ日です: " + from);
  const bool own = !DataDb.InTransaction();
  if (own && !DataDb.BeginTrans()) return Failed("UpdNisshiMove", 3000, "BEGIN");
  if (!MoveSteps(棟区分, from, to, overwrite)) {
    if (own) (void)DataDb.Rollback();
    return false;
  }
  if (own && !DataDb.CommitTrans()) {
    (void)DataDb.Rollback();
    return Failed("UpdNisshiMove", 3000, "COMMIT");
  }
  return true;
}

bool InsNisshiCopy(int 棟区分, const std::string& from, const std::string& to, int 工種CD,
                   int 職種CD) {
  std::string cols, picks;
  for (const std::string& name : DataDb.FieldNames("作業日誌")) {
    cols += (cols.empty() ? "[" : ", [") + name + "]";
    picks += (picks.empty() ? "" : ", ") + (name == "日付" ? std::string("?") : "[" + name + "]");
  }
  if (cols.empty()) return Failed("InsNisshiCopy", 3000, "作業日誌");
  return Runner("InsNisshiCopy", DataDb,
                "INSERT INTO [作業日誌] (" + cols + ") SELECT " + picks +
                    " FROM [作業日誌] WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND "
                    "[職種CD]=?",
                {D(to), BuildingText(棟区分), D(from), 工種CD, 職種CD});
}

}  // namespace korva::AppSql
