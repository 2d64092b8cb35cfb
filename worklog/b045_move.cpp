#include "worklog/b045_move.h"

#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "common/services.h"
#include "data/app_sql_worklog.h"
#include "ui_b045_move.h"
#include "worklog/day_boxes.h"
#include "worklog/worklog_common.h"

namespace korva {

B045_移動::B045_移動(QWidget* parent, int 棟区分, const std::string& source)
    : QDialog(parent), ui_(std::make_unique<Ui::B045_移動>()), tou_(棟区分), source_(source) {
  ui_->setupUi(this);
  ui_->lblMessage->setText(QString::fromStdString(
      source + "の日報データを移動します。\r\n（ガードマン・女子事務員・社員は残ります）"));
  boxes_ = new worklog::DayBoxes(ui_->imYear, ui_->imMonth, ui_->imDay, ui_->lblWeek,
                                 ui_->Calendar1, 棟区分);
  QObject::connect(ui_->cmdOK, &QPushButton::clicked, this, [this] {
    if (DataCheck() == -1) {
      accept();
    } else if (closed_) {
      reject();
    }
  });
  QObject::connect(ui_->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel,
                           {ui_->imYear, ui_->imMonth, ui_->imDay});
}

B045_移動::~B045_移動() = default;

int B045_移動::Display(QWidget* parent, int 棟区分, std::string& day) {
  B045_移動 dialog(parent, 棟区分, day);
  if (dialog.exec() != QDialog::Accepted) return 0;
  day = dialog.day_;
  return -1;
}

int B045_移動::DataCheck() {
  const auto to = boxes_->Check();
  if (!to) return 0;
  if (*to == source_) {
    // Overwriting the day with itself would delete its own rows.
    ShowMsg("移動元と同じ日付は移動先に指定できません．", MsgIcon::Error);
    return 0;
  }
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, tou_, *to, 0, 0, false)) {
    worklog::TableError("作業日誌", worklog::kReadFailed);
    return 0;
  }
  const bool overwrite = !rs.Eof();
  if (overwrite &&
      Svc().MsgBox("指定の日にはすでに入力データがあります。\r\n上書きしますか？", MsgIcon::Error,
                   MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
    closed_ = true;
    return 0;
  }
  if (!Move(*to, overwrite)) return 0;
  day_ = *to;
  return -1;
}

bool B045_移動::Move(const std::string& to, bool overwrite) {
  if (!AppSql::UpdNisshiMove(tou_, source_, to, overwrite)) {
    worklog::TableError("作業日誌", worklog::kUpdateFailed);
    return false;
  }
  if (overwrite) return true;
  // The fixed staff stay on the source day and start the destination too; a
  // failing copy leaves that trade on the source day only.
  for (const auto& [kou, syoku] : AppSql::kKoteiSyokushu)
    (void)AppSql::InsNisshiCopy(tou_, source_, to, kou, syoku);
  return true;
}

}  // namespace korva
