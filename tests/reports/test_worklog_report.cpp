// The work log workbook: cells of the day, cumulative man-days, completed
// works, day information and totals as a spreadsheet program computes them.
#include "report_fixture.h"
#include "reports/worklog_report.h"

namespace korva::test {

using engine::Currency;

namespace {

AppSql::NisshiRow Row(int building, const char* day, int kou, int syoku, const char* ninku) {
  AppSql::NisshiRow r;
  r.棟区分 = building;
  r.日付 = day;
  r.工種CD = kou;
  r.職種CD = syoku;
  r.人工合計 = *Currency::Parse(ninku);
  r.入力[0].人工 = r.人工合計;
  return r;
}

class WorkLogReport : public ReportTest {
 protected:
  // A day of building 1 with earlier days, another building and a trade
  // that is no longer in the format.
  void SeedDay() {
    auto tobi = Row(1, kDay, 1, 1, "3.5");
    tobi.業者名 = " 大和鳶 ";
    tobi.入力[0] = {*Currency::Parse("2"), 0, "2F ", "柱", 0, " 足場組立", 1};
    tobi.入力[1] = {*Currency::Parse("1.5"), 0, "3F", "", 0, "養生", 0};  // not shown
    tobi.入力[2] = {Currency(), 0, "", "梁", 0, "点検", 1};
    tobi.特殊 = 1;  // format row 1 has no vehicle cells
    ASSERT_TRUE(AppSql::InsNisshi(tobi));
    auto denki = Row(1, kDay, 1, 2, "2");
    denki.大型 = 2;
    ASSERT_TRUE(AppSql::InsNisshi(denki));
    ASSERT_TRUE(AppSql::InsNisshi(Row(1, "2025/02/28", 1, 1, "1.5")));
    ASSERT_TRUE(AppSql::InsNisshi(Row(1, "2025/02/27", 1, 3, "4")));
    ASSERT_TRUE(AppSql::InsNisshi(Row(2, kDay, 1, 1, "9")));
    auto gone = Row(1, kDay, 7, 70, "1.5");
    gone.業者名 = "旧業者";
    gone.小型 = 3;
    ASSERT_TRUE(AppSql::InsNisshi(gone));
    ASSERT_TRUE(AppSql::InsNisshi(Row(1, "2025/02/20", 7, 70, "0.5")));
    auto info = Row(1, kDay, 11, 65, "1");
    info.天候 = "晴";
    info.最高気温 = 5;
    info.最低気温 = 0;
    info.メモ[0] = "朝礼 8:00";
    info.メモ[9] = "終礼";
    info.主な作業 = {" 躯体 ", "", "仮設"};
    ASSERT_TRUE(AppSql::InsNisshi(info));
  }
  xlsx::Array Sheet(const std::string& path) { return ReadBlock(path, "作業日誌", "A1", "J73"); }
};

}  // namespace

TEST_F(WorkLogReport, DayOfTheBuildingFillsItsCellsAndOpens) {
  SeedDay();
  ASSERT_EQ(帳票_作業日誌::OutputReport(Tou{1, "A棟"}, options), reports::RunResult::Done);
  EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
  const std::string path = Working("作業日報");
  ASSERT_EQ(services.Opened(), std::vector<std::string>{path});
  EXPECT_EQ(services.BusyDepth(), 0);
  EXPECT_GE(services.BusyOnCount(), 1);
  const xlsx::Array b = Sheet(path);
  ASSERT_EQ(b.Rows(), 73);
  EXPECT_EQ(b(3, 2).AsText(), kTitle);
  EXPECT_EQ(b(4, 2).AsText(), kHeading);
  EXPECT_EQ(b(69, 7).AsText(), kHeading);
  // Format names, the completed works and the day-information row.
  EXPECT_EQ(b(7, 1).AsText(), "仮設工事");
  EXPECT_EQ(b(7, 2).AsText(), "鳶工");
  EXPECT_EQ(b(71, 2).AsText(), "完了工事");
  EXPECT_EQ(b(72, 2).AsText(), "社員");
  // 鳶工: the day, the cumulative figure, the trimmed contractor and only
  // the shown entries; format row 1 takes no vehicles.
  EXPECT_EQ(b(7, 3).AsReal(), 3.5);
  EXPECT_EQ(b(7, 4).AsReal(), 5.0);
  EXPECT_EQ(b(7, 5).AsText(), "大和鳶");
  EXPECT_EQ(b(7, 6).AsText(), " 2F柱足場組立 梁点検");
  EXPECT_TRUE(b(7, 7).IsNull());
  EXPECT_EQ(b(8, 8).AsReal(), 2.0);
  EXPECT_TRUE(b(8, 7).IsNull());
  // A trade without a record on the day: cumulative only.
  EXPECT_EQ(b(9, 4).AsReal(), 4.0);
  EXPECT_TRUE(b(9, 3).IsNull());
  EXPECT_TRUE(b(9, 5).IsNull());
  // The trade outside the format counts in row 71 only, once.
  EXPECT_EQ(b(71, 3).AsReal(), 1.5);
  EXPECT_EQ(b(71, 4).AsReal(), 2.0);
  EXPECT_EQ(b(71, 10).AsReal(), 3.0);
  EXPECT_TRUE(b(71, 7).IsNull());
  for (int r = 7; r <= 73; ++r)
    EXPECT_NE(b(r, 5).AsText(), "旧業者") << r;
  // Day information.
  EXPECT_EQ(b(59, 7).AsText(), "朝礼 8:00");
  EXPECT_EQ(b(68, 7).AsText(), "終礼");
  EXPECT_EQ(b(73, 5).AsText(), "本日の主な作業");
  EXPECT_EQ(b(73, 6).AsText(), "躯体 仮設");
  EXPECT_EQ(b(73, 7).AsText(), "晴");
  EXPECT_EQ(b(73, 8).AsReal(), 5.0);
  EXPECT_EQ(b(73, 9).AsReal(), 0.0);
  EXPECT_EQ(b(73, 10).AsReal(), 2.5);

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, path, "作業日誌");
  ASSERT_TRUE(shown.Loaded());
  // 3.5 + 2 + 1 (staff) + 1.5 (completed works); 5 + 2 + 4 + 1 + 2.
  EXPECT_EQ(shown.At(73, 3), "8.0");
  EXPECT_EQ(shown.At(73, 4), "14.0");
  EXPECT_EQ(shown.At(73, 10), "2.5");
}

