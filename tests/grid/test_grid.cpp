// The grid driven headless the way the screens and their users drive it.
#include <gtest/gtest.h>

#include <QEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QTableView>

#include "common/services.h"
#include "grid/grid_test_util.h"

namespace korva {
namespace {

using grid::CellType;
using test::ChangeLog;
using test::OpenLineEditor;
using test::PressEnter;
using test::RunEvents;
using test::TypeInto;

// A small sheet like the work log's: text, a decimal man-day column, vehicle
// counts, a locked and a static column.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(900, 400);
    grid.show();
    grid.SetRow(-1);
    grid.SetCol(1);
    grid.SetCellType(CellType::MakeEdit(10));
    grid.SetCol(2);
    grid.SetCellType(CellType::MakeDecimal(1, -999999.9, 999999.9));
    grid.SetCol(3);
    grid.SetCellType(CellType::MakeInteger(0, 99));
    grid.SetCol(4);
    grid.SetLock(true);
    grid.SetCol(5);
    grid.SetCellType(CellType::MakeStatic());
    grid.SetActiveCell(1, 1);
  }
  Grid grid{nullptr, 6, 8};
};

TEST_F(GridTest, AddressedAndDirectTextLeaveTheActiveCell) {
  grid.SetRow(3);
  grid.SetCol(1);
  EXPECT_TRUE(grid.SetText("型枠"));
  EXPECT_EQ(grid.Text(), QStringLiteral("型枠"));
  EXPECT_TRUE(grid.SetText(2, 4, "1.25"));
  EXPECT_EQ(grid.GetText(2, 4), QStringLiteral("1.3"));
  EXPECT_EQ(grid.GetText(6, 8), QString());
  EXPECT_EQ(grid.GetText(7, 1), QString());  // outside: empty, no crash
  EXPECT_FALSE(grid.SetText(9, 9, "x"));
  EXPECT_EQ(grid.ActiveCol(), 1);
  EXPECT_EQ(grid.ActiveRow(), 1);
  // Headers: row 0 and column 0.
  grid.SetText(2, 0, "本日");
  grid.SetRow(0);
  grid.SetCol(2);
  EXPECT_EQ(grid.Text(), QStringLiteral("本日"));
  EXPECT_EQ(grid.GetText(0, 5), QStringLiteral("5"));
}

TEST_F(GridTest, ProgramWritesAreCheckedByTheCellType) {
  EXPECT_FALSE(grid.SetText(3, 1, "abc"));
  EXPECT_FALSE(grid.SetText(3, 1, "100"));
  EXPECT_TRUE(grid.SetText(3, 2, "99"));
  EXPECT_EQ(grid.GetText(3, 1), QString());
  EXPECT_TRUE(grid.SetText(1, 1, "0123456789ABC"));
  EXPECT_EQ(grid.GetText(1, 1), QStringLiteral("0123456789"));
  // A type change drops text the new type refuses.
  grid.SetText(6, 1, "12");
  grid.SetText(6, 2, "abc");
  grid.SetCol(6);
  grid.SetRow(-1);
  grid.SetCellType(CellType::MakeInteger(0, 50));
  EXPECT_EQ(grid.GetText(6, 1), QStringLiteral("12"));
  EXPECT_EQ(grid.GetText(6, 2), QString());
}

TEST_F(GridTest, TypedEditReportsOneChangeWhenItEnds) {
  ChangeLog log(grid);
  grid.SetActiveCell(2, 3);
  TypeInto(grid, "12.5");
  RunEvents();
  EXPECT_TRUE(grid.EditMode());
  EXPECT_TRUE(log.changes.empty()) << "no change while typing";
  PressEnter(grid);
  RunEvents();
  EXPECT_FALSE(grid.EditMode());
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(log.changes[0], std::make_pair(2, 3));
  EXPECT_EQ(log.active[0], std::make_pair(2, 3));
  EXPECT_EQ(grid.GetText(2, 3), QStringLiteral("12.5"));

  // Leaving the cell ends the edit; the handler still sees the edited cell.
  grid.SetActiveCell(1, 2);
  TypeInto(grid, "abc");
  grid.SetActiveCell(1, 5);
  RunEvents();
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_EQ(log.changes[1], std::make_pair(1, 2));
  EXPECT_EQ(log.active[1], std::make_pair(1, 2));
  EXPECT_EQ(grid.ActiveRow(), 5);

  // An edit that ends with the text unchanged is no change.
  grid.SetActiveCell(2, 3);
  grid.SetEditMode(true);
  PressEnter(grid);
  RunEvents();
  EXPECT_EQ(log.changes.size(), 2u);
}

