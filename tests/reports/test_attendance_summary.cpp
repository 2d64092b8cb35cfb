// The monthly attendance sheet (作業集計表): the period's and the cumulative
// man-days of the format's trades, the trades outside the format, and the
// totals as a spreadsheet program computes them.
#include "period_seed.h"
#include "report_fixture.h"
#include "reports/attendance_summary_report.h"

namespace korva::test {

namespace {

constexpr const char* kFrom = "2025/03/01";
constexpr const char* kTo = "2025/03/31";

class AttendanceSummary : public ReportTest {
 protected:
  // March of building 1 with earlier days, a day after the period, another
  // building and a trade that is no longer in the format.
  void Seed() {
    auto tobi = LogRow(1, "2025/03/03", 1, 1, "2", "大和鳶");
    tobi.入力[0] = {*engine::Currency::Parse("2"), 0, "2F", "柱", 0, "足場組立", 1};
    ASSERT_TRUE(AppSql::InsNisshi(tobi));
    auto tobi2 = LogRow(1, "2025/03/10", 1, 1, "1.5", "新鳶");
    tobi2.入力[0] = {*engine::Currency::Parse("1.5"), 0, "3F", "", 0, "養生", 1};
    tobi2.入力[2] = {engine::Currency(), 0, "", "梁", 0, "点検", 1};
    ASSERT_TRUE(AppSql::InsNisshi(tobi2));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/02/20", 1, 1, "4")));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/04/01", 1, 1, "5")));
    auto denki = LogRow(1, "2025/03/05", 1, 2, "2", "光電設");
    denki.大型 = 2;
    ASSERT_TRUE(AppSql::InsNisshi(denki));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(2, "2025/03/03", 1, 1, "9")));
    auto gone = LogRow(1, "2025/03/04", 7, 70, "1.5", "旧業者");
    gone.小型 = 3;
    ASSERT_TRUE(AppSql::InsNisshi(gone));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/02/20", 7, 70, "0.5")));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(2, "2025/03/04", 7, 70, "1")));
  }
  xlsx::Array Sheet() { return ReadBlock(Working("期間集計"), "出面月報", "A1", "J73"); }
};

}  // namespace

TEST_F(AttendanceSummary, PeriodOfTheBuildingFillsItsRowsAndOpens) {
  Seed();
  ASSERT_EQ(帳票_出面月報::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Done);
  EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
  EXPECT_EQ(services.Opened(), std::vector<std::string>{Working("期間集計")});
  const xlsx::Array b = Sheet();
  ASSERT_EQ(b.Rows(), 73);
  EXPECT_EQ(b(3, 2).AsText(), kTitle);
  EXPECT_EQ(b(4, 2).AsText(), "2025年 3月 1日（土）～ 2025年 3月31日（月）");
  EXPECT_EQ(b(7, 2).AsText(), "鳶工");
  EXPECT_EQ(b(71, 2).AsText(), "完了工事");
  // 鳶工: the period of building 1, the cumulative up to the end day, the
  // last contractor and work of the period, entries separated by blanks.
  EXPECT_EQ(b(7, 3).AsReal(), 3.5);
  EXPECT_EQ(b(7, 4).AsReal(), 7.5);
  EXPECT_EQ(b(7, 5).AsText(), "新鳶");
  EXPECT_EQ(b(7, 6).AsText(), "3F養生  梁点検 ");
  // 仮設電気工 (format row 2) carries its vehicles.
  EXPECT_EQ(b(8, 3).AsReal(), 2.0);
  EXPECT_EQ(b(8, 8).AsReal(), 2.0);
  EXPECT_TRUE(b(8, 7).IsNull());
  // A trade without records stays empty.
  EXPECT_TRUE(b(9, 3).IsNull());
  EXPECT_TRUE(b(9, 4).IsNull());
  // The trade outside the format: the period and the cumulative of building 1.
  EXPECT_EQ(b(71, 3).AsReal(), 1.5);
  EXPECT_EQ(b(71, 4).AsReal(), 2.0);
  EXPECT_EQ(b(71, 10).AsReal(), 3.0);

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, Working("期間集計"), "出面月報");
  ASSERT_TRUE(shown.Loaded());
  EXPECT_EQ(shown.At(73, 3), "7.0");   // 3.5 + 2 + 1.5
  EXPECT_EQ(shown.At(73, 4), "11.5");  // 7.5 + 2 + 2
  // Vehicles are counted whole.
  EXPECT_EQ(shown.At(8, 8), "2");
  EXPECT_EQ(shown.At(71, 10), "3");
  EXPECT_EQ(shown.At(8, 7), "");
}

TEST_F(AttendanceSummary, WholeSiteCountsEveryBuildingAlsoOutsideTheFormat) {
  Seed();
  // The period dialog hands the whole site on with its entry's text.
  ASSERT_EQ(帳票_出面月報::OutputReport(kFrom, kTo, Tou{0, "すべての棟／工区を合算"}, options),
            reports::RunResult::Done);
  const xlsx::Array b = Sheet();
  ASSERT_EQ(b.Rows(), 73);
  EXPECT_EQ(b(3, 2).AsText(), "本町ビル新築工事");
  EXPECT_EQ(b(7, 3).AsReal(), 12.5);
  EXPECT_EQ(b(7, 4).AsReal(), 16.5);
  EXPECT_EQ(b(71, 3).AsReal(), 2.5);
  EXPECT_EQ(b(71, 4).AsReal(), 3.0);
}

TEST_F(AttendanceSummary, PeriodWithoutRecordsShowsNamesHeadingsAndFormulasOnly) {
  ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/02/20", 1, 1, "4")));
  ASSERT_EQ(帳票_出面月報::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Done);
  const xlsx::Array b = Sheet();
  ASSERT_EQ(b.Rows(), 73);
  EXPECT_EQ(b(7, 2).AsText(), "鳶工");
  EXPECT_TRUE(b(7, 3).IsNull());
  EXPECT_TRUE(b(7, 4).IsNull());
  EXPECT_TRUE(b(71, 3).IsNull());
}

TEST_F(AttendanceSummary, FailedReadOfThePeriodIsReportedAndNothingOpens) {
  Seed();
  ASSERT_TRUE(DataDb.Execute("ALTER TABLE [作業日誌] RENAME TO [作業日誌_実]"));
  ASSERT_EQ(帳票_出面月報::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].text.rfind("作業日誌テーブルの読込に失敗しました.", 0), 0u);
  EXPECT_TRUE(services.Opened().empty());
  EXPECT_FALSE(fs::exists(Working("期間集計")));
}

}  // namespace korva::test
