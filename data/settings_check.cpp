#include "data/settings_check.h"

#include "data/app_sql_detail.h"
#include "data/app_state.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// Locks what a read returns until the transaction ends (server sites).
std::string Locked(const std::string& sql) {
  return DataDb.IsServer() ? sql + " FOR UPDATE" : sql;
}

}  // namespace

bool LockSyokiSettei(int& version) {
  Value v;
  if (!ValueOf("LockSyokiSettei", DataDb, v, Locked("SELECT [版] FROM [初期設定] WHERE [ID]=0"),
               {}))
    return false;
  version = static_cast<int>(v.AsLong());
  return true;
}

bool LockNisshiSyoshiki(std::vector<FormatCode>& lines) {
  const char* proc = "LockNisshiSyoshiki";
  lines.clear();
  // Lines another PC inserts would not be held by row locks: the table is
  // held against writers as a whole for the short save.
  if (MasterDb.IsServer() &&
      !Runner(proc, MasterDb, "LOCK TABLE [作業日誌書式] IN SHARE ROW EXCLUSIVE MODE", {}))
    return false;
  Recordset rs;
  if (!Reader(proc, MasterDb, rs,
              "SELECT [工種CD], [行番], [職種CD] FROM [作業日誌書式] ORDER BY [工種CD], [行番]",
              {}))
    return false;
  for (; !rs.Eof(); rs.MoveNext())
    lines.push_back({static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("行番")),
                     static_cast<int>(rs.Long("職種CD"))});
  return true;
}

bool LockSyokushu(int 工種CD, int 職種CD, int& version) {
  Value v;
  if (!ValueOf("LockSyokushu", MasterDb, v,
               Locked("SELECT [版] FROM [職種] WHERE [工種CD]=? AND [職種CD]=?"), {工種CD, 職種CD}))
    return false;
  version = static_cast<int>(v.AsLong());
  return true;
}

}  // namespace korva::AppSql
