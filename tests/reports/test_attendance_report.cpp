// The attendance report (出面報告書): the site's workbook copied and filled
// by the trades' report cells, totals as a spreadsheet program computes
// them, and the refusals that keep the site's workbook safe.
#include "period_seed.h"
#include "report_fixture.h"
#include "reports/attendance_report.h"

namespace korva::test {

namespace {

constexpr const char* kFrom = "2025/03/01";
constexpr const char* kTo = "2025/03/31";

class AttendanceReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The site keeps its own attendance workbook (24 items, total in row 31).
    source = (dir.path() / "帳票" / "出面報告書.xlsx").string();
    fs::create_directories(dir.path() / "帳票");
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "出面報告書.xlsx", source);
    Settei(source, "出面報告書");
  }
  void Settei(const std::string& file, const std::string& sheet) {
    ASSERT_TRUE(DataDb.Execute(
        "UPDATE [初期設定] SET [出面報告書ファイル名]=?, [出面報告書シート名]=? WHERE [ID]=0",
        {engine::Value(" " + file + " "), engine::Value(sheet)}));
  }
  void Map(int kou, int syoku, const char* code) {
    ASSERT_TRUE(
        MasterDb.Execute("UPDATE [職種] SET [XL出面報告書]=? WHERE [工種CD]=? AND [職種CD]=?",
                         {engine::Value(code), engine::Value(kou), engine::Value(syoku)}));
  }
  // Trades mapped to items 1 to 3, and mappings that point nowhere.
  void Seed() {
    Map(1, 1, "C8");    // item 1, row 7
    Map(4, 10, "C8");   // the same item
    Map(2, 5, "C9");    // item 2: a trade of work type 2
    Map(1, 4, "C10");   // item 3: only man-days before the period
    Map(1, 2, "C5");    // before the first item
    Map(1, 3, "C32");   // the total line's row
    Map(2, 6, "C");     // no number
    Map(2, 7, "C999");  // far below the sheet's items
    for (const auto& r : {LogRow(1, "2025/03/03", 1, 1, "2"), LogRow(1, "2025/02/20", 1, 1, "4"),
                          LogRow(1, "2025/03/05", 4, 10, "1"), LogRow(1, "2025/03/06", 2, 5, "3"),
                          LogRow(1, "2025/02/10", 1, 4, "1.5"), LogRow(1, "2025/03/06", 1, 2, "5"),
                          LogRow(1, "2025/03/06", 1, 3, "7"), LogRow(1, "2025/03/06", 2, 6, "2"),
                          LogRow(1, "2025/03/06", 2, 7, "6"), LogRow(2, "2025/03/03", 1, 1, "9"),
                          LogRow(1, "2025/04/01", 1, 1, "8")})
      ASSERT_TRUE(AppSql::InsNisshi(r));
  }
  xlsx::Array Sheet() { return ReadBlock(Working("出面報告書"), "出面報告書", "A1", "G40"); }

  std::string source;
};

}  // namespace

TEST_F(AttendanceReport, MappedTradesFillTheirItemsAndNothingElse) {
  Seed();
  ASSERT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Done);
  EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
  EXPECT_EQ(services.Opened(), std::vector<std::string>{Working("出面報告書")});
  const xlsx::Array b = Sheet();
  ASSERT_EQ(b.Rows(), 40);
  EXPECT_EQ(b(2, 3).AsText(), "2025年 3月出面報告書");
  EXPECT_EQ(b(6, 5).AsText(), "2025年 3月度");
  EXPECT_EQ(b(4, 4).AsText(), "本町ビル新築工事 A棟");
  // Item 1: 鳶工 and 型枠大工 of building 1; item 2: 土工 by its own work
  // type; item 3: cumulative man-days only.
  EXPECT_EQ(b(7, 5).AsReal(), 3.0);
  EXPECT_EQ(b(7, 6).AsReal(), 7.0);
  EXPECT_EQ(b(8, 5).AsReal(), 3.0);
  EXPECT_EQ(b(8, 6).AsReal(), 3.0);
  EXPECT_TRUE(b(9, 5).IsNull());
  EXPECT_EQ(b(9, 6).AsReal(), 1.5);
  for (int r = 10; r <= 40; ++r) {
    if (r == 31) continue;
    EXPECT_TRUE(b(r, 5).IsNull() && b(r, 6).IsNull()) << "row " << r;
  }
  // The site's own workbook is left as it was.
  EXPECT_TRUE(ReadBlock(source, "出面報告書", "E7", "F7")(1, 1).IsNull());

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, Working("出面報告書"), "出面報告書");
  ASSERT_TRUE(shown.Loaded());
  EXPECT_EQ(shown.At(31, 5), "6.0");
  EXPECT_EQ(shown.At(31, 6), "11.5");
  EXPECT_EQ(shown.At(4, 4), "本町ビル新築工事 A棟");
}

