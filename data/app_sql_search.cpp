// AppSql on the search of work contents and the man-day chart.
#include "data/app_sql_search.h"

#include <set>

#include "common/text_trim.h"
#include "data/app_sql_detail.h"
#include "data/engine/errinfo.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// The stored spellings of the trade's slots: floors, supplements and
// contents as they stand in the log, blanks included.
struct Spellings {
  // Sets, so each spelling is kept once.
  std::set<std::string> 階, 補足, 内容;
};

// Collects every distinct 階, 補足 and 内容 text that SelNaiyouList returns for the trade; out is only
// added to.
bool ReadSpellings(int 工種CD, int 職種CD, Spellings& out) {
  Recordset rs;
  if (!SelNaiyouList(rs, 工種CD, 職種CD)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    out.階.insert(rs.Text("階"));
    out.補足.insert(rs.Text("補足"));
    out.内容.insert(rs.Text("内容"));
  }
  return true;
}

// Every stored spelling whose trimmed form is one of `wanted` (trimmed), and
// the wanted texts themselves.
std::set<std::string> Variants(const std::set<std::string>& wanted,
                               const std::set<std::string>& stored) {
  // Starts from the wanted texts so that they match even when no stored spelling trims to them;
  // for example, wanted {"A"} with stored {"A ", "B"} gives {"A", "A "}.
  std::set<std::string> out = wanted;
  for (const std::string& s : stored)
    if (wanted.count(TrimBlanksAndIdeographicSpace(s))) out.insert(s);
  return out;
}

// "[col] IN (?, ?, …)" with the values appended to `p`.
std::string InList(const std::string& column, const std::set<std::string>& values, Params& p) {
  // Values come in the set's sorted order, each placeholder with its parameter. An empty set would
  // give "IN ()". The caller avoids that for contents with 1=0, and Variants cannot produce it for
  // a non-empty floor or supplement.
  std::string sql = column + " IN (";
  bool first = true;
  for (const std::string& v : values) {
    sql += first ? "?" : ", ?";
    first = false;
    p.emplace_back(v);
  }
  return sql + ")";
}

}  // namespace

bool SumNinkuUchiwake(Recordset& rs, const std::string& 棟区分, int 工種CD, int 職種CD,
                      const std::vector<std::string>& 内容, const std::string& 階,
                      const std::string& 補足) {
  // Blank-only contents are skipped, and duplicates after trimming fold into one entry.
  std::set<std::string> wanted;
  for (const std::string& c : 内容)
    if (!TrimBlanksAndIdeographicSpace(c).empty()) wanted.insert(TrimBlanksAndIdeographicSpace(c));
  Spellings stored;
  // The stored spellings are read only when some content is wanted; otherwise every slot gets 1=0
  // and the query finds nothing anyway.
  if (!wanted.empty() && !ReadSpellings(工種CD, 職種CD, stored)) {
    rs.Close();
    const ErrInfo e = Err();
    return Failed("SumNinkuUchiwake", e.number ? e.number : 3000, e.description);
  }
  const std::set<std::string> contents = Variants(wanted, stored.内容);
  const std::string floor = TrimBlanksAndIdeographicSpace(階),
                    part = TrimBlanksAndIdeographicSpace(補足);
  // Any other text, including an empty one, is bound as a building value.
  const bool all = 棟区分 == "-1";

  std::string sql;
  Params p;
  // One SELECT per slot n = 1…4, joined by UNION ALL. Parameters are pushed in placeholder order:
  // codes, building, contents, floor, then supplement.
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    if (n > 1) sql += " UNION ALL ";
    sql += "SELECT [日付], [業者名], SUM([人工" + k +
           "]) AS [人工内訳合計] FROM [作業日誌] WHERE [工種CD]=? AND [職種CD]=?";
    p.insert(p.end(), {工種CD, 職種CD});
    if (!all) {
      sql += " AND [棟区分]=?";
      p.emplace_back(棟区分);
    }
    // No content wanted: the slot matches nothing.
    sql += contents.empty() ? " AND 1=0" : " AND " + InList("[内容" + k + "]", contents, p);
    if (!floor.empty()) sql += " AND " + InList("[階" + k + "]", Variants({floor}, stored.階), p);
    if (!part.empty()) sql += " AND " + InList("[補足" + k + "]", Variants({part}, stored.補足), p);
    // With every building, 棟区分 is neither filtered nor grouped, so the groups merge across
    // buildings.
    sql += std::string(" GROUP BY ") + (all ? "" : "[棟区分], ") +
           "[工種CD], [職種CD], [日付], [業者名]";
  }
  // The ORDER BY follows the last SELECT and sorts the whole union.
  sql += " ORDER BY [日付], [業者名], [人工内訳合計]";
  // 人工内訳合計 is read as currency and 日付 as a date.
  auto options = CurrencyColumns({"人工内訳合計"});
  options.kinds["日付"] = Value::Kind::Date;
  return Reader("SumNinkuUchiwake", DataDb, rs, sql, p, options);
}

