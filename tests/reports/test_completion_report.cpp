// The completion report: the productivity table of the whole works with its
// totals, each mapped trade's total in the free-form sheet, the file dialog
// for a missing workbook, and the failures that stop the run.
#include "reports/completion_report.h"
#include "site_book_fixture.h"

namespace korva::test {

namespace {

// The productivity sheet of the free-form workbook; the report writes its table to Q3:X102 here.
constexpr const char* kSheet = "歩掛り";
// The notice of a successful run; the command-line test looks for the same text.
constexpr const char* kDone = "「工事完了報告会.xlsx」への転送処理は終了しました";

class CompletionReport : public SiteBookTest {
 protected:
  // path is cleared first, so a test sees only the workbook path this run reported.
  reports::RunResult Run() {
    path.clear();
    return 帳票_完了報告書::OutputReport(path);
  }
  // Q3:X102 gives 100 rows of 8 columns: the header row and 99 rows for trades and the total.
  xlsx::Array Table() { return ReadBlock(freeForm, kSheet, "Q3", "X102"); }
  std::string path;
};

}  // namespace

TEST_F(CompletionReport, ProductivityTableAndTradeTotalsOfTheWholeWorks) {
  Log(1, "2025/03/01", 1, 1, "2", {1, 0, 2, 0});
  Log(1, "2025/03/02", 1, 1, "1.5", {0, 1, 0, 0});
  Log(2, "2025/03/02", 1, 1, "3");  // every building counts
  Log(1, "2025/03/02", 4, 10, "4", {0, 0, 0, 3});
  Log(1, "2025/03/03", 9, 39, "2", {1, 1, 1, 1});  // work type 9: no machines
  Log(1, "2025/03/04", 2, 5, "0");                 // no man-days: not a day of the trade
  MainWorks(1, "2025/03/01", {"躯体", "", ""});
  Map(1, 1, "XL任意帳票", "B7");
  Map(4, 10, "XL任意帳票", "B40");  // below E35: no place
  Poke(freeForm, kFreeSheet, {{"C7", engine::Value(1.25)}});
  Poke(freeForm, kSheet, {{"Q50", engine::Value("前回")}});

  // FirstMessage is streamed so that a failure shows the message the run gave.
  ASSERT_EQ(Run(), reports::RunResult::Done) << FirstMessage();
  EXPECT_EQ(path, freeForm);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(FirstMessage(), kDone);
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::None);
  EXPECT_TRUE(services.FileRequests().empty());
  EXPECT_TRUE(Strays().empty());

  const xlsx::Array t = Table();
  ASSERT_EQ(t.Rows(), 100);
  const char* const heads[] = {"工種", "職種", "日数", "人工", "特殊", "大型", "中型", "小型"};
  for (int c = 1; c <= 8; ++c)
    EXPECT_EQ(t(1, c).AsText(), heads[c - 1]);
  EXPECT_EQ(t(2, 1).AsText(), "仮設工事");
  EXPECT_EQ(t(2, 2).AsText(), "鳶工");
  // Days count each record that has man-days: the three records of trade 1/1, two of them on 03/02
  // in different buildings, give 3. Their man-days add to 2 + 1.5 + 3 = 6.5.
  EXPECT_EQ(t(2, 3).AsReal(), 3.0);
  EXPECT_EQ(t(2, 4).AsReal(), 6.5);
  // The machine columns add the records' four counts: {1,0,2,0} and {0,1,0,0} give 1, 1 and 2, and
  // the zero total for 小型 is left empty.
  EXPECT_EQ(t(2, 5).AsReal(), 1.0);
  EXPECT_EQ(t(2, 6).AsReal(), 1.0);
  EXPECT_EQ(t(2, 7).AsReal(), 2.0);
  EXPECT_TRUE(t(2, 8).IsNull());
  EXPECT_EQ(t(3, 2).AsText(), "型枠大工");
  EXPECT_EQ(t(3, 8).AsReal(), 3.0);
  EXPECT_EQ(t(4, 1).AsText(), "外構工事");
  EXPECT_EQ(t(4, 4).AsReal(), 2.0);
  // The work type 9 row shows its man-days, but all four machine columns stay empty even though
  // its record has counts of 1.
  for (int c = 5; c <= 8; ++c)
    EXPECT_TRUE(t(4, c).IsNull()) << c;
  // Table row 5 is left blank between the last trade and the total in row 6.
  for (int c = 1; c <= 8; ++c)
    EXPECT_TRUE(t(5, c).IsNull()) << c;
  EXPECT_EQ(t(6, 2).AsText(), "合計");
  EXPECT_TRUE(t(48, 1).IsNull());  // Q50: the old run's table is replaced

  const xlsx::Array f = ReadBlock(freeForm, kFreeSheet, "C5", "E40");
  // E7 gets trade 1/1's whole-works man-days, 6.5, because that trade is mapped to B7; the 1.25
  // placed in C7 beforehand stays.
  EXPECT_EQ(f(3, 3).AsReal(), 6.5);   // E7
  EXPECT_EQ(f(3, 1).AsReal(), 1.25);  // C7: the free-form report's column
  // E5 to E40 are checked, so the row of the B40 mapping is checked empty as well.
  for (int r = 1; r <= 36; ++r) {
    if (r != 3) {
      EXPECT_TRUE(f(r, 3).IsNull()) << "E" << r + 4;
    }
  }

  // ShownSheet needs LibreOffice to compute the formulas; without it the test ends here as
  // skipped.
  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, freeForm, kSheet);
  ASSERT_TRUE(shown.Loaded());
  // Row 8 sums rows 3 to 7: 3 + 1 + 1 days (counted whole), 6.5 + 4 + 2
  // man-days.
  EXPECT_EQ(shown.At(8, 19), "5");
  EXPECT_EQ(shown.At(8, 20), "12.5");
}

