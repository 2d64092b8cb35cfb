// The monthly day-labour report (常傭月報): one workbook per trade and month
// from the flagged entries, file names by the trade's own name, one
// overwrite question for every file of the run.
#include <gmock/gmock.h>

#include "period_seed.h"
#include "report_fixture.h"
#include "reports/day_labour_report.h"

namespace korva::test {

namespace {

using engine::Currency;
using engine::Value;

// Builds one input slot of a log row, with the man-days parsed as a currency; the result is
// dereferenced, so the literal must parse. jouyou 1 flags the slot for this report. kai, hosoku
// and naiyou are trimmed and joined into the day's text, so " 2F", "柱 " and "足場" become 2F柱足場.
AppSql::NisshiRow::Entry Slot(const char* ninku, int jouyou, const char* kai, const char* hosoku,
                              const char* naiyou) {
  return {*Currency::Parse(ninku), jouyou, kai, hosoku, 0, naiyou, 1};
}

class DayLabourReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Two trades whose names read the same once cleaned for a file name.
    ASSERT_TRUE(MasterDb.Execute(
        "INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (9, 80, '外構/植栽'), "
        "(9, 81, '外構_植栽')"));
  }
  void Seed() {
    // On day 3 the flagged slots of this row (2 and 0.5) and of building 2's row (1) add to the
    // 3.5 expected in B13; the unflagged 1 is left out.
    auto tobi = LogRow(1, "2025/03/03", 1, 1, "3.5", "大和鳶");
    tobi.入力[0] = Slot("2", 1, " 2F", "柱 ", "足場");
    tobi.入力[1] = Slot("1", 0, "3F", "", "養生");  // not day labour
    tobi.入力[2] = Slot("0.5", 1, "", "", "片付");
    ASSERT_TRUE(AppSql::InsNisshi(tobi));
    auto other = LogRow(2, "2025/03/03", 1, 1, "1", "新鳶");
    other.入力[0] = Slot("1", 1, "1F", "", "搬入");
    ASSERT_TRUE(AppSql::InsNisshi(other));
    auto late = LogRow(1, "2025/03/25", 1, 1, "1", "大和鳶");
    late.入力[3] = Slot("1", 1, "RF", "", "清掃");
    ASSERT_TRUE(AppSql::InsNisshi(late));
    // An April record gives the same trade a second workbook.
    auto april = LogRow(1, "2025/04/14", 1, 1, "1", "大和鳶");
    april.入力[0] = Slot("1", 1, "", "", "解体");
    ASSERT_TRUE(AppSql::InsNisshi(april));
    // Trade 2/5 gets a workbook of its own, with 2 man-days on day 13.
    auto doko = LogRow(1, "2025/03/13", 2, 5, "2", "山田土木");
    doko.入力[0] = Slot("2", 1, "", "", "掘削");
    ASSERT_TRUE(AppSql::InsNisshi(doko));
    // Trade 1/2 has no flagged slot, so no workbook is made for it; the test checks for its
    // absence by name.
    auto plain = LogRow(1, "2025/03/13", 1, 2, "2");  // no day labour at all
    ASSERT_TRUE(AppSql::InsNisshi(plain));
    for (int syoku : {80, 81}) {
      auto r = LogRow(1, "2025/03/20", 9, syoku, "1");
      r.入力[0] = Slot("1", 1, "", "", "植栽");
      ASSERT_TRUE(AppSql::InsNisshi(r));
    }
  }
  // A1:Q52 covers the header and the 31 day boxes of the form.
  xlsx::Array Sheet(const std::string& name) {
    return ReadBlock((site / name).string(), "常傭月報", "A1", "Q52");
  }
  // Building 0 is the whole site as the period dialog hands it on.
  reports::RunResult Run(int building, std::vector<std::string>& created,
                         const char* to = "2025/04/30", const char* from = "2025/03/01") {
    return 帳票_常傭月報::OutputReport(
        from, to, Tou{building, building ? "A棟" : "すべての棟／工区を合算"}, options, created);
  }
};

}  // namespace

