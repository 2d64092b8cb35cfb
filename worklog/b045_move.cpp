#include "worklog/b045_move.h"

#include "app/widgets/date_box.h"
#include "app/widgets/dialog_habits.h"
#include "common/services.h"
#include "data/app_sql_worklog.h"
#include "data/app_state.h"
#include "data/day_lock.h"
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
  // The destination is read again inside the move; when another PC has
  // given it rows since the question, the question comes again.
  for (int round = 0; round < 3; ++round) {
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, tou_, *to, 0, 0, false)) {
      worklog::TableError("作業日誌", worklog::kReadFailed);
      return 0;
    }
    const bool overwrite = !rs.Eof();
    rs.Close();
    if (overwrite &&
        Svc().MsgBox("指定の日にはすでに入力データがあります。\r\n上書きしますか？", MsgIcon::Error,
                     MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
      closed_ = true;
      return 0;
    }
    switch (Move(*to, overwrite)) {
      case Moved::Done:
        day_ = *to;
        return -1;
      case Moved::Failed:
        return 0;
      case Moved::DestinationFilled:
        break;
    }
  }
  return 0;
}

B045_移動::Moved B045_移動::Move(const std::string& to, bool overwrite) {
  std::string refusal;
  {
    // One transaction holding both days alone: nobody shows them while
    // their rows change, and the move happens whole or not at all.
    daylock::DayTransaction work(DataDb);
    std::vector<std::string> holders;
    if (!work.Begin()) {
      worklog::TableError("作業日誌", worklog::kUpdateFailed);
      return Moved::Failed;
    }
    daylock::Claim claim = work.ClaimDay(tou_, source_, holders);
    if (claim == daylock::Claim::Refused)
      refusal = daylock::OtherPcs(holders) + worklog::kDayShownNoMove;
    if (claim == daylock::Claim::Granted) {
      claim = work.ClaimDay(tou_, to, holders);
      if (claim == daylock::Claim::Refused)
        refusal = daylock::OtherPcs(holders) + worklog::kDestShownNoMove;
    }
    engine::Recordset rs;
    if (claim == daylock::Claim::Granted) {
      if (!AppSql::SelNisshi(rs, tou_, to, 0, 0, false)) claim = daylock::Claim::Failed;
    }
    if (claim == daylock::Claim::Granted) {
      const bool filled = !rs.Eof();
      rs.Close();
      if (filled && !overwrite) return Moved::DestinationFilled;
      // Rows the destination lost meanwhile need no overwrite: the fixed
      // staff are then copied as onto any empty day.
      if (MoveRows(to, filled) && work.Commit()) return Moved::Done;
      claim = daylock::Claim::Failed;
    }
    if (claim == daylock::Claim::Failed) {
      work.Rollback();
      worklog::TableError("作業日誌", worklog::kUpdateFailed);
      return Moved::Failed;
    }
  }
  ShowMsg(refusal, MsgIcon::Warning);
  return Moved::Failed;
}

bool B045_移動::MoveRows(const std::string& to, bool overwrite) {
  if (!AppSql::UpdNisshiMove(tou_, source_, to, overwrite)) return false;
  if (overwrite) return true;
  // The fixed staff stay on the source day and start the destination too; a
  // failing copy leaves that trade on the source day only.
  for (const auto& [kou, syoku] : AppSql::kKoteiSyokushu)
    (void)AppSql::InsNisshiCopy(tou_, source_, to, kou, syoku);
  return true;
}

}  // namespace korva