// One building's report names it; the whole site's (the dialog's
// "すべての棟／工区を合算") shows the project name alone, so the two differ
// on paper.
TEST_F(AttendanceReport, BuildingIsNamedInTheProjectLine) {
  Seed();
  const struct {
    Tou tou;
    const char* line;
  } runs[] = {{Tou{1, "A棟"}, "本町ビル新築工事 A棟"},
              {Tou{0, "すべての棟／工区を合算"}, "本町ビル新築工事"}};
  for (const auto& run : runs) {
    ASSERT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, run.tou, options),
              reports::RunResult::Done);
    const xlsx::Array b = Sheet();
    EXPECT_EQ(b(4, 4).AsText(), run.line) << run.tou.棟名;
    EXPECT_EQ(b(2, 3).AsText(), "2025年 3月出面報告書");
  }
}

TEST_F(AttendanceReport, NoFiguresStillSetsTitlesAndName) {
  Map(1, 1, "C8");
  ASSERT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{0, ""}, options),
            reports::RunResult::Done);
  const xlsx::Array b = Sheet();
  EXPECT_EQ(b(2, 3).AsText(), "2025年 3月出面報告書");
  EXPECT_EQ(b(4, 4).AsText(), "本町ビル新築工事");
  EXPECT_TRUE(b(7, 5).IsNull());
}

// The settings screen writes item 92 of a long item list as "C100": the
// report reads the whole number after the letter, from the same base 8.
TEST_F(AttendanceReport, CodesBeyondNinetyNineReachTheirItems) {
  {
    // The site's workbook with 100 items (rows 7 to 106) and its total line.
    xlsx::Application app;
    xlsx::Workbook* wb = app.Workbooks().Open(source, false);
    ASSERT_NE(wb, nullptr);
    xlsx::Worksheet* ws = wb->Worksheets("出面報告書");
    ASSERT_NE(ws, nullptr);
    xlsx::Array labels(101, 1);
    for (int i = 1; i <= 100; ++i)
      labels(i, 1) = engine::Value("項目" + std::to_string(i));
    labels(101, 1) = engine::Value("合計");
    ASSERT_TRUE(ws->Range("C7", "C107").SetValue(labels));
    ASSERT_TRUE(wb->Close(true));
  }
  Map(1, 1, "C100");
  Map(1, 4, "C8");
  for (const auto& r : {LogRow(1, "2025/03/03", 1, 1, "2.5"), LogRow(1, "2025/03/04", 1, 4, "1")})
    ASSERT_TRUE(AppSql::InsNisshi(r));
  ASSERT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Done);
  const xlsx::Array b = ReadBlock(Working("出面報告書"), "出面報告書", "E7", "E107");
  ASSERT_EQ(b.Rows(), 101);
  EXPECT_EQ(b(1, 1).AsReal(), 1.0);   // item 0, row 7
  EXPECT_EQ(b(93, 1).AsReal(), 2.5);  // item 92, row 99
  EXPECT_TRUE(b(3, 1).IsNull());      // not item 2, as characters 2-3 would read it
}

// The trade-to-row table is the one every mapped report reads: a code with
// blanks around it reaches its item, and an unreadable trade master is
// named as the master, as in the other mapped reports.
TEST_F(AttendanceReport, ReadsTradesThroughTheSharedTable) {
  Map(1, 1, " C9 ");
  ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/03/03", 1, 1, "2")));
  ASSERT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Done);
  EXPECT_EQ(Sheet()(8, 5).AsReal(), 2.0);

  services.ClearMessages();
  MasterDb.Close();
  EXPECT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
            reports::RunResult::Failed);
  ASSERT_EQ(services.Texts().size(), 1u);
  EXPECT_EQ(services.Texts()[0].rfind("職種マスタの読込に失敗しました.", 0), 0u)
      << services.Texts()[0];
  EXPECT_EQ(services.BusyDepth(), 0);
}

TEST_F(AttendanceReport, RefusalsLeaveNothingOpenedAndTheSourceIntact) {
  Seed();
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* message;
  };
  const std::string working = Working("出面報告書");
  const std::vector<Case> cases = {
      {"missing workbook", [&] { Settei(dir.File("無い.xlsx"), "出面報告書"); },
       "が見つかりません."},
      {"missing sheet", [&] { Settei(source, "出面"); }, "出面報告書のシートが見つかりません."},
      {"source is the working file",
       [&] {
         fs::copy_file(source, working, fs::copy_options::overwrite_existing);
         Settei(working, "出面報告書");
       },
       "は出力先と同じファイルです."},
  };
  for (const Case& c : cases) {
    services.ClearMessages();
    c.set();
    const auto before = fs::exists(working) ? FileText(working) : std::string();
    EXPECT_EQ(帳票_出面報告書::OutputReport(kFrom, kTo, Tou{1, "A棟"}, options),
              reports::RunResult::Failed)
        << c.what;
    ASSERT_EQ(services.Messages().size(), 1u) << c.what;
    EXPECT_NE(services.Messages()[0].text.find(c.message), std::string::npos)
        << c.what << ": " << services.Messages()[0].text;
    EXPECT_TRUE(services.Opened().empty()) << c.what;
    EXPECT_EQ(fs::exists(working) ? FileText(working) : std::string(), before) << c.what;
  }
}

}  // namespace korva::test
