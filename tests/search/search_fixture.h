// A blank site with a small hand-counted log of the formwork carpenters
// (工種 4, 職種 10) in two buildings, for the search and the chart.
#pragma once

#include <string>
#include <vector>

#include "daily/daily_fixture.h"

namespace korva::test {

class SearchTest : public DailyTest {
 protected:
  static constexpr int kKou = 4;
  static constexpr int kSyo = 10;

  // Hand-counted: the man-days of each slot are chosen so that every sum
  // below tells which slots it took.
  void WriteLog() {
    // Building 1. Slots 1 and 2 of one record agree in content, floor and
    // man-days: two result rows of 1.5.
    Insert(Row(1, "2024/05/01", kKou, kSyo, "山田",
               {{"1.5", "3F", "壁", "型枠組立"},
                {"1.5", "3F", "壁", "型枠組立"},
                {"2", "2F", "", "型枠解体"}}));
    // Stored with blanks around it, half- and full-width.
    Insert(Row(1, "2024/05/02", kKou, kSyo, "山田", {{"2.25", "4F", "", " 型枠組立　"}}));
    Insert(Row(1, "2024/05/03", kKou, kSyo, "山田",
               {{"0.5", "", "", "墨出し"},
                {"0", "", "", ""},
                {"0", "", "", ""},
                {"1", "3F", "柱", "型枠組立"}}));
    Insert(Row(1, "2024/05/04", kKou, kSyo, "O'Neil工業", {{"2", "1F", "", "型枠'建込み"}}));
    // Building 2: same day and contractor as building 1's first row.
    Insert(Row(2, "2024/05/01", kKou, kSyo, "山田", {{"0.5", "3F", "", "型枠組立"}}));
    Insert(Row(2, "2024/05/02", kKou, kSyo, "佐藤", {{"3", "3F", "柱", "型枠組立"}}));
    // Another trade with the same content never counts.
    Insert(Row(1, "2024/05/01", kKou, 11, "鈴木", {{"9", "3F", "", "型枠組立"}}));
  }
};

}  // namespace korva::test
