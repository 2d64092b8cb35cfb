/*
 * Checks what a report needs before anything is asked: the trades master is upgraded for three
 * reports, and the attendance report also needs at least one trade with an XL出面報告書 cell.
 */
#include "reports/report_ready.h"

#include "common/services.h"
#include "data/app_sql.h"
#include "data/start_up.h"

namespace korva::reports {

long CntDemenSyokushu() {
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 0, 0)) return 0;
  long count = 0;
  for (; !rs.Eof(); rs.MoveNext())
    count += rs.Text("XL出面報告書").empty() ? 0 : 1;
  return count;
}

bool CheckReady(ScreenId report) {
  switch (report) {
    case ScreenId::出面報告書:
      CheckSyokushuUpgrade();
      if (CntDemenSyokushu() == 0) {
        ShowMsg("初期設定にて出面報告書の集計項目に職種を設定してください", MsgIcon::Warning);
        return false;
      }
      return true;
    case ScreenId::工事報告書:
    case ScreenId::完了報告書:
      CheckSyokushuUpgrade();
      return true;
    default:
      return true;
  }
}

}  // namespace korva::reports
