// The work log and its dialogs at a clerk's hands: the keyboard opens the
// daily input, numbers are refused with a word at the cell, Delete empties,
// the grid uses the window's width, and every dialog confirms with Enter,
// cancels with Escape and starts on its first empty field.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "app/widgets/refusal.h"
#include "app/widgets/tool_bar.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b070_productivity.h"
#include "worklog/b080_main_works.h"
#include "worklog/b090_cumulative_deliveries.h"
#include "worklog/worklog_fixture.h"

namespace korva::test {
namespace {

constexpr const char* kDay = "2024/05/10";

QTableView* ViewOf(Grid& grid) {
  return static_cast<QTableView*>(grid.focusProxy());
}

void RunEvents() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

// Types into the active cell as a user does and ends with Enter.
void TypeAndEnter(Grid& grid, const QString& text) {
  QTest::keyClick(ViewOf(grid), text.at(0).toLatin1());
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : ViewOf(grid)->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  RunEvents();
}

class WorkLogKeys : public WorkLogTest {
 protected:
  static engine::Value Field(int syoku, const char* column) {
    engine::Value v;
    EXPECT_TRUE(DataDb.QueryValue(
        v, std::string("SELECT [") + column + "] FROM [作業日誌] WHERE [日付]=? AND [職種CD]=?",
        {engine::Value::DateText(kDay), engine::Value(syoku)}));
    return v;
  }
  // Row 2's trade, which takes vehicles.
  void PutRow2() {
    Put(kDay, 11, 65, "1.0");
    Open(kDay);
    kou2 = Cell(7, 2).toInt();
    syoku2 = Cell(8, 2).toInt();
    name2 = Cell(2, 2).toStdString();
    screen.reset();
    Put(kDay, kou2, syoku2, "2.0", "山田工業");
  }
  int kou2 = 0, syoku2 = 0;
  std::string name2;
};

TEST_F(WorkLogKeys, EnterSpaceOrF2OnATradeOpensItsDailyInput) {
  PutRow2();
  B010_作業日誌& w = Open(kDay);
  Grid& g = *w.SpWork();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_F2}) {
    SCOPED_TRACE(key);
    g.SetActiveCell(2, 2);
    QString shown;
    OnDialog<B050_日報入力>([&shown](B050_日報入力& d) {
      shown = d.windowTitle();
      QTest::keyClick(d.focusWidget(), Qt::Key_Escape);  // Escape cancels
      EXPECT_FALSE(d.isVisible());
    });
    QTest::keyClick(ViewOf(g), key);
    EXPECT_EQ(shown, QStringLiteral("日報入力"));
  }
  // The arrows reach another trade; Enter there and in the dialog saves.
  g.SetActiveCell(2, 1);
  QTest::keyClick(ViewOf(g), Qt::Key_Down);
  OnDialog<B050_日報入力>([](B050_日報入力& d) {
    auto* ninku = d.findChild<widgets::NumberBox*>("imNinku0");
    ninku->setFocus();
    ninku->selectAll();
    QTest::keyClicks(ninku, "3.5");
    QTest::keyClick(ninku, Qt::Key_Return);  // OK is the default button
    EXPECT_FALSE(d.isVisible());
  });
  QTest::keyClick(ViewOf(g), Qt::Key_Return);
  EXPECT_EQ(Field(syoku2, "人工合計").AsCurrency().ToFixed(1), "3.5");
  EXPECT_EQ(Cell(3, 2), "3.5");
}

TEST_F(WorkLogKeys, VehiclesAndTemperaturesRefuseBadNumbersAndDeleteEmpties) {
  PutRow2();
  B010_作業日誌& w = Open(kDay);
  w.MenuAction("mnuSizai")->trigger();
  Grid& g = *w.SpWork();
  g.SetActiveCell(9, 2);
  TypeAndEnter(g, "4");
  EXPECT_EQ(Field(syoku2, "特殊").AsLong(), 4);
  EXPECT_EQ(g.ActiveRow(), 3) << "Enter moves to the next row";

  struct Case {
    int col, row;
    const char* typed;
    const char* allowed;
  };
  const Case cases[] = {
      {9, 2, "1.5", "-99999999～99999999 の整数を入力してください．"},  // never 15
      {9, 2, "123456789", "-99999999～99999999 の整数を入力してください．"},
      {9, 54, "150", "-99～99 の整数を入力してください．"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    g.SetActiveCell(c.col, c.row);
    const QString before = Cell(c.col, c.row);
    TypeAndEnter(g, QString::fromLatin1(c.typed));
    EXPECT_EQ(Cell(c.col, c.row), before);
    EXPECT_EQ(widgets::LastRefusal(), QString::fromUtf8(c.allowed));
  }
  EXPECT_EQ(Field(syoku2, "特殊").AsLong(), 4);

  // Delete empties the cell and saves it like any other change.
  g.SetActiveCell(9, 2);
  QTest::keyClick(ViewOf(g), Qt::Key_Delete);
  RunEvents();
  EXPECT_EQ(Cell(9, 2), "");
  EXPECT_EQ(Field(syoku2, "特殊").AsLong(), 0);
  // Locked cells keep their text.
  g.SetActiveCell(9, 53);
  QTest::keyClick(ViewOf(g), Qt::Key_Delete);
  RunEvents();
  EXPECT_EQ(Cell(9, 53), "最高気温");
}

TEST_F(WorkLogKeys, GridUsesTheWindowsWidthInBothModesAndTotalsLineUp) {
  PutRow2();
  B010_作業日誌& w = Open(kDay);
  w.resize(1600, 1000);
  RunEvents();
  Grid& g = *w.SpWork();
  QTableView* view = ViewOf(g);
  auto used = [view] {
    int sum = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c)
      if (!view->isColumnHidden(c)) sum += view->columnWidth(c);
    return sum;
  };
  EXPECT_EQ(used(), view->viewport()->width());
  EXPECT_GT(g.ColWidth(6), 49);
  // The totals stand over the day and cumulative columns.
  Grid& ss = *w.Totals();
  auto x = [](Grid& grid, int col) {
    return grid.mapTo(grid.window(), QPoint(grid.ColLeft(col), 0)).x();
  };
  EXPECT_NEAR(x(ss, 2), x(g, 3), 2);
  EXPECT_NEAR(x(ss, 3), x(g, 4), 2);
  EXPECT_EQ(ss.ColWidthToPixels(ss.ColWidth(3)), g.ColWidthToPixels(g.ColWidth(4)));

  g.SetActiveCell(3, 1);
  w.MenuAction("mnuSizai")->trigger();
  RunEvents();
  EXPECT_EQ(used(), view->viewport()->width());
  EXPECT_GT(g.ColWidth(13), 15.75);
  for (int c = 9; c <= 12; ++c)
    EXPECT_NEAR(g.ColWidth(c), 8.5, 0.6) << c;
  EXPECT_EQ(view->rowAt(0), 0) << "row 1 stays in view";
  w.MenuAction("mnuNippou")->trigger();
  RunEvents();
  EXPECT_EQ(used(), view->viewport()->width());
  g.SetCol(13);
  EXPECT_TRUE(g.ColHidden());
}