TEST_F(WorkLogReport, DayWithoutRecordsShowsNamesHeadingsAndNoManDays) {
  ASSERT_TRUE(AppSql::InsNisshi(Row(1, "2025/02/28", 1, 1, "1.5")));
  ASSERT_EQ(帳票_作業日誌::OutputReport(Tou{1, "A棟"}, options), reports::RunResult::Done);
  const xlsx::Array b = Sheet(Working("作業日報"));
  ASSERT_EQ(b.Rows(), 73);
  EXPECT_EQ(b(7, 2).AsText(), "鳶工");
  EXPECT_EQ(b(4, 2).AsText(), kHeading);
  EXPECT_TRUE(b(7, 4).IsNull());
  EXPECT_TRUE(b(71, 3).IsNull());
  EXPECT_TRUE(b(73, 7).IsNull());
  EXPECT_EQ(b(73, 8).AsReal(), 0.0);
  EXPECT_EQ(b(73, 10).AsReal(), 0.0);
}

TEST_F(WorkLogReport, DayFromTheCallerGivesThatDaysSheet) {
  SeedDay();
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2025/02/28"));
  options.day = kDay;
  ASSERT_EQ(帳票_作業日誌::OutputReport(Tou{1, "A棟"}, options), reports::RunResult::Done);
  const xlsx::Array b = Sheet(Working("作業日報"));
  EXPECT_EQ(b(4, 2).AsText(), kHeading);
  EXPECT_EQ(b(71, 3).AsReal(), 1.5);
  EXPECT_EQ(b(71, 4).AsReal(), 2.0);
}

TEST_F(WorkLogReport, FailedReadOfTheDaysRecordsIsReportedAndNothingOpens) {
  SeedDay();
  // The log behind a view whose extra column fails whenever a statement
  // reads every column of a row, as the day's read does.
  ASSERT_TRUE(DataDb.Execute("ALTER TABLE [作業日誌] RENAME TO [作業日誌_実]"));
  ASSERT_TRUE(DataDb.Execute(
      "CREATE VIEW [作業日誌] AS SELECT *, abs(-9223372036854775807 - 1) AS [壊] FROM "
      "[作業日誌_実]"));
  ASSERT_EQ(帳票_作業日誌::OutputReport(Tou{1, "A棟"}, options), reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].text.rfind("作業日誌テーブルの読込に失敗しました.", 0), 0u)
      << services.Messages()[0].text;
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Error);
  EXPECT_TRUE(services.Opened().empty());
  EXPECT_FALSE(fs::exists(Working("作業日報")));
  EXPECT_EQ(services.BusyDepth(), 0);
}

}  // namespace korva::test
