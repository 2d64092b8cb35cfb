// The free-form report: the table's position from the settings' cells, the
// period and the before-the-end man-days of the format's mapped trades, the
// total formulas, and the third column left to its owner.
#include "reports/free_form_report.h"
#include "site_book_fixture.h"

namespace korva::test {

namespace {

class FreeFormReport : public SiteBookTest {
 protected:
  reports::RunResult Run(int building = 1) {
    return 帳票_任意帳票::OutputReport("2025/03/01", "2025/03/31",
                                       Tou{building, building ? "A棟" : ""});
  }
};

}  // namespace

TEST(GetCellPos, RowsAndRealColumnNumbers) {
  struct Case {
    const char* cell;
    const char* kind;
    int pos;
  };
  for (const Case& c : {Case{"B5", "ROW", 5},
                        {"B5", "COL", 2},
                        {" D15 ", "COL", 4},
                        {"Z1", "COL", 26},
                        {"AA5", "COL", 27},
                        {"ab12", "COL", 28},
                        {"ab12", "ROW", 12},
                        {"XFD1048576", "COL", 16384},
                        {"XFD1048576", "ROW", 1048576},
                        {"XFE1", "COL", 0},
                        {"B1048577", "ROW", 0},
                        {"", "ROW", 0},
                        {"", "COL", 0},
                        {"5", "COL", 0},
                        {"B", "ROW", 0},
                        {"B-5", "COL", 0},
                        {"Ｂ5", "COL", 0},
                        {"B5", "row", 0}})
    EXPECT_EQ(帳票_任意帳票::GetCellPos(c.cell, c.kind), c.pos) << c.cell << " " << c.kind;
}

TEST_F(FreeFormReport, FormatTradesFillTheTableAndItsTotals) {
  Map(1, 1, "XL任意帳票", "B5");
  Map(1, 2, "XL任意帳票", "B7");
  Map(1, 4, "XL任意帳票", "B34");   // the last summed row
  Map(4, 10, "XL任意帳票", "B36");  // the total row itself: not a place for figures
  // (1, 3) lies between mapped trades and has no mapping.
  Log(1, "2025/02/20", 1, 1, "4");
  Log(1, "2025/03/10", 1, 1, "2");
  Log(1, "2025/03/31", 1, 1, "1.5");  // the end date: period only
  Log(2, "2025/03/10", 1, 1, "9");    // another building
  Log(1, "2025/03/05", 1, 2, "3");
  Log(1, "2025/03/05", 1, 3, "5");
  Log(1, "2025/03/05", 1, 4, "0.5");
  Log(1, "2025/03/05", 4, 10, "6");
  // The third column belongs to the completion report and the user.
  Poke(freeForm, kFreeSheet, {{"E7", engine::Value(12)}, {"E36", engine::Value("=SUM(E5:E35)")}});

  ASSERT_EQ(Run(), reports::RunResult::Done) << FirstMessage();
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(FirstMessage(), "転送処理は終了しました");
  EXPECT_TRUE(Strays().empty());
  const xlsx::Array t = ReadBlock(freeForm, kFreeSheet, "B5", "E38");
  EXPECT_EQ(t(1, 1).AsText(), "とび・土工");  // the item names stay
  EXPECT_EQ(t(1, 2).AsReal(), 3.5);
  EXPECT_EQ(t(1, 3).AsReal(), 6.0);
  EXPECT_EQ(t(3, 2).AsReal(), 3.0);  // not (1, 3)'s figures as well
  EXPECT_EQ(t(3, 3).AsReal(), 3.0);
  EXPECT_EQ(t(3, 4).AsReal(), 12.0);
  EXPECT_EQ(t(30, 2).AsReal(), 0.5);

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, freeForm, kFreeSheet);
  ASSERT_TRUE(shown.Loaded());
  // C36 and D36 sum rows 5 to 34; the user's E36 still sums column E.
  EXPECT_EQ(shown.At(36, 3), "7.0");
  EXPECT_EQ(shown.At(36, 4), "9.5");
  EXPECT_EQ(shown.At(36, 5), "12.0");
}

TEST_F(FreeFormReport, TablePositionFollowsTheSettingsCells) {
  Log(1, "2025/03/05", 1, 1, "2");
  struct Case {
    const char* start;
    const char* last;
    const char* mapping;
    const char* cell;  // the trade's period figure
    const char* untouched;
  };
  for (const Case& c :
       {Case{"d15", "d48", "B15", "E15", "C15"}, Case{"AA5", "AA38", "B6", "AB6", "C6"},
        Case{"B5", "B10", "B10", "C10", "C11"}}) {
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "工事完了報告会.xlsx", freeForm,
                  fs::copy_options::overwrite_existing);
    Poke(freeForm, kFreeSheet, {{c.untouched, engine::Value("元")}});
    Setting("任意セル", c.start);
    Setting("最終セル", c.last);
    Map(1, 1, "XL任意帳票", c.mapping);
    services.ClearMessages();
    ASSERT_EQ(Run(), reports::RunResult::Done) << c.start << ": " << FirstMessage();
    EXPECT_EQ(Cell(freeForm, kFreeSheet, c.cell).AsReal(), 2.0) << c.start;
    EXPECT_EQ(Cell(freeForm, kFreeSheet, c.untouched).AsText(), "元") << c.start;
  }
}

TEST_F(FreeFormReport, BadSettingsAndMissingSheetAreShownAndTheWorkbookStays) {
  Map(1, 1, "XL任意帳票", "B5");
  Log(1, "2025/03/05", 1, 1, "2");
  const std::string before = FileText(freeForm);
  struct Case {
    const char* start;
    const char* last;
    const char* sheet;
    const char* message;
  };
  for (const Case& c : {Case{"", "B38", kFreeSheet, "任意帳票の集計位置"},
                        Case{"5", "B38", kFreeSheet, "任意帳票の集計位置"},
                        Case{"B0", "B38", kFreeSheet, "任意帳票の集計位置"},
                        Case{"B5", "", kFreeSheet, "任意帳票の集計位置"},
                        Case{"B5", "B4", kFreeSheet, "任意帳票の集計位置"},
                        Case{"XFD5", "XFD38", kFreeSheet, "任意帳票の集計位置"},
                        Case{"B5", "B38", "完了報告", "EXCELリンクに失敗しました."}}) {
    Setting("任意セル", c.start);
    Setting("最終セル", c.last);
    Setting("任意帳票シート名", c.sheet);
    services.ClearMessages();
    EXPECT_EQ(Run(), reports::RunResult::Failed) << c.start << " " << c.last;
    ASSERT_EQ(services.Messages().size(), 1u) << c.start;
    EXPECT_TRUE(Starts(FirstMessage(), c.message)) << FirstMessage();
    EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(FileText(freeForm), before) << c.start << " " << c.last;
  }
}

}  // namespace korva::test
