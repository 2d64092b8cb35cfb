// Renders a filled grid in the work log's layout and the date boxes of the
// day dialogs. With KORVA_SHOT_DIR set the pictures are written there to be
// looked at.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>

#include "app/grid/grid.h"
#include "app/widgets/date_box.h"
#include "app/widgets/month_calendar.h"
#include "app/widgets/number_box.h"
#include "support/shots.h"

namespace korva {
namespace {

// Only names the picture; whether and where it is written is left to test::KeepShot.
void Keep(QWidget& widget, const char* name) {
  test::KeepShot(widget, name);
}

TEST(Screenshots, WorkLogGrid) {
  using grid::CellType;
  // Row 0 and column 0 are headers: the loop below writes column titles with SetText(c, 0, …), and
  // data starts at row 1.
  Grid sp(nullptr, 13, 66);
  sp.resize(1300, 520);
  // Drawing stays off while the sheet is filled and is turned back on before the active cell is
  // set and the picture kept.
  sp.SetReDraw(false);
  const struct {
    const char* head;
    // This is the unit SetColWidth takes, not pixels.
    double width;
  } cols[] = {{"　", 3},          {"職　種", 16},         {"本日", 5.62},  {"累計", 8.33},
              {"業　者　名", 15}, {"作　業　内　容", 49}, {"工種CD", 8.5}, {"職種CD", 8.5},
              {"特殊", 8.5},      {"大型", 8.5},          {"中型", 8.5},   {"小型", 8.5},
              {"メ　モ", 15.75}};
  for (int c = 1; c <= 13; ++c) {
    sp.SetText(c, 0, cols[c - 1].head);
    sp.SetColWidth(c, cols[c - 1].width);
  }
  sp.SetRowHeaderWidth(4.25);
  // A -1 row and a -1 column address the whole sheet, so every cell is locked first. Columns 3 and
  // 4 then get a one-place decimal type.
  sp.SetRow(-1);
  sp.SetCol(-1);
  sp.SetLock(true);
  sp.SetCol(3);
  sp.SetCellType(CellType::MakeDecimal(1, -999999.9, 999999.9));
  sp.SetCol(4);
  sp.SetCellType(CellType::MakeDecimal(1, -999999.9, 999999.9));
  // Columns 7 and 8 are hidden, so their titles and widths do not show.
  sp.SetCol(7);
  sp.SetColHidden(true);
  sp.SetCol(8);
  sp.SetColHidden(true);
  const char* trades[] = {"（空白）", "型枠大工", "鉄筋工", "土工", "鳶工", "電気設備"};
  const char* firms[] = {"", "山田建設", "佐藤鉄筋", "鈴木土木", "高橋鳶", "田中電設"};
  // r % 6 picks the trade and the firm. Rows 6 and 12 get the "（空白）" trade and nothing else. Row r
  // holds r*1.5 and r*37.5; for r = 2 that is "3" and "75", which the decimal type keeps to one
  // place.
  for (int r = 1; r <= 12; ++r) {
    sp.SetText(2, r, trades[r % 6]);
    if (r % 6 == 0) continue;
    sp.SetText(3, r, QString::number(r * 1.5));
    sp.SetText(4, r, QString::number(r * 37.5));
    sp.SetText(5, r, firms[r % 6]);
    sp.SetText(6, r, "3F東側スラブ型枠組立 4F柱配筋");
  }
  // A text far below the visible rows.
  sp.SetText(2, 65, "完了工事");
  sp.SetReDraw(true);
  sp.SetActiveCell(3, 1);
  Keep(sp, "grid_worklog.png");
}

// The two days straddle an era change, so the year boxes show 平成31 and 令和01.
TEST(Screenshots, DateBoxesAndCalendar) {
  QWidget dialog;
  auto* layout = new QGridLayout(&dialog);
  const QDate days[] = {QDate(2019, 4, 30), QDate(2019, 5, 1)};
  for (int i = 0; i < 2; ++i) {
    auto* year = new widgets::DateBox(&dialog, QStringLiteral("ee"));
    auto* month = new widgets::DateBox(&dialog, QStringLiteral("mm"));
    auto* day = new widgets::DateBox(&dialog, QStringLiteral("dd"));
    // Every box is given the whole date; its format string ("ee", "mm", "dd") decides which part
    // it shows.
    for (widgets::DateBox* box : {year, month, day})
      box->SetDate(days[i]);
    layout->addWidget(year, i, 0);
    layout->addWidget(new QLabel(QStringLiteral("年")), i, 1);
    layout->addWidget(month, i, 2);
    layout->addWidget(new QLabel(QStringLiteral("月")), i, 3);
    layout->addWidget(day, i, 4);
    layout->addWidget(new QLabel(QStringLiteral("日")), i, 5);
  }
  auto* ninku = new widgets::NumberBox(&dialog);
  ninku->SetFormat(QStringLiteral("##0.0"));
  ninku->SetRange(0, 999.9);
  (void)ninku->SetValue(2.5);
  layout->addWidget(ninku, 2, 0);
  auto* calendar = new widgets::MonthCalendar(&dialog);
  calendar->AddDayStyle(QStringLiteral("NH"), QStringLiteral("入力済の日"));
  // May 2019 is shown so that the marked days 1, 2, 7, 8 and 9 all fall on the visible page.
  calendar->setCurrentPage(2019, 5);
  for (int d : {1, 2, 7, 8, 9})
    (void)calendar->SetDayStyle(QDate(2019, 5, d), QStringLiteral("NH"));
  // The calendar spans all six columns of the date rows above it.
  layout->addWidget(calendar, 3, 0, 1, 6);
  dialog.resize(420, 360);
  Keep(dialog, "date_boxes.png");
}

}  // namespace
}  // namespace korva
