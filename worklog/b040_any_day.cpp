/*
 * Lets the user pick a day of the building section that already has work log rows, so it can be
 * shown. DayBoxes keeps the year, month and day boxes, the weekday label and the calendar in step,
 * and checks them. DataCheck accepts the day only when a read of its rows finds at least one.
 * Display hands that day to the caller.
 */
#include "worklog/b040_any_day.h"

#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "ui_b040_any_day.h"
#include "worklog/day_boxes.h"

namespace korva {

B040_任意日編集::B040_任意日編集(QWidget* parent, int 棟区分)
    : QDialog(parent), ui_(std::make_unique<Ui::B040_任意日編集>()), tou_(棟区分) {
  ui_->setupUi(this);
  boxes_ = new worklog::DayBoxes(ui_->imYear, ui_->imMonth, ui_->imDay, ui_->lblWeek,
                                 ui_->Calendar1, 棟区分);
  QObject::connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
    if (DataCheck() == -1) accept();
  });
  QObject::connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel,
                           {ui_->imYear, ui_->imMonth, ui_->imDay});
}

B040_任意日編集::~B040_任意日編集() = default;

int B040_任意日編集::Display(QWidget* parent, int 棟区分, std::string& day) {
  B040_任意日編集 dialog(parent, 棟区分);
  if (dialog.exec() != QDialog::Accepted) return 0;
  day = dialog.day_;
  return -1;
}

int B040_任意日編集::DataCheck() {
  const auto day = boxes_->Check();
  if (!day) return 0;
  engine::Recordset rs;
  // A failed read and a day without rows give the same message; both keep the dialog open.
  if (!AppSql::SelNisshi(rs, tou_, *day, 0, 0, false) || rs.Eof()) {
    ShowMsg("入力した日付は作業日誌に存在しません．", MsgIcon::Error);
    return 0;
  }
  day_ = *day;
  return -1;
}

}  // namespace korva
