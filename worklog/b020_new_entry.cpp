/*
 * Asks for the day of a new work log, with the day's weather and temperatures. The constructor
 * proposes tomorrow in the three date boxes and the calendar, and marks the calendar's days for
 * the building section. It wires the boxes so that a change in any one (BoxChanged) is copied to
 * the other two, the weekday label and the calendar. OK runs DataCheck, which validates and only
 * then sets the outputs. Display copies those outputs to the caller after an accepted dialog.
 */
#include "worklog/b020_new_entry.h"

#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/month_calendar.h"
#include "app/widgets/number_box.h"
#include "common/services.h"
#include "ui_b020_new_entry.h"
#include "worklog/day_boxes.h"
#include "worklog/worklog_common.h"

namespace korva {

using widgets::DateBox;

namespace {

// The weather texts the combo offers, in this order.
constexpr const char* kTenki[] = {"晴",    "雨",    "曇",    "晴/雨", "晴/曇", "雨/晴",
                                  "雨/曇", "曇/晴", "曇/雨", "晴/雪", "雪"};

// An empty temperature box counts as 0; the value is truncated to int, and the boxes' range of -99
// to 99 keeps it small.
int KionOf(const widgets::NumberBox& box) {
  return static_cast<int>(box.Value().value_or(0));
}

}  // namespace

B020_新規入力::B020_新規入力(QWidget* parent, int 棟区分)
    : QDialog(parent), ui_(std::make_unique<Ui::B020_新規入力>()) {
  ui_->setupUi(this);
  worklog::FormatBoxes(*ui_->imYear, *ui_->imMonth, *ui_->imDay);
  for (auto* box : {ui_->imMaxKion, ui_->imMinKion}) {
    box->SetFormat(QStringLiteral("#0"));
    box->SetRange(-99, 99);
  }
  for (const char* t : kTenki)
    ui_->cmbTenki->addItem(QString::fromUtf8(t));
  // No weather is chosen until the user picks one, so an untouched combo gives an empty 天候 in
  // DataCheck.
  ui_->cmbTenki->setCurrentIndex(-1);
  const QDate tomorrow = QDate::currentDate().addDays(1);
  (void)worklog::MarkDays(*ui_->Calendar1, 棟区分);
  ui_->Calendar1->SetValue(tomorrow);
  for (DateBox* box : {ui_->imYear, ui_->imMonth, ui_->imDay}) {
    box->SetDate(tomorrow);
    // Each box passes itself, so BoxChanged can skip writing back into the box that changed.
    QObject::connect(box, &DateBox::Changed, this, [this, box] { BoxChanged(box); });
  }
  ui_->lblWeek->setText(worklog::WeekdayLabel(tomorrow));
  QObject::connect(ui_->Calendar1, &widgets::MonthCalendar::DayPicked, this,
                   [this](const QDate& day) { ui_->imDay->SetDate(day); });
  QObject::connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
    if (DataCheck() == -1) accept();
  });
  QObject::connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Tomorrow is proposed; the weather is the first thing to fill.
  widgets::SetDialogHabits(
      *this, ui_->cmdOK, ui_->cmdCancel,
      {ui_->imYear, ui_->imMonth, ui_->imDay, ui_->cmbTenki, ui_->imMaxKion, ui_->imMinKion});
}

B020_新規入力::~B020_新規入力() = default;

int B020_新規入力::Display(QWidget* parent, int 棟区分, std::string& day, std::string& 天候,
                           int& 最高気温, int& 最低気温) {
  B020_新規入力 dialog(parent, 棟区分);
  // Cancel returns 0 and leaves every output untouched.
  if (dialog.exec() != QDialog::Accepted) return 0;
  day = dialog.day_;
  天候 = dialog.tenki_;
  最高気温 = dialog.hi_;
  最低気温 = dialog.lo_;
  return -1;
}

void B020_新規入力::BoxChanged(DateBox* from) {
  // syncing_ stops the boxes set below from starting another round of copies.
  if (syncing_) return;
  syncing_ = true;
  // An unreadable date becomes an invalid QDate: the other boxes get it, and the calendar keeps
  // its day.
  const QDate day = from->Date().value_or(QDate());
  for (DateBox* box : {ui_->imYear, ui_->imMonth, ui_->imDay})
    if (box != from) box->SetDate(day);
  ui_->lblWeek->setText(worklog::WeekdayLabel(day));
  if (day.isValid()) ui_->Calendar1->SetValue(day);
  syncing_ = false;
}

int B020_新規入力::DataCheck() {
  if (!worklog::CheckYearMonth(*ui_->imYear, *ui_->imMonth)) return 0;
  if (ui_->imDay->IsNull()) {
    ShowMsg(worklog::kDayInvalid, MsgIcon::Error);
    return 0;
  }
  // Empty temperatures are written back as 0, so the boxes show the values that are returned.
  for (auto* box : {ui_->imMaxKion, ui_->imMinKion})
    if (box->IsNull()) (void)box->SetValue(0);
  const QDate day = *ui_->imYear->Date();
  ui_->lblWeek->setText(worklog::WeekdayLabel(day));
  // In Qt, dayOfWeek() 7 is Sunday; a Sunday needs an explicit Yes, with No as the default answer.
  if (day.dayOfWeek() == 7 &&
      Svc().MsgBox("入力した日は日曜日です．作業日誌を入力しますか？", MsgIcon::Question,
                   MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return 0;
  // The outputs are set only after every check has passed; each failed check above returns 0 and
  // keeps the dialog open.
  day_ = worklog::DayText(*ui_->imDay->Date());
  tenki_ = ui_->cmbTenki->currentIndex() < 0 ? std::string()
                                             : ui_->cmbTenki->currentText().toStdString();
  hi_ = KionOf(*ui_->imMaxKion);
  lo_ = KionOf(*ui_->imMinKion);
  return -1;
}

}  // namespace korva
