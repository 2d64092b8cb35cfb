// The clerk's habits of the shared grid, boxes and dialogs, driven by keys:
// refused input is explained and the stored value kept, Enter ends an edit
// and moves down, Delete empties, cut text shows a tool tip, numbers widen
// their column, the fill column takes the spare width, every dialog has its
// default button, Escape and first focus.
#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/number_box.h"
#include "app/widgets/refusal.h"
#include "grid/grid_test_util.h"

namespace korva {
namespace {

using grid::CellType;
using test::ChangeLog;
using test::RunEvents;

QTableView* View(Grid& grid) {
  return static_cast<QTableView*>(test::ViewOf(grid));
}

// The offscreen platform hides a tool tip window on its first showing (the
// new window's activation); one shown beforehand makes the checks see the
// tips as a user does.
void WarmUpToolTips(QWidget* at) {
  QToolTip::showText(at->mapToGlobal(QPoint()), QStringLiteral("-"), at);
  RunEvents();
}

// Types `text` into the active cell (the first key opens the editor) and
// presses Enter.
void TypeAndEnter(Grid& grid, const QString& text) {
  QTest::keyClick(View(grid), text.at(0).toLatin1());
  QLineEdit* editor = test::OpenLineEditor(grid);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  RunEvents();
}

// The work log's number columns: man-days, vehicles, temperatures.
class GridKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(900, 400);
    grid.show();
    const CellType types[] = {CellType::MakeDecimal(1, -999999.9, 999999.9),
                              CellType::MakeInteger(-99999999, 99999999),
                              CellType::MakeInteger(-99, 99), CellType::MakeEdit(50)};
    for (int c = 1; c <= 4; ++c) {
      grid.SetCol(c);
      grid.SetRow(-1);
      grid.SetCellType(types[c - 1]);
    }
    grid.SetCol(5);
    grid.SetLock(true);
    grid.SetActiveCell(1, 1);
  }
  Grid grid{nullptr, 5, 8};
};

TEST_F(GridKeys, RefusedNumbersAreExplainedAndTheCellKeepsItsValue) {
  struct Case {
    int col;
    const char* typed;
    const char* allowed;  // the message at the cell
  };
  const Case cases[] = {
      {2, "1.5", "-99999999～99999999 の整数を入力してください．"},  // not 15
      {2, "123456789", "-99999999～99999999 の整数を入力してください．"},
      {1, "1000000", "-999999.9～999999.9 の数値を入力してください．"},
      {1, "abc", "-999999.9～999999.9 の数値を入力してください．"},
      {3, "150", "-99～99 の整数を入力してください．"},
      {3, "-3x", "-99～99 の整数を入力してください．"},
  };
  ChangeLog log(grid);
  QSignalSpy refused(&grid, &Grid::InputRefused);
  WarmUpToolTips(&grid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(grid.SetText(c.col, 2, "7"));
    grid.SetActiveCell(c.col, 2);
    TypeAndEnter(grid, QString::fromLatin1(c.typed));
    EXPECT_EQ(grid.GetValue(c.col, 2), c.col == 1 ? QStringLiteral("7.0") : QStringLiteral("7"));
    EXPECT_EQ(widgets::LastRefusal(), QString::fromUtf8(c.allowed));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.allowed));
    // The clerk types it again where it was.
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_FALSE(grid.EditMode());
  }
  EXPECT_EQ(refused.count(), static_cast<int>(std::size(cases)));
  EXPECT_TRUE(log.changes.empty());
  // A valid decimal keeps its point.
  grid.SetActiveCell(1, 3);
  TypeAndEnter(grid, "1.5");
  EXPECT_EQ(grid.GetText(1, 3), QStringLiteral("1.5"));
}