TEST_F(GridTest, EndingEditModeFromTheProgramReportsTheChange) {
  ChangeLog log(grid);
  grid.SetActiveCell(1, 4);
  TypeInto(grid, "kanji");
  ASSERT_TRUE(grid.EditMode());
  grid.SetEditMode(false);
  EXPECT_FALSE(grid.EditMode());
  EXPECT_EQ(grid.GetText(1, 4), QStringLiteral("kanji"));
  RunEvents();
  EXPECT_EQ(log.changes.size(), 1u);
}

TEST_F(GridTest, LockedAndStaticCellsRefuseTyping) {
  ChangeLog log(grid);
  grid.SetText(4, 1, "固定");
  for (int col : {4, 5}) {
    grid.SetActiveCell(col, 1);
    TypeInto(grid, "9");
    EXPECT_FALSE(grid.EditMode());
    EXPECT_EQ(OpenLineEditor(grid), nullptr);
  }
  RunEvents();
  EXPECT_EQ(grid.GetText(4, 1), QStringLiteral("固定"));
  EXPECT_TRUE(log.changes.empty());
}

TEST_F(GridTest, NumberCellsTakeOnlyNumbersWithinBounds) {
  ChangeLog log(grid);
  grid.SetActiveCell(3, 1);
  TypeInto(grid, "4x2");  // refused whole, never taken as 42
  PressEnter(grid);
  RunEvents();
  EXPECT_EQ(grid.GetText(3, 1), QString());
  TypeInto(grid, "42");  // Enter left the refused cell active
  PressEnter(grid);
  RunEvents();
  EXPECT_EQ(grid.GetText(3, 1), QStringLiteral("42"));
  grid.SetActiveCell(3, 2);
  TypeInto(grid, "150");  // above 99: refused when the edit ends
  PressEnter(grid);
  RunEvents();
  EXPECT_EQ(grid.GetText(3, 2), QString());
  EXPECT_EQ(log.changes.size(), 1u);
}

TEST_F(GridTest, InputMethodCompositionChangesOnlyWhenTheEditEnds) {
  ChangeLog log(grid);
  grid.SetActiveCell(1, 6);
  QWidget* view = test::ViewOf(grid);
  // Composition starts on the grid: it opens the editor and shows the
  // pre-edit text there.
  QInputMethodEvent preedit(QStringLiteral("かんじ"), {});
  QCoreApplication::sendEvent(view, &preedit);
  QLineEdit* editor = OpenLineEditor(grid);
  ASSERT_NE(editor, nullptr);
  QInputMethodEvent longer(QStringLiteral("かんじを"), {});
  QCoreApplication::sendEvent(editor, &longer);
  RunEvents();
  EXPECT_TRUE(log.changes.empty());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("漢字"));
  QCoreApplication::sendEvent(editor, &commit);
  RunEvents();
  EXPECT_TRUE(log.changes.empty()) << "committed text is still inside the edit";
  PressEnter(grid);
  RunEvents();
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(grid.GetText(1, 6), QStringLiteral("漢字"));
}

TEST_F(GridTest, ProgramFillsNeverReportChanges) {
  ChangeLog log(grid);
  grid.SetReDraw(false);
  for (int r = 1; r <= 8; ++r)
    grid.SetText(1, r, QStringLiteral("行%1").arg(r));
  grid.SetReDraw(true);
  grid.SetCol(1);
  grid.SetRow(-1);
  grid.ClearText();
  RunEvents();
  EXPECT_TRUE(log.changes.empty());
}