TEST_F(CompletionReport, TotalRowFollowsTheTradesWhileItFits) {
  // Each added trade has one record of one man-day.
  int added = 0;
  // addTrades adds to what earlier cases added, so each case inserts only the trades beyond the
  // previous count.
  auto addTrades = [&](int upTo) {
    for (; added < upTo; ++added) {
      ASSERT_TRUE(MasterDb.Execute(
          "INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (2, ?, ?)",
          {engine::Value(100 + added), engine::Value("職種" + std::to_string(added + 1))}));
      Log(1, "2025/03/01", 2, 100 + added, "1");
    }
  };
  struct Case {
    int trades;
    int totalRow;  // table row of "合計", 0: none
  };
  // With 0 trades the total sits at table row 4, and with 97 trades it fills the last row, 100.
  // With 98 or more there is no room and no total row; with 100 trades only 職種1 to 職種99 appear.
  for (const Case& c : {Case{0, 4}, Case{97, 100}, Case{98, 0}, Case{100, 0}}) {
    addTrades(c.trades);
    // Messages are cleared so that FirstMessage belongs to this run.
    services.ClearMessages();
    ASSERT_EQ(Run(), reports::RunResult::Done) << c.trades << ": " << FirstMessage();
    const xlsx::Array t = Table();
    for (int r = 2; r <= 100; ++r) {
      const std::string name = t(r, 2).AsText();
      if (r == c.totalRow)
        EXPECT_EQ(name, "合計") << c.trades;
      else if (r - 1 <= c.trades)
        EXPECT_EQ(name, "職種" + std::to_string(r - 1)) << c.trades << " row " << r;
      else
        EXPECT_EQ(name, "") << c.trades << " row " << r;
    }
  }
}

TEST_F(CompletionReport, MissingWorkbookIsChosenInTheFileDialog) {
  // The setting points at a workbook that does not exist, which makes the run ask for a file; the
  // queued nullopt cancels that dialog.
  Setting("任意帳票ファイル名", (site / "移動済み.xlsx").string());
  services.QueueFile(std::nullopt);
  EXPECT_EQ(Run(), reports::RunResult::Failed);
  ASSERT_EQ(services.FileRequests().size(), 1u);
  const FileDialogRequest& request = services.FileRequests()[0];
  EXPECT_EQ(request.title, "工事完了報告会.xlsxファイルの選択");
  EXPECT_EQ(request.filter, "工事完了報告会.XLS(*.xlsx)|*.xlsx");
  // The dialog starts in the folder of the configured path.
  EXPECT_EQ(request.initialDir, site.string());
  EXPECT_TRUE(request.initialName.empty());
  EXPECT_FALSE(request.save);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"EXCELリンクに失敗しました."});
  // The cancelled run creates no file at the configured path.
  EXPECT_FALSE(fs::exists(site / "移動済み.xlsx"));

  // With the setting empty the dialog still opens, now with no starting folder, and choosing the
  // free-form workbook lets the run finish.
  Setting("任意帳票ファイル名", "");
  services.ClearMessages();
  services.QueueFile(freeForm);
  ASSERT_EQ(Run(), reports::RunResult::Done) << FirstMessage();
  EXPECT_EQ(path, freeForm);
  EXPECT_EQ(services.FileRequests().back().initialDir, "");
  EXPECT_EQ(services.Texts(), std::vector<std::string>{kDone});
  EXPECT_EQ(Table()(1, 1).AsText(), "工種");
}

// The cases build on each other in order: each arrange also undoes what the previous one broke.
// The third restores the sheet name and renames the log table, and the fourth renames it back and
// closes the master.
TEST_F(CompletionReport, FailuresStopTheRunAndTheWorkbookStays) {
  Log(1, "2025/03/01", 1, 1, "2");
  Map(1, 1, "XL任意帳票", "B7");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no productivity sheet", [&] { Setting("任意帳票ファイル名", construction); },
       "EXCELリンクに失敗しました."},
      {"no free-form sheet",
       [&] {
         Setting("任意帳票ファイル名", freeForm);
         Setting("任意帳票シート名", "完了報告");
       },
       "EXCELリンクに失敗しました."},
      {"site totals unreadable",
       [&] {
         Setting("任意帳票シート名", kFreeSheet);
         ASSERT_TRUE(DataDb.Execute("ALTER TABLE [作業日誌] RENAME TO [作業日誌_退避]"));
       },
       "作業日誌テーブルの読込に失敗しました."},
      {"work types unreadable",
       [&] {
         ASSERT_TRUE(DataDb.Execute("ALTER TABLE [作業日誌_退避] RENAME TO [作業日誌]"));
         MasterDb.Close();
       },
       "工種マスタの読込に失敗しました."},
  };
  for (const Case& c : cases) {
    c.arrange();
    // The first case points the report at the construction workbook, so that is the file that must
    // stay unchanged; the later cases use the free-form workbook.
    const std::string book = &c == &cases[0] ? construction : freeForm;
    const std::string before = FileText(book);
    services.ClearMessages();
    EXPECT_EQ(Run(), reports::RunResult::Failed) << c.name;
    ASSERT_EQ(services.Messages().size(), 1u) << c.name;
    EXPECT_TRUE(Starts(FirstMessage(), c.message)) << c.name << ": " << FirstMessage();
    EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Error) << c.name;
    // The file is compared byte for byte, so even a save without changes would fail this check.
    EXPECT_EQ(FileText(book), before) << c.name;
  }
  EXPECT_TRUE(Strays().empty());
}

}  // namespace korva::test