TEST_F(DayLabourReport, OneWorkbookPerTradeAndMonthNamedByTheTrade) {
  Seed();
  std::vector<std::string> created;
  ASSERT_EQ(Run(0, created), reports::RunResult::Done);
  EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
  // The expected names come in work type, trade and month order: 1/1 for March and April, then
  // 2/5, 9/80 and 9/81.
  EXPECT_EQ(created, (std::vector<std::string>{
                         "常傭_鳶工_202503.xlsx", "常傭_鳶工_202504.xlsx", "常傭_土工_202503.xlsx",
                         "常傭_外構_植栽_202503.xlsx", "常傭_外構_植栽(9-81)_202503.xlsx"}));
  for (const auto& name : created)
    EXPECT_TRUE(fs::exists(site / name)) << name;
  EXPECT_FALSE(fs::exists(site / "常傭_仮設電気工_202503.xlsx"));
  EXPECT_EQ(services.BusyDepth(), 0);

  // Each day takes four rows, one per slot, with its man-days in the first row. Days 1–12 run down
  // B/C from row 5 + 4(d−1), days 13–24 run down G from row 5, and days 25–31 run down L/M from
  // row 5, so day 3 starts at row 13.
  const xlsx::Array b = Sheet("常傭_鳶工_202503.xlsx");
  ASSERT_EQ(b.Rows(), 52);
  EXPECT_EQ(b(1, 9).AsText(), "鳶工");
  EXPECT_EQ(b(2, 3).AsText(), "2025年3月分");
  EXPECT_EQ(b(2, 4).AsText(), "本町ビル新築工事") << "the whole site: the project name alone";
  EXPECT_EQ(b(2, 14).AsText(), "大和鳶");
  // Day 3 (row 13): both buildings' flagged man-days; a later record's
  // texts replace only the slots it flags.
  EXPECT_EQ(b(13, 2).AsReal(), 3.5);
  // Two flagged records write day 3's first slot, and the order they are read in is not fixed, so
  // either text is accepted.
  EXPECT_THAT(b(13, 3).AsText(), ::testing::AnyOf("1F搬入", "2F柱足場"));
  // The second slot is unflagged, so its box stays empty while the third slot's 片付 lands in row
  // 15.
  EXPECT_TRUE(b(14, 3).IsNull());
  EXPECT_EQ(b(15, 3).AsText(), "片付");
  // Day 25: column L from row 5, the fourth slot in the fourth row.
  EXPECT_EQ(b(5, 12).AsReal(), 1.0);
  EXPECT_EQ(b(8, 13).AsText(), "RF清掃");
  // The name keeps its slash in the sheet.
  EXPECT_EQ(Sheet("常傭_外構_植栽_202503.xlsx")(1, 9).AsText(), "外構/植栽");
  // Day 13 of 土工: column G from row 5.
  EXPECT_EQ(Sheet("常傭_土工_202503.xlsx")(5, 7).AsReal(), 2.0);

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, (site / "常傭_鳶工_202503.xlsx").string(), "常傭月報");
  ASSERT_TRUE(shown.Loaded());
  // The March total for 鳶工 is day 3's 3.5 plus day 25's 1, giving 4.5.
  EXPECT_EQ(shown.At(54, 13), "4.5");
}

// The form has boxes for 31 days; a shorter month leaves those past its end
// blank.
TEST_F(DayLabourReport, DaysPastTheMonthsEndStayBlank) {
  const struct {
    const char* day;
    const char* file;
    int last;
  } months[] = {{"2024/02/10", "常傭_鳶工_202402.xlsx", 29},
                {"2025/02/10", "常傭_鳶工_202502.xlsx", 28},
                {"2025/04/10", "常傭_鳶工_202504.xlsx", 30},
                {"2025/05/10", "常傭_鳶工_202505.xlsx", 31}};
  for (const auto& m : months) {
    auto r = LogRow(1, m.day, 1, 1, "1", "大和鳶");
    r.入力[0] = Slot("1", 1, "", "", "清掃");
    ASSERT_TRUE(AppSql::InsNisshi(r));
  }
  std::vector<std::string> created;
  // The period from 2024/02/01 to 2025/05/31 on building 1 covers all four months, including a
  // leap-year February.
  ASSERT_EQ(Run(1, created, "2025/05/31", "2024/02/01"), reports::RunResult::Done);
  ASSERT_EQ(created.size(), 4u);
  for (const auto& m : months) {
    const xlsx::Array b = Sheet(m.file);
    ASSERT_EQ(b.Rows(), 52) << m.file;
    // With a building chosen, the project name is followed by the building's name.
    EXPECT_EQ(b(2, 4).AsText(), "本町ビル新築工事 A棟");
    EXPECT_EQ(b(5, 1).AsText(), "1日") << m.file;
    for (int day = 28; day <= 31; ++day) {
      // The labels of days 25–31 sit in column K, at row 5 + 4(d−25).
      const Value& label = b(5 + 4 * (day - 25), 11);
      if (day <= m.last)
        EXPECT_EQ(label.AsText(), std::to_string(day) + "日") << m.file;
      else
        EXPECT_TRUE(label.IsNull()) << m.file << " day " << day;
    }
  }
}