TEST_F(GridTest, PasteIsCheckedCellByCell) {
  ChangeLog log(grid);
  grid.SetText(4, 2, "固定");
  Svc().SetClipboardText(
      "a\t1.5\t7\tX\n"
      "b\tzz\t100\t固定\n"
      "c\t2\t3\n");
  grid.SetActiveCell(1, 1);
  EXPECT_FALSE(grid.ClipboardPaste());
  EXPECT_EQ(grid.GetText(1, 1), QStringLiteral("a"));
  EXPECT_EQ(grid.GetText(2, 1), QStringLiteral("1.5"));
  EXPECT_EQ(grid.GetText(3, 1), QStringLiteral("7"));
  EXPECT_EQ(grid.GetText(4, 1), QString()) << "locked cell skipped";
  EXPECT_EQ(grid.GetText(2, 2), QString()) << "letters refused";
  EXPECT_EQ(grid.GetText(3, 2), QString()) << "out of bounds refused";
  EXPECT_EQ(grid.GetText(3, 3), QStringLiteral("3"));
  RunEvents();
  EXPECT_EQ(log.changes.size(), 7u);  // a 1.5 7 b c 2 3

  // Larger than the grid: cut at its edges, no growth.
  Svc().SetClipboardText("1\t2\t3\n4\t5\t6\n7\t8\t9\n");
  grid.SetActiveCell(6, 7);
  EXPECT_FALSE(grid.ClipboardPaste());
  EXPECT_EQ(grid.GetText(6, 7), QStringLiteral("1"));
  EXPECT_EQ(grid.GetText(6, 8), QStringLiteral("4"));
  EXPECT_EQ(grid.MaxRows(), 8);
  EXPECT_EQ(grid.MaxCols(), 6);

  // A fitting paste of valid text succeeds.
  Svc().SetClipboardText("x\t3\n");
  grid.SetActiveCell(1, 5);
  EXPECT_TRUE(grid.ClipboardPaste());
}

TEST_F(GridTest, CopyTakesTheSelectedBlockWithoutHiddenColumns) {
  grid.SetText(1, 2, "型枠");
  grid.SetText(2, 2, "1234");
  grid.SetText(3, 2, "5");
  grid.SetText(1, 3, "鉄筋");
  grid.SetCol(2);
  grid.SetColHidden(true);
  grid.SetSelection(1, 2, 3, 3);
  EXPECT_EQ(grid.SelBlockRow(), 2);
  EXPECT_EQ(grid.SelBlockRow2(), 3);
  grid.ClipboardCopy();
  EXPECT_EQ(Svc().ClipboardText(), "型枠\t5\r\n鉄筋\t\r\n");
}

TEST_F(GridTest, CopyBlockCarriesContentTypesLocksAndColours) {
  grid.SetMaxCols(3);
  grid.SetText(1, 1, "見出し");
  grid.SetRow(1);
  grid.SetCol(1);
  grid.SetBackColor(QColor(0xC0, 0xC0, 0xC0));
  grid.SetRow(2);
  grid.SetCol(1);
  grid.SetCellType(CellType::MakeCombo({"甲", "乙"}, 2));
  grid.SetCol(3);
  grid.SetCellType(CellType::MakeButton(QStringLiteral("▼")));
  grid.SetText(3, 2, "12 安全帯");
  grid.SetRow(2);
  grid.SetCol(2);
  grid.SetLock(true);

  grid.SetBlockMode(true);
  grid.SetCol(1);
  grid.SetCol2(3);
  grid.SetRow(1);
  grid.SetRow2(2);
  grid.SetDestCol(1);
  grid.SetDestRow(7);  // the second row falls outside and is dropped
  grid.CopyBlock();
  grid.SetDestRow(4);
  grid.CopyBlock();
  grid.SetBlockMode(false);

  EXPECT_EQ(grid.GetText(1, 4), QStringLiteral("見出し"));
  EXPECT_EQ(grid.GetText(1, 7), QStringLiteral("見出し"));
  grid.SetRow(4);
  grid.SetCol(1);
  EXPECT_EQ(grid.BackColor(), QColor(0xC0, 0xC0, 0xC0));
  grid.SetRow(5);
  EXPECT_EQ(grid.CellKind(), grid::CellKind::Combo);
  EXPECT_EQ(grid.ComboList(), QStringLiteral("甲\t乙"));
  grid.SetCol(2);
  EXPECT_TRUE(grid.Lock());
  grid.SetCol(3);
  EXPECT_EQ(grid.ButtonCaption(), QStringLiteral("▼"));
  EXPECT_EQ(grid.GetText(3, 5), QStringLiteral("12 安全帯"));
  EXPECT_EQ(grid.MaxRows(), 8);
}