bool SumNinkuKikan(std::vector<NinkuKikanRow>& out, int 棟区分, const std::string& from,
                   const std::string& to, bool by職種) {
  out.clear();
  // Spliced into the inner select, the outer select and the GROUP BY, so all three stay in step.
  const std::string trade = by職種 ? ", [職種CD]" : "";
  // The days before the period fold into one group per work type (and
  // trade): their day reads as NULL.
  std::string sql = "SELECT [日], [工種CD]" + trade +
                    ", SUM([人工合計]) AS [人工計] FROM (SELECT CASE WHEN [日付]<? THEN NULL "
                    "ELSE [日付] END AS [日], [工種CD]" +
                    trade + ", [人工合計] FROM [作業日誌] WHERE ";
  // from is the first parameter because its placeholder, in the CASE, comes before the building
  // condition's.
  Params p{D(from)};
  BuildingCondition(sql, p, 棟区分);
  // Rows without a date are left out rather than folded into the NULL group of the days before the
  // period.
  sql += " AND [日付] IS NOT NULL";
  if (!to.empty()) {
    sql += " AND [日付]<=?";
    p.push_back(D(to));
  }
  sql += ") AS [期間] GROUP BY [日], [工種CD]" + trade;
  auto options = CurrencyColumns({"人工計"});
  options.kinds["日"] = Value::Kind::Date;
  Recordset rs;
  if (!Reader("SumNinkuKikan", DataDb, rs, sql, p, options)) return false;
  // Only a capacity hint.
  out.reserve(rs.RecordCount());
  for (; !rs.Eof(); rs.MoveNext()) {
    NinkuKikanRow row;
    const Value day = rs.Field("日");
    // The NULL day of the folded earlier rows leaves 日付 empty.
    if (!day.IsNull()) row.日付 = day.AsText();
    row.工種CD = static_cast<int>(rs.Long("工種CD"));
    // Without by職種 the column is not selected, so 職種CD stays 0.
    if (by職種) row.職種CD = static_cast<int>(rs.Long("職種CD"));
    row.人工合計 = rs.Cur("人工計");
    out.push_back(std::move(row));
  }
  return true;
}

bool SelNisshiSpan(int 棟区分, std::string& first, std::string& last) {
  first.clear();
  last.clear();
  std::string sql = "SELECT MIN([日付]) AS [最初], MAX([日付]) AS [最後] FROM [作業日誌] WHERE ";
  Params p;
  BuildingCondition(sql, p, 棟区分);
  engine::RecordsetOptions options;
  options.kinds["最初"] = Value::Kind::Date;
  options.kinds["最後"] = Value::Kind::Date;
  Recordset rs;
  if (!Reader("SelNisshiSpan", DataDb, rs, sql, p, options)) return false;
  // Both outputs were cleared first, so a failed read also leaves them empty.
  if (!rs.Eof()) {
    first = rs.Field("最初").AsText();
    last = rs.Field("最後").AsText();
  }
  return true;
}

}  // namespace korva::AppSql
