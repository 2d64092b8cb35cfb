// AppSql on the change history 変更履歴.
#include "data/app_sql_history.h"

#include <algorithm>

#include "data/app_sql_detail.h"

namespace korva::AppSql {

using namespace detail;

namespace {

constexpr const char* kColumns =
    "SELECT [ID], [日時], [PC], [ユーザー], [テーブル], [棟区分], [日付], [工種CD], [職種CD], "
    "[キー], [列], [旧値], [新値], [操作] FROM [変更履歴] WHERE ";
// Newest first; two changes of one second keep the order they were made in.
constexpr const char* kNewestFirst = " ORDER BY [日時] DESC, [ID] DESC";

// Appends the rows of `sql` on `db` to `out`.
bool Read(const char* proc, std::vector<RirekiRow>& out, const std::string& sql, const Params& p,
          engine::Database& db = DataDb) {
  engine::RecordsetOptions options;
  options.kinds["日付"] = Value::Kind::Date;
  Recordset rs;
  if (!Reader(proc, db, rs, sql, p, options)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    RirekiRow r;
    r.ID = static_cast<long>(rs.Long("ID"));
    r.日時 = rs.Text("日時");
    r.PC = rs.Text("PC");
    r.ユーザー = rs.Text("ユーザー");
    r.テーブル = rs.Text("テーブル");
    r.棟区分 = static_cast<int>(rs.Long("棟区分"));
    if (const Value day = rs.Field("日付"); !day.IsNull()) r.日付 = day.AsText();
    r.工種CD = static_cast<int>(rs.Long("工種CD"));
    r.職種CD = static_cast<int>(rs.Long("職種CD"));
    r.キー = rs.Text("キー");
    r.列 = rs.Text("列");
    r.旧値 = rs.Text("旧値");
    r.新値 = rs.Text("新値");
    r.操作 = rs.Text("操作");
    out.push_back(std::move(r));
  }
  return true;
}

void TradeCondition(std::string& sql, Params& p, int 工種CD, int 職種CD) {
  if (職種CD == 0) return;
  sql += " AND [工種CD]=? AND [職種CD]=?";
  p.insert(p.end(), {Value(工種CD), Value(職種CD)});
}

}  // namespace

bool SelRireki(std::vector<RirekiRow>& out, int 棟区分, const std::string& day, int 工種CD,
               int 職種CD) {
  std::string sql = kColumns;
  sql += "[テーブル]=? AND [棟区分]=? AND [日付]=?";
  Params p{Value(std::string("作業日誌")), Value(棟区分), D(day)};
  TradeCondition(sql, p, 工種CD, 職種CD);
  sql += kNewestFirst;
  out.clear();
  return Read("SelRireki", out, sql, p);
}

bool SelRirekiTerm(std::vector<RirekiRow>& out, const RirekiFilter& f) {
  std::string sql = kColumns;
  sql += "1=1";
  Params p;
  if (!f.from.empty()) {
    sql += " AND [日付]>=?";
    p.push_back(D(f.from));
  }
  if (!f.to.empty()) {
    sql += " AND [日付]<=?";
    p.push_back(D(f.to));
  }
  if (f.棟区分) {
    sql += " AND [棟区分]=?";
    p.emplace_back(*f.棟区分);
  }
  TradeCondition(sql, p, f.工種CD, f.職種CD);
  sql += kNewestFirst;
  out.clear();
  if (!Read("SelRirekiTerm", out, sql, p)) return false;
  // A site kept in files has a second history, the master file's, of the
  // master tables; a server site keeps one table for both.
  if (DataDb.IsServer() || !MasterDb.IsOpen() || !MasterDb.TableExists("変更履歴")) return true;
  const size_t data = out.size();
  if (!Read("SelRirekiTerm", out, sql, p, MasterDb)) return false;
  std::inplace_merge(out.begin(), out.begin() + static_cast<long>(data), out.end(),
                     [](const RirekiRow& a, const RirekiRow& b) { return a.日時 > b.日時; });
  return true;
}

}  // namespace korva::AppSql