TEST_F(DayLabourReport, OneQuestionForEveryFileThatExists) {
  Seed();
  // Only the second month's workbook is there from an earlier run.
  std::ofstream(site / "常傭_鳶工_202504.xlsx") << "earlier";
  std::vector<std::string> created;
  // Answering No declines the whole run: even the March workbook, which did not exist, is not
  // written, and created stays empty.
  services.QueueAnswer(MsgAnswer::No);
  ASSERT_EQ(Run(1, created), reports::RunResult::Declined);
  ASSERT_EQ(services.Messages().size(), 1u);
  const ShownMessage& q = services.Messages()[0];
  // The question names the existing file; its default answer is No.
  EXPECT_EQ(q.text.rfind("常傭_鳶工_202504.xlsxがすでに存在するため上書きします。", 0), 0u)
      << q.text;
  EXPECT_EQ(q.defaultAnswer, MsgAnswer::No);
  EXPECT_TRUE(created.empty());
  EXPECT_FALSE(fs::exists(site / "常傭_鳶工_202503.xlsx"));
  EXPECT_EQ(FileText(site / "常傭_鳶工_202504.xlsx"), "earlier");

  services.ClearMessages();
  services.QueueAnswer(MsgAnswer::Yes);
  // After Yes all five workbooks are written, and the earlier text file is replaced by a real
  // workbook.
  ASSERT_EQ(Run(1, created), reports::RunResult::Done);
  EXPECT_EQ(created.size(), 5u);
  EXPECT_EQ(Sheet("常傭_鳶工_202504.xlsx")(9, 7).AsReal(), 1.0);  // day 14: G9
}

TEST_F(DayLabourReport, NoFlaggedEntryShowsTheWarningAndMakesNothing) {
  ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/03/13", 1, 2, "2")));
  // The warning comes both for a log record with no flagged slot and for an empty log table.
  // Either way the run returns Done and clears created, even though created held "old".
  for (int with : {0, 1}) {
    if (with) {
      ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業日誌]"));
    }
    services.ClearMessages();
    std::vector<std::string> created{"old"};
    ASSERT_EQ(Run(1, created), reports::RunResult::Done);
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(services.Messages().size(), 1u);
    EXPECT_EQ(services.Messages()[0].text,
              "常傭月報の出力対象がありません．\r作業日報にて常傭月報出力指示をしてください");
    EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Warning);
  }
}

TEST_F(DayLabourReport, WorkbookOpenElsewhereStopsTheRunBeforeAnythingIsWritten) {
  Seed();
  // A LibreOffice lock file beside the 土工 workbook marks it as open. Every file is checked before
  // any is written, so the 鳶工 workbook, earlier in the list, is not made either.
  std::ofstream(site / ".~lock.常傭_土工_202503.xlsx#") << "lock";
  std::vector<std::string> created;
  ASSERT_EQ(Run(1, created), reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(
      services.Messages()[0].text.rfind("同じ名前のファイルを開いている可能性があります。", 0), 0u);
  EXPECT_FALSE(fs::exists(site / "常傭_鳶工_202503.xlsx"));
}

TEST(DayLabourFileName, CharactersAFileNameCannotHoldAreReplaced) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"鳶工", "鳶工"},
      {"外構/植栽", "外構_植栽"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {" .隠し. ", "隠し"},
      {"...", ""},
      {"タブ\t", "タブ_"},
  };
  for (const auto& [name, part] : cases)
    EXPECT_EQ(帳票_常傭月報::FileNamePart(name), part) << name;
}

}  // namespace korva::test