TEST_F(GridTest, MaxRowsGrowsWithColumnFormatsAndEmpties) {
  grid.SetText(1, 8, "last");
  grid.SetMaxRows(0);
  EXPECT_EQ(grid.MaxRows(), 0);
  EXPECT_EQ(grid.DataRowCnt(), 0);
  EXPECT_EQ(grid.GetText(1, 1), QString());
  grid.SetMaxRows(3);
  EXPECT_EQ(grid.GetText(1, 3), QString()) << "new rows are empty";
  EXPECT_FALSE(grid.SetText(3, 3, "100")) << "new rows keep the column's type";
  grid.SetRow(3);
  grid.SetCol(4);
  EXPECT_TRUE(grid.Lock());
  grid.SetText(1, 2, "x");
  EXPECT_EQ(grid.DataRowCnt(), 2);
}

TEST_F(GridTest, InsertAndDeleteRowsKeepTheRowCount) {
  for (int r = 1; r <= 4; ++r)
    grid.SetText(1, r, QString::number(r));
  grid.SetRow(2);
  grid.InsertRow();
  EXPECT_EQ(grid.MaxRows(), 8);
  EXPECT_EQ(grid.GetText(1, 1), QStringLiteral("1"));
  EXPECT_EQ(grid.GetText(1, 2), QString());
  EXPECT_EQ(grid.GetText(1, 3), QStringLiteral("2"));
  EXPECT_EQ(grid.GetText(1, 5), QStringLiteral("4"));
  EXPECT_FALSE(grid.SetText(3, 2, "abc")) << "the inserted row has the column's type";
  grid.SetRow(1);
  grid.DeleteRow();
  EXPECT_EQ(grid.GetText(1, 1), QString());
  EXPECT_EQ(grid.GetText(1, 2), QStringLiteral("2"));
  EXPECT_EQ(grid.DataRowCnt(), 4);
  EXPECT_EQ(grid.MaxRows(), 8);
  grid.SetMaxRows(grid.DataRowCnt());
  EXPECT_EQ(grid.MaxRows(), 4);
}

TEST_F(GridTest, ComboCellsListPickAndReport) {
  grid.SetRow(2);
  grid.SetCol(6);
  grid.SetCellType(CellType::MakeCombo());
  grid.SetComboList(QStringLiteral("山田\t佐藤\t\t鈴木"));
  grid.SetComboMaxDrop(4);
  EXPECT_EQ(grid.ComboCount(), 4);
  EXPECT_EQ(grid.ComboMaxDrop(), 4);
  EXPECT_EQ(grid.ComboCurSel(), -1);
  grid.SetComboCurSel(1);
  EXPECT_EQ(grid.Text(), QStringLiteral("佐藤"));
  EXPECT_EQ(grid.ComboSelText(), QStringLiteral("佐藤"));
  grid.SetText("田中");
  EXPECT_EQ(grid.ComboCurSel(), -1);

  // The user picks 鈴木 from the drop-down: the pick is reported with the
  // text already in the cell, the change when the edit ends.
  ChangeLog log(grid);
  QString textAtPick;
  QObject::connect(&grid, &Grid::ComboPicked,
                   [&](int col, int row) { textAtPick = grid.GetText(col, row); });
  grid.SetActiveCell(6, 2);
  grid.SetEditMode(true);
  auto* combo = test::ViewOf(grid)->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->maxVisibleItems(), 4);
  combo->setCurrentIndex(3);
  emit combo->activated(3);
  EXPECT_EQ(textAtPick, QStringLiteral("鈴木"));
  RunEvents();
  EXPECT_TRUE(log.changes.empty());
  grid.SetEditMode(false);
  RunEvents();
  EXPECT_EQ(log.changes.size(), 1u);
  grid.SetRow(2);
  grid.SetCol(6);
  EXPECT_EQ(grid.ComboCurSel(), 3);
  EXPECT_EQ(grid.ComboSelText(), QStringLiteral("鈴木"));
}

