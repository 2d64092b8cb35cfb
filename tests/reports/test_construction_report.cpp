// The construction report: the period's and the cumulative man-days by the
// trades' journal rows, the progress column, the journal's row count from
// Korva.ini, and what a bad workbook or a failed read leaves behind.
#include "common/ini_file.h"
#include "reports/construction_report.h"
#include "site_book_fixture.h"

namespace korva::test {

namespace {

class ConstructionReport : public SiteBookTest {
 protected:
  reports::RunResult Run(const std::string& from = "2025/03/01",
                         const std::string& to = "2025/03/31", int building = 1) {
    return 帳票_工事報告書::OutputReport(from, to, Tou{building, building ? "A棟" : ""}, ini);
  }
  void Rows(const std::string& value) {
    ASSERT_TRUE(WriteIniString("工事報告書", "行数", value, ini));
  }
};

}  // namespace

TEST_F(ConstructionReport, PeriodAndCumulativeManDaysGoToTheMappedRowsAndDaysToProgress) {
  Map(1, 1, "XL工事報告書", "B6");
  Map(1, 2, "XL工事報告書", "B10");
  Map(4, 10, "XL工事報告書", "B10");  // two trades on one row add up
  Map(4, 11, "XL工事報告書", "B38");  // the last item row
  Map(4, 12, "XL工事報告書", "B39");  // the total line: not an item row
  Log(1, "2025/02/27", 1, 1, "4");    // before the period: cumulative only
  Log(1, "2025/03/01", 1, 1, "2.5");
  Log(1, "2025/03/31", 1, 1, "1");
  Log(1, "2025/04/01", 1, 1, "8");  // after the end: nowhere
  Log(2, "2025/03/05", 1, 1, "9");  // another building
  Log(1, "2025/03/02", 1, 2, "1.5");
  Log(1, "2025/03/02", 4, 10, "3");
  Log(1, "2025/03/03", 4, 11, "0.5");
  Log(1, "2025/03/03", 4, 12, "6");
  Log(1, "2025/03/03", 2, 5, "7");  // not mapped
  MainWorks(1, "2025/03/01", {" 躯体 ", "", "仮設"});
  MainWorks(1, "2025/03/31", {"外構", "清掃", "検査"});
  MainWorks(2, "2025/03/02", {"別棟", "", ""});
  // What the site wrote earlier: an old progress text on a day without
  // records now, a remark beside the figures, an old figure in an
  // unmapped row.
  Poke(construction, kProgress, {{"D4", engine::Value("前回の記事")}});
  Poke(construction, kJournal, {{"E10", engine::Value("備考")}, {"C20", engine::Value(99)}});

  ASSERT_EQ(Run(), reports::RunResult::Done);
  ASSERT_EQ(services.Messages().size(), 1u) << FirstMessage();
  EXPECT_EQ(FirstMessage(), "転送処理は終了しました");
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::None);
  EXPECT_EQ(services.BusyDepth(), 0);
  EXPECT_TRUE(services.Opened().empty());
  EXPECT_TRUE(Strays().empty());

  const xlsx::Array j = ReadBlock(construction, kJournal, "B6", "E39");
  ASSERT_EQ(j.Rows(), 34);
  EXPECT_EQ(j(1, 2).AsReal(), 3.5);  // C6
  EXPECT_EQ(j(1, 3).AsReal(), 7.5);  // D6
  EXPECT_EQ(j(5, 2).AsReal(), 4.5);  // C10
  EXPECT_EQ(j(5, 3).AsReal(), 4.5);
  EXPECT_EQ(j(5, 4).AsText(), "備考");
  EXPECT_EQ(j(33, 2).AsReal(), 0.5);  // C38
  EXPECT_TRUE(j(15, 2).IsNull());     // C20: the period's table replaces it
  EXPECT_EQ(j(34, 1).AsText(), "合　計");
  const xlsx::Array p = ReadBlock(construction, kProgress, "D1", "D34");
  EXPECT_EQ(p(2, 1).AsText(), "主な作業内容");
  EXPECT_EQ(p(3, 1).AsText(), "躯体  仮設");
  EXPECT_TRUE(p(4, 1).IsNull());
  EXPECT_EQ(p(33, 1).AsText(), "外構 清掃 検査");

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, construction, kJournal);
  ASSERT_TRUE(shown.Loaded());
  EXPECT_EQ(shown.At(39, 3), "8.5");   // the total line's own formula
  EXPECT_EQ(shown.At(39, 4), "12.5");  // 7.5 + 4.5 + 0.5
}

TEST_F(ConstructionReport, SitesOwnCopySavedByAnotherProgramComputesItsOwnFormulas) {
  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  // The site's copy: a summary cell of its own on another sheet, the whole
  // workbook saved by LibreOffice with its results stored.
  Poke(construction, kProgress, {{"E1", engine::Value("='3工事日誌'!D39")}});
  const fs::path saved = dir.path() / "saved";
  fs::create_directories(saved);
  const std::string cmd = "cd '" + saved.string() + "' && soffice -env:UserInstallation=file://" +
                          dir.path().string() + "/lo --headless --convert-to xlsx '" +
                          construction + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  fs::copy_file(saved / "工事報告書.xlsx", construction, fs::copy_options::overwrite_existing);
  Map(1, 1, "XL工事報告書", "B6");
  Map(4, 11, "XL工事報告書", "B7");
  Log(1, "2025/02/01", 1, 1, "2");
  Log(1, "2025/03/02", 1, 1, "1.5");
  Log(1, "2025/03/02", 4, 11, "3");
  MainWorks(1, "2025/03/02", {"配筋", "型枠", ""});

  ASSERT_EQ(Run(), reports::RunResult::Done) << FirstMessage();
  const ShownSheet journal(dir, construction, kJournal);
  ASSERT_TRUE(journal.Loaded());
  EXPECT_EQ(journal.At(6, 3), "1.5");
  EXPECT_EQ(journal.At(7, 4), "3.0");
  EXPECT_EQ(journal.At(39, 3), "4.5");
  EXPECT_EQ(journal.At(39, 4), "6.5");
  const ShownSheet progress(dir, construction, kProgress);
  EXPECT_EQ(progress.At(4, 4), "配筋 型枠 ");
  EXPECT_EQ(progress.At(1, 5), "6.5");
}