TEST_F(GridKeys, EnterEndsTheEditAndMovesToTheNextRow) {
  ChangeLog log(grid);
  grid.SetActiveCell(2, 1);
  TypeAndEnter(grid, "3");
  TypeAndEnter(grid, "4");
  EXPECT_EQ(grid.GetText(2, 1), QStringLiteral("3"));
  EXPECT_EQ(grid.GetText(2, 2), QStringLiteral("4"));
  EXPECT_EQ(grid.ActiveRow(), 3);
  EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
  // Without an edit Enter moves down too; on the last row it stays.
  QTest::keyClick(View(grid), Qt::Key_Return);
  EXPECT_EQ(grid.ActiveRow(), 4);
  grid.SetActiveCell(2, 8);
  QTest::keyClick(View(grid), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(grid.ActiveRow(), 8);
  // The arrows move.
  QTest::keyClick(View(grid), Qt::Key_Up);
  QTest::keyClick(View(grid), Qt::Key_Left);
  EXPECT_EQ(grid.ActiveCol(), 1);
  EXPECT_EQ(grid.ActiveRow(), 7);
}

TEST_F(GridKeys, DeleteEmptiesTheSelectedCellsThatTakeInputAsAChange) {
  ASSERT_TRUE(grid.SetText(2, 1, "5"));
  ASSERT_TRUE(grid.SetText(4, 1, "メモ"));
  ASSERT_TRUE(grid.SetText(5, 1, "固定"));
  ChangeLog log(grid);
  grid.SetActiveCell(2, 1);
  QTest::keyClick(View(grid), Qt::Key_Delete);
  RunEvents();
  EXPECT_EQ(grid.GetText(2, 1), QString());
  ASSERT_EQ(log.changes.size(), 1u);
  EXPECT_EQ(log.active[0], std::make_pair(2, 1));
  // A block: the locked cell keeps its text; empty cells report nothing.
  grid.SetActiveCell(3, 1);
  grid.SetSelection(3, 1, 5, 1);
  QTest::keyClick(View(grid), Qt::Key_Delete);
  RunEvents();
  EXPECT_EQ(grid.GetText(4, 1), QString());
  EXPECT_EQ(grid.GetText(5, 1), QStringLiteral("固定"));
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_EQ(log.changes[1], std::make_pair(4, 1));
  // A handler that takes the key keeps the grid from acting.
  ASSERT_TRUE(grid.SetText(2, 2, "9"));
  QObject::connect(&grid, &Grid::KeyDown, &grid, [this](int key) {
    if (key == Qt::Key_Delete) grid.AcceptKey();
  });
  grid.SetActiveCell(2, 2);
  QTest::keyClick(View(grid), Qt::Key_Delete);
  EXPECT_EQ(grid.GetText(2, 2), QStringLiteral("9"));
}

TEST_F(GridKeys, CutTextShowsItsWholeTextAsToolTip) {
  grid.SetColWidth(4, 6);
  const QString memo = QStringLiteral("３階スラブ配筋検査立会い");
  ASSERT_TRUE(grid.SetText(4, 1, memo));
  ASSERT_TRUE(grid.SetText(4, 2, "OK"));
  auto hover = [this](int col, int row) {
    QTableView* view = View(grid);
    const QRect cell = view->visualRect(view->model()->index(row - 1, col - 1));
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(hover(4, 2), QString()) << "a text that fits has no tip";
  EXPECT_EQ(hover(4, 1), memo);
}

TEST_F(GridKeys, NumbersThatDoNotFitWidenTheirColumn) {
  grid.SetColWidth(1, 5.62);
  QSignalSpy widened(&grid, &Grid::ColWidthChange);
  ASSERT_TRUE(grid.SetText(1, 1, "12.5"));
  EXPECT_DOUBLE_EQ(grid.ColWidth(1), 5.62);
  ASSERT_TRUE(grid.SetText(1, 2, "-999999.9"));
  EXPECT_GT(grid.ColWidth(1), 5.62);
  const int width = View(grid)->columnWidth(0);
  EXPECT_GE(width, View(grid)->fontMetrics().horizontalAdvance(QStringLiteral("-999999.9")));
  EXPECT_EQ(widened.count(), 1);
  // Typed as well.
  grid.SetColWidth(2, 3);
  grid.SetActiveCell(2, 1);
  TypeAndEnter(grid, "99999999");
  EXPECT_GE(View(grid)->columnWidth(1),
            View(grid)->fontMetrics().horizontalAdvance(QStringLiteral("99999999")));
}

TEST_F(GridKeys, FillColumnTakesTheSpareWidthOfTheWindow) {
  grid.SetRowHeadersShow(false);
  grid.SetColWidth(-1, 8);
  grid.SetFillCol(4);
  QTableView* view = View(grid);
  auto used = [view] {
    int sum = 0;
    for (int c = 0; c < 5; ++c)
      if (!view->isColumnHidden(c)) sum += view->columnWidth(c);
    return sum;
  };
  EXPECT_EQ(used(), view->viewport()->width());
  grid.resize(1400, 400);
  RunEvents();
  EXPECT_EQ(used(), view->viewport()->width());
  grid.SetCol(2);
  grid.SetColHidden(true);
  EXPECT_EQ(used(), view->viewport()->width());
  // Never narrower than its own width: the grid scrolls instead.
  grid.resize(200, 400);
  RunEvents();
  EXPECT_EQ(view->columnWidth(3), grid.ColWidthToPixels(8));
}

TEST(BoxKeys, RefusedTextIsExplainedAndEnterGoesNoFurther) {
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* ninku = new widgets::NumberBox();
  ninku->SetFormat("##0.0");
  ninku->SetRange(0, 999.9);
  auto* month = new widgets::DateBox(nullptr, "mm");
  auto* day = new widgets::DateBox(nullptr, "dd");
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ");
  for (QWidget* w :
       {static_cast<QWidget*>(ninku), static_cast<QWidget*>(month), static_cast<QWidget*>(day),
        static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
    layout->addWidget(w);
  int oks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  widgets::SetDialogHabits(dialog, ok, cancel, {ninku, month});
  (void)ninku->SetValue(2.5);
  month->SetDateText("2024/04/10");
  day->SetDateText("2024/04/10");
  dialog.show();
  WarmUpToolTips(&dialog);

  struct Case {
    QLineEdit* box;
    const char* typed;
    const char* allowed;
    QString kept;
  };
  const Case cases[] = {
      {ninku, "1000", "0.0～999.9 の数値を入力してください．", "2.5"},
      {ninku, "-3", "0.0～999.9 の数値を入力してください．", "2.5"},
      {ninku, "abc", "0.0～999.9 の数値を入力してください．", "2.5"},
      {month, "13", "月は 1～12 で入力してください．", "04"},
      {day, "32", "日は 1～30 で入力してください．", "10"},
      {day, "31", "日は 1～30 で入力してください．", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    c.box->setFocus();
    c.box->selectAll();
    QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
    QTest::keyClick(c.box, Qt::Key_Return);
    RunEvents();
    EXPECT_EQ(c.box->text(), c.kept);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.allowed));
    EXPECT_TRUE(dialog.isVisible());
  }
  EXPECT_EQ(oks, 0) << "Enter on refused text must not confirm";
  EXPECT_EQ(ninku->Value(), 2.5);
  // Valid text: Enter stores it and presses the default button.
  ninku->setFocus();
  ninku->selectAll();
  QTest::keyClicks(ninku, "3.5");
  QTest::keyClick(ninku, Qt::Key_Return);
  EXPECT_EQ(ninku->Value(), 3.5);
  EXPECT_EQ(oks, 1);
}

TEST(DialogHabits, DefaultButtonEscapeFirstEmptyFieldAndNoMinMax) {
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* filled = new QLineEdit("令和06");
  auto* empty = new QLineEdit();
  auto* ok = new QPushButton("OK");
  auto* other = new QPushButton("検索実行");
  auto* cancel = new QPushButton("閉じる");
  for (QWidget* w :
       {static_cast<QWidget*>(filled), static_cast<QWidget*>(empty), static_cast<QWidget*>(ok),
        static_cast<QWidget*>(other), static_cast<QWidget*>(cancel)})
    layout->addWidget(w);
  int oks = 0, others = 0, cancels = 0;
  QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
  QObject::connect(other, &QPushButton::clicked, [&others] { ++others; });
  QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
  widgets::SetDialogHabits(dialog, ok, cancel, {filled, empty});
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_EQ(QApplication::focusWidget(), empty);
  EXPECT_TRUE(ok->isDefault());
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

  QTest::keyClick(empty, Qt::Key_Return);
  EXPECT_EQ(oks, 1);
  // Enter on another focused button presses that one.
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(others, 1);
  EXPECT_EQ(oks, 1);
  // Escape presses the cancel button (its own steps run), the dialog stays
  // open unless that button closes it.
  empty->setFocus();
  QTest::keyClick(empty, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST(DialogHabits, EnterInAGridEndsTheEditNotTheDialog) {
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* grid = new Grid(nullptr, 2, 3);
  grid->SetCol(1);
  grid->SetRow(-1);
  grid->SetCellType(CellType::MakeInteger(0, 99));
  auto* ok = new QPushButton("OK");
  layout->addWidget(grid);
  layout->addWidget(ok);
  int oks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
  widgets::SetDialogHabits(dialog, ok, nullptr, {grid});
  dialog.show();
  grid->SetActiveCell(1, 1);
  TypeAndEnter(*grid, "12");
  EXPECT_EQ(grid->GetText(1, 1), QStringLiteral("12"));
  EXPECT_EQ(oks, 0);
  EXPECT_EQ(grid->ActiveRow(), 2);
  // On a locked cell without an edit, Enter is the dialog's.
  grid->SetCol(2);
  grid->SetLock(true);
  grid->SetActiveCell(2, 1);
  QTest::keyClick(View(*grid), Qt::Key_Return);
  EXPECT_EQ(oks, 1);
}

}  // namespace
}  // namespace korva