TEST_F(GridTest, ButtonCellsReportPressesAndHoldAValue) {
  grid.SetRow(3);
  grid.SetCol(6);
  grid.SetCellType(CellType::MakeButton(QStringLiteral("▼")));
  grid.SetText("12 足元注意");
  std::vector<std::pair<int, int>> pressed;
  QObject::connect(&grid, &Grid::ButtonClicked,
                   [&](int col, int row) { pressed.emplace_back(col, row); });
  auto* view = static_cast<QTableView*>(test::ViewOf(grid));
  const QPoint centre = view->visualRect(view->model()->index(2, 5)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], std::make_pair(6, 3));
  EXPECT_EQ(grid.GetText(6, 3), QStringLiteral("12 足元注意"));
  EXPECT_EQ(view->model()->index(2, 5).data().toString(), QStringLiteral("▼"));
}

TEST_F(GridTest, RightClickKeepsTheSelection) {
  grid.SetSelection(1, 2, 2, 4);
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(&grid, &Grid::RightClick,
                   [&](int col, int row) { clicks.emplace_back(col, row); });
  auto* view = static_cast<QTableView*>(test::ViewOf(grid));
  QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                    view->visualRect(view->model()->index(6, 2)).center());
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], std::make_pair(3, 7));
  EXPECT_EQ(grid.SelBlockRow(), 2);
  EXPECT_EQ(grid.SelBlockRow2(), 4);
}

TEST_F(GridTest, ColumnWidthsInCharactersAndVisibility) {
  grid.SetColWidth(1, 16);
  grid.SetColWidth(2, 5.62);
  EXPECT_DOUBLE_EQ(grid.ColWidth(1), 16);
  EXPECT_NEAR(grid.ColWidthToTwips(16) + grid.ColWidthToTwips(5.62), grid.ColWidthToTwips(21.62),
              2);
  EXPECT_EQ(grid.TwipsToPixels(grid.ColWidthToTwips(16)), grid.ColWidthToPixels(16));
  grid.SetRowHeaderWidth(4.25);
  EXPECT_DOUBLE_EQ(grid.RowHeaderWidth(), 4.25);
  EXPECT_TRUE(grid.IsColFullyVisible(1));
  grid.SetColWidth(6, 400);  // far wider than the window
  EXPECT_FALSE(grid.IsColFullyVisible(6));
  grid.SetCol(1);
  grid.SetColHidden(true);
  EXPECT_TRUE(grid.ColHidden());
  EXPECT_FALSE(grid.IsColFullyVisible(1));
  grid.SetColHeadersShow(false);
  EXPECT_FALSE(grid.ColHeadersShow());
}

TEST_F(GridTest, UserColumnResizeIsReportedProgramResizeIsNot) {
  std::vector<int> resized;
  QObject::connect(&grid, &Grid::ColWidthChange, [&](int col) { resized.push_back(col); });
  grid.SetColWidth(2, 12);
  EXPECT_TRUE(resized.empty());
  auto* view = static_cast<QTableView*>(test::ViewOf(grid));
  view->horizontalHeader()->resizeSection(2, 150);  // what a border drag does
  ASSERT_EQ(resized.size(), 1u);
  EXPECT_EQ(resized[0], 3);
  EXPECT_NEAR(grid.ColWidthToPixels(grid.ColWidth(3)), 150, 1);
}

// Counts the paints of the grid's cell area.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(GridPainting, BulkFillWithPaintingOffCostsOneRepaint) {
  // The work log: 13 columns x 66 rows, refilled on every day change.
  Grid grid(nullptr, 13, 66);
  grid.resize(1200, 800);
  grid.show();
  RunEvents();
  PaintCounter counter;
  auto* view = static_cast<QTableView*>(test::ViewOf(grid));
  view->viewport()->installEventFilter(&counter);
  for (int day = 0; day < 3; ++day) {
    grid.SetReDraw(false);
    for (int r = 1; r <= 66; ++r) {
      for (int c = 1; c <= 13; ++c)
        grid.SetText(c, r, QStringLiteral("%1-%2").arg(day).arg(r));
      RunEvents();  // even with events running, nothing paints while off
    }
    EXPECT_EQ(counter.paints, day);
    grid.SetReDraw(true);
    RunEvents();
    EXPECT_EQ(counter.paints, day + 1);
  }
  EXPECT_EQ(grid.GetText(13, 66), QStringLiteral("2-66"));
}

}  // namespace
}  // namespace korva