TEST_F(ConstructionReport, RowCountOfKorvaIniBoundsTheJournal) {
  Map(1, 1, "XL工事報告書", "B6");
  Map(1, 2, "XL工事報告書", "B20");
  Log(1, "2025/03/01", 1, 1, "1");
  Log(1, "2025/03/01", 1, 2, "2");
  MainWorks(1, "2025/03/01", {"躯体", "", ""});
  struct Case {
    const char* rows;  // nullptr: no key
    double c6;
    bool c20;
  };
  for (const Case& c :
       {Case{nullptr, 1, true}, Case{"20", 1, true}, Case{"19", 1, false}, Case{"5", 0, false}}) {
    if (c.rows) Rows(c.rows);
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "工事報告書.xlsx", construction,
                  fs::copy_options::overwrite_existing);
    Poke(construction, kJournal, {{"C21", engine::Value("手書き")}});
    services.ClearMessages();
    ASSERT_EQ(Run(), reports::RunResult::Done) << FirstMessage();
    const xlsx::Array j = ReadBlock(construction, kJournal, "C6", "C21");
    EXPECT_EQ(j(1, 1).AsReal(), c.c6) << (c.rows ? c.rows : "none");
    EXPECT_EQ(j(15, 1).IsNull(), !c.c20) << (c.rows ? c.rows : "none");
    // Below the table the user's cell stays (within the default 38 rows it
    // is part of the table and emptied).
    EXPECT_EQ(j(16, 1).AsText(), c.rows ? "手書き" : "") << (c.rows ? c.rows : "none");
    EXPECT_EQ(Cell(construction, kProgress, "D3").AsText(), "躯体  ");
  }
}

TEST_F(ConstructionReport, BadRowCountIsRefusedAndTheWorkbookStays) {
  Map(1, 1, "XL工事報告書", "B6");
  Log(1, "2025/03/01", 1, 1, "1");
  const std::string before = FileText(construction);
  for (const char* rows : {"abc", "4", "-1", "38.5", "1048577"}) {
    Rows(rows);
    services.ClearMessages();
    EXPECT_EQ(Run(), reports::RunResult::Failed) << rows;
    EXPECT_TRUE(Starts(FirstMessage(), "INIファイルの工事報告書の行数 '")) << FirstMessage();
    EXPECT_EQ(services.Messages().size(), 1u) << rows;
    EXPECT_EQ(FileText(construction), before) << rows;
  }
}

TEST_F(ConstructionReport, ProgressBeyondTheThirtyFirstDayIsLeftOut) {
  MainWorks(1, "2025/03/31", {"三十一日目", "", ""});
  MainWorks(1, "2025/04/01", {"三十二日目", "", ""});
  Poke(construction, kProgress, {{"D34", engine::Value("欄外")}});
  ASSERT_EQ(Run("2025/03/01", "2025/04/09"), reports::RunResult::Done) << FirstMessage();
  const xlsx::Array p = ReadBlock(construction, kProgress, "D33", "D35");
  EXPECT_EQ(p(1, 1).AsText(), "三十一日目  ");
  EXPECT_EQ(p(2, 1).AsText(), "欄外");
  EXPECT_TRUE(p(3, 1).IsNull());
}

TEST_F(ConstructionReport, FailuresAreShownAndTheWorkbookStaysAsItWas) {
  Map(1, 1, "XL工事報告書", "B6");
  Log(1, "2025/03/01", 1, 1, "1");
  const std::string before = FileText(construction);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string from;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"journal sheet missing", [&] { Setting("日誌シート名", "工事日誌"); }, "2025/03/01",
       "EXCELリンクに失敗しました."},
      {"progress sheet missing",
       [&] {
         Setting("日誌シート名", kJournal);
         Setting("進捗シート名", "進捗");
       },
       "2025/03/01", "EXCELリンクに失敗しました."},
      {"log unreadable", [&] { Setting("進捗シート名", kProgress); }, "2025/02/30",
       "作業日誌テーブルの読込に失敗しました."},
      {"trades unreadable", [&] { MasterDb.Close(); }, "2025/03/01",
       "職種マスタの読込に失敗しました."},
  };
  for (const Case& c : cases) {
    c.arrange();
    services.ClearMessages();
    EXPECT_EQ(Run(c.from), reports::RunResult::Failed) << c.name;
    ASSERT_EQ(services.Messages().size(), 1u) << c.name;
    EXPECT_TRUE(Starts(FirstMessage(), c.message)) << c.name << ": " << FirstMessage();
    EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Error) << c.name;
    EXPECT_EQ(FileText(construction), before) << c.name;
    EXPECT_EQ(services.BusyDepth(), 0) << c.name;
  }
  EXPECT_TRUE(Strays().empty());
}

}  // namespace korva::test
