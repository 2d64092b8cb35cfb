// AppSql on the day dialogs of the work log.
#include "data/app_sql_worklog.h"

#include "data/app_sql_detail.h"

namespace korva::AppSql {

using namespace detail;

namespace {

std::string B(int 棟区分) {
  return std::to_string(棟区分);
}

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
                           {B(棟区分), D(to)}))
    return false;
  return Runner("UpdNisshiMove", DataDb,
                "UPDATE [作業日誌] SET [日付]=? WHERE [棟区分]=? AND [日付]=?" + NotKotei(),
                {D(to), B(棟区分), D(from)});
}

}  // namespace

bool SelNisshiDays(Recordset& rs, int 棟区分) {
  return Reader("SelNisshiDays", DataDb, rs,
                "SELECT [日付], [棟区分] FROM [作業日誌] GROUP BY [日付], [棟区分] HAVING "
                "[棟区分]=?",
                {B(棟区分)});
}

bool SumNinkuRuikei(Recordset& rs, int 棟区分, const std::string& day) {
  std::string sql =
      "SELECT [棟区分], [工種CD], [職種CD], SUM([人工合計]) AS [人工合計の合計] FROM [作業日誌] "
      "INDEXED BY [作業日誌_職種] WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  sql += " AND [日付]<=? GROUP BY [職種CD], [工種CD], [棟区分]";
  p.push_back(D(day));
  engine::RecordsetOptions cur;
  cur.kinds["人工合計の合計"] = Value::Kind::Currency;
  return Reader("SumNinkuRuikei", DataDb, rs, sql, p, cur);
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
                {D(to), B(棟区分), D(from), 工種CD, 職種CD});
}

}  // namespace korva::AppSql