TEST_F(WorkLogKeys, NewEntryDialogNeverShowsTheCodeColumns) {
  // No records on the last day: the new-entry dialog opens over the grid.
  bool codesHidden = false;
  OnDialog<B020_新規入力>([&codesHidden](B020_新規入力& d) {
    auto* log = dynamic_cast<B010_作業日誌*>(d.parentWidget());
    ASSERT_NE(log, nullptr);
    Grid& g = *log->SpWork();
    codesHidden = true;
    for (int c = 7; c <= 13; ++c) {
      g.SetCol(c);
      codesHidden = codesHidden && g.ColHidden();
    }
  });
  screen = std::make_unique<B010_作業日誌>();
  screen->show();
  EXPECT_TRUE(AppSql::UpdKanriLastDate(kDay));
  EXPECT_FALSE(screen->Load(Tou{}, "本町ビル新築工事"));
  EXPECT_TRUE(codesHidden);
}

TEST_F(WorkLogKeys, EveryDialogHasItsDefaultButtonAndNoMinMax) {
  PutRow2();
  const std::string& trade = name2;
  B020_新規入力 newEntry(nullptr, 0);
  B040_任意日編集 anyDay(nullptr, 0);
  B045_移動 move(nullptr, 0, kDay);
  B050_日報入力 daily(nullptr, 0, 0, kDay, kou2, syoku2, trade, "");
  ASSERT_TRUE(daily.Load());
  B060_人工内訳 breakdown(nullptr, 0, syoku2, trade, 2, {});
  B070_職種歩掛 productivity(nullptr, 0, kou2, syoku2, trade);
  B080_主な作業 works(nullptr, 0, kDay);
  B090_搬出入累計 deliveries(nullptr, 0, syoku2, trade, kDay);
  struct Case {
    QDialog* dialog;
    const char* defaultButton;
  };
  const Case cases[] = {{&newEntry, "cmdOK"},     {&anyDay, "cmdOK"},
                        {&move, "cmdOK"},         {&daily, "cmdOK"},
                        {&breakdown, "cmdClose"}, {&productivity, "cmdSearch"},
                        {&works, "cmdOK"},        {&deliveries, "cmdClose"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->windowTitle().toStdString());
    auto* button = c.dialog->findChild<QPushButton*>(c.defaultButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
    EXPECT_FALSE(c.dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(c.dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
  }
  // The first empty field has the focus: the any-day edit's day box, the
  // new entry's weather.
  EXPECT_EQ(anyDay.focusWidget(), anyDay.findChild<QWidget*>("imDay"));
  EXPECT_EQ(newEntry.focusWidget(), newEntry.findChild<QWidget*>("cmbTenki"));
}

TEST_F(WorkLogKeys, DailyInputKeepsOneWidthWhateverTheTradeName) {
  PutRow2();
  B050_日報入力 shortName(nullptr, 0, 0, kDay, kou2, syoku2, "鳶", "");
  B050_日報入力 longName(nullptr, 0, 0, kDay, kou2, syoku2,
                         "設備工事（給排水衛生・空調ダクト・自動制御）", "");
  ASSERT_TRUE(shortName.Load());
  ASSERT_TRUE(longName.Load());
  shortName.show();
  longName.show();
  RunEvents();
  EXPECT_EQ(shortName.width(), longName.width());
  // A line label cut short keeps its number and shows the whole as a tip.
  auto* line = longName.findChild<QLabel*>("lblLine0");
  EXPECT_TRUE(line->text().endsWith(QStringLiteral("１")));
  EXPECT_EQ(line->toolTip(), QStringLiteral("設備工事（給排水衛生・空調ダクト・自動制御）１"));
}

}  // namespace
}  // namespace korva::test
