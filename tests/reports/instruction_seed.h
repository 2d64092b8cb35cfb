// Instruction rows and a cover row of building 1 for the report tests.
#pragma once

#include <string>

#include "data/app_sql.h"
#include "data/master_seed.h"

namespace korva::test {

// Rows k = 1 … count, trade k of the master's list (work types 1 to 9):
// contractor "業者k", person "責任者k", k man-days, slot 1 "2F " + "柱" +
// " 組立k", comment "注記k", safety "安全k".
inline bool SeedSiji(int count) {
  const auto& trades = SeedTrades();
  for (int k = 1; k <= count; ++k) {
    AppSql::SijiRow r;
    r.棟区分 = 1;
    r.工種CD = trades[k - 1].工種CD;
    r.職種CD = trades[k - 1].職種CD;
    r.行番 = 1;
    r.業者名 = "業者" + std::to_string(k);
    r.責任者 = "責任者" + std::to_string(k);
    r.予定人工 = engine::Currency::FromUnits(k);
    r.入力[0].階 = "2F ";
    r.入力[0].内容補足 = "柱";
    r.入力[0].作業内容 = " 組立" + std::to_string(k);
    r.入力[0].内容コメント = "注記" + std::to_string(k);
    r.入力[0].安全留意点 = "安全" + std::to_string(k);
    r.入力[3].作業内容 = "片付け";
    if (!AppSql::InsSiji(r)) return false;
  }
  // A trade without planned man-days is not printed.
  AppSql::SijiRow idle;
  idle.棟区分 = 1;
  idle.工種CD = 9;
  idle.職種CD = 41;
  idle.業者名 = "休み業者";
  return AppSql::InsSiji(idle);
}

inline bool SeedCover() {
  return DataDb.Execute(
      "INSERT INTO [作業指示書表紙] ([棟区分], [安全目標], [品質方針2], [ワイヤー点検色], "
      "[搬入業者1], [搬入時自1], [搬入分自1], [搬入時至1], [搬入分至1], [搬入台数1], "
      "[揚重機等1], [担当者1], [搬入業者9], [本日行事6], [行事分至6], [指示事項6]) VALUES "
      "(1, '無災害', '品質第一', '青', '丸山建材', '8', '00', '10', '5', 3, '25tラフター', "
      "'佐藤', '最後の業者', '安全大会', '30', '全員参加')");
}

}  // namespace korva::test
