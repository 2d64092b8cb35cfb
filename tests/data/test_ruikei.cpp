// The cumulative man-days of every trade read for the work log's day: equal
// to the per-trade sums for any day, and never stale after a write of this
// program or a commit of another one.
#include "data/app_sql_worklog.h"
#include "fixture.h"

using namespace korva;
using namespace korva::AppSql;
using engine::Currency;
using korva::test::LogRow;
using korva::test::SiteTest;

namespace {

Currency Of(const std::vector<RuikeiRow>& rows, int kousyu, int syokushu) {
  Currency c;
  for (const auto& r : rows)
    if (r.工種CD == kousyu && r.職種CD == syokushu) c += r.人工合計;
  return c;
}

}  // namespace

TEST_F(SiteTest, CumulativeIndexEqualsThePerTradeSumsOnEveryDay) {
  const char* days[] = {"2024/05/01", "2024/05/02", "2024/05/07", "2024/06/01"};
  int k = 0;
  for (int b : {1, 2})
    for (const char* d : days)
      for (auto [kou, syoku] : {std::pair{4, 10}, {4, 11}, {10, 63}}) {
        std::string amount = std::to_string(++k % 7) + ".5";
        ASSERT_TRUE(InsNisshi(LogRow(b, d, kou, syoku, amount.c_str())));
      }
  std::vector<RuikeiRow> rows;
  for (int b : {0, 1, 2})
    for (const char* d : {"2024/04/30", "2024/05/01", "2024/05/05", "2024/05/07", "2024/12/31"}) {
      ASSERT_TRUE(SumNinkuRuikei(rows, b, d));
      for (auto [kou, syoku] : {std::pair{4, 10}, {4, 11}, {10, 63}, {4, 12}})
        EXPECT_EQ(Of(rows, kou, syoku), SumNinkuTotal(b, d, kou, syoku, false))
            << b << " " << d << " " << syoku;
    }
}

TEST_F(SiteTest, CumulativeIndexFollowsEveryWrite) {
  std::vector<RuikeiRow> rows;
  ASSERT_TRUE(InsNisshi(LogRow(1, "2024/05/01", 4, 10, "2")));
  ASSERT_TRUE(SumNinkuRuikei(rows, 1, "2024/05/31"));
  EXPECT_EQ(Of(rows, 4, 10).ToString(), "2");
  // This program's own write.
  ASSERT_TRUE(InsNisshi(LogRow(1, "2024/05/02", 4, 10, "0.1")));
  ASSERT_TRUE(SumNinkuRuikei(rows, 1, "2024/05/31"));
  EXPECT_EQ(Of(rows, 4, 10).ToString(), "2.1");
  ASSERT_TRUE(DelNisshi(1, "2024/05/01"));
  ASSERT_TRUE(SumNinkuRuikei(rows, 1, "2024/05/31"));
  EXPECT_EQ(Of(rows, 4, 10).ToString(), "0.1");
  // A commit of another program on the same file.
  {
    engine::Database other;
    ASSERT_TRUE(OpenOther(other));
    ASSERT_TRUE(other.Execute("UPDATE [作業日誌] SET [人工合計]=? WHERE [職種CD]=10",
                              {*Currency::Parse("0.2")}));
  }
  ASSERT_TRUE(SumNinkuRuikei(rows, 1, "2024/05/31"));
  EXPECT_EQ(Of(rows, 4, 10).ToString(), "0.2");
  EXPECT_FALSE(SumNinkuRuikei(rows, 1, "2024/02/30"));
}
