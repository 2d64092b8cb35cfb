// B010_作業日誌: the commands of the work log screen (toolbar, menus, grid
// events), the day changes and closing.
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>

#include "app/a010_main_menu.h"
#include "app/grid/grid.h"
#include "app/widgets/tool_bar.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_sql_worklog.h"
#include "data/app_state.h"
#include "data/day_lock.h"
#include "worklog/b010_worklog_refresh.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"
#include "worklog/worklog_common.h"
#include "worklog/worklog_links.h"
#include "worklog/worklog_state.h"

namespace korva {

using engine::Currency;
using worklog::kClearFailed;
using worklog::kInsertFailed;
using worklog::kReadFailed;
using worklog::kUpdateFailed;
using worklog::TableError;

namespace {

// The number of a man-day cell or total ("1,234.5"; empty counts 0).
Currency NumberOf(const QString& text) {
  // Commas are removed and the text is trimmed before parsing, so "1,234.5" parses as 1234.5;
  // empty or unparseable text gives a zero Currency.
  QString plain = text;
  plain.remove(QLatin1Char(','));
  return Currency::Parse(plain.trimmed().toStdString()).value_or(Currency());
}

// Trade 11/65 is the row that carries the day's weather and temperatures.
bool IsTenki(int kou, int syoku) {
  return kou == 11 && syoku == 65;
}

// True for the fixed staff listed in AppSql::kKoteiSyokushu; their man-days never make a day worth
// keeping.
bool IsKotei(int kou, int syoku) {
  for (const auto& [k, s] : AppSql::kKoteiSyokushu)
    if (k == kou && s == syoku) return true;
  return false;
}

// Copies a 連続入力 record into a row for the given building and day, with entry slots 1 to 4 going to
// 入力[0] to 入力[3], each marked shown.
AppSql::NisshiRow FromRenzoku(const engine::Recordset& rs, int 棟区分, const std::string& day) {
  AppSql::NisshiRow r;
  r.棟区分 = 棟区分;
  r.日付 = day;
  r.工種CD = static_cast<int>(rs.Long("工種CD"));
  r.職種CD = static_cast<int>(rs.Long("職種CD"));
  r.業者名 = rs.Text("業者名");
  r.人工合計 = rs.Cur("人工合計");
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    auto& e = r.入力[n - 1];
    e.人工 = rs.Cur("人工" + k);
    e.常傭 = static_cast<int>(rs.Long("常傭" + k));
    e.補足 = rs.Text("補足" + k);
    e.内容CD = static_cast<int>(rs.Long("内容CD" + k));
    e.内容 = rs.Text("内容" + k);
    e.表示 = 1;
  }
  return r;
}

}  // namespace

// ---- Toolbar and simple commands ----

void B010_作業日誌::OnToolbar(int button) {
  // Buttons 9 and 10 work as a pair: after either is clicked, only the clicked one is pressed, and
  // ChangeMode gets true for button 10.
  switch (button) {
    case 1:
      close();
      break;
    case 2:
      PrintNisshi();
      break;
    case 4:
      MainWorks();
      break;
    case 5:
      NewDay();
      break;
    case 6:
      AnyDay();
      break;
    case 7:
      MoveDay();
      break;
    case 9:
    case 10:
      ChangeMode(button == 10);
      tb_->SetPressed(9, button == 9);
      tb_->SetPressed(10, button == 10);
      tb_->update();
      break;
    case 12:
      Productivity();
      break;
    case 14:
      (void)worklog::ShowChart(this, tou_.棟区分, day_);
      break;
    case 15:
      History(0);
      break;
    default:
      break;
  }
}

void B010_作業日誌::MainWorks() {
  (void)worklog::ShowMainWorks(this, tou_.棟区分, day_);
  // The dialog keeps the day's weather and temperatures on the
  // day-information row: take them up again, so that the next memo or
  // temperature saved from the grid writes them back unchanged.
  std::string tenki;
  int hi = 0, lo = 0;
  // When the read fails, the held weather and the grid keep their old values.
  if (!AppSql::SelTenki(std::to_string(tou_.棟区分), day_, tenki, hi, lo)) {
    TableError("作業日誌", kReadFailed);
    return;
  }
  tenki_ = tenki;
  kionHi_ = hi;
  kionLo_ = lo;
  // Columns 9 and 10 of the temperature row show the high and the low.
  sp_->SetText(9, kRowKion, std::to_string(kionHi_));
  sp_->SetText(10, kRowKion, std::to_string(kionLo_));
  (void)ReadSeenRow(11, 65);
}

void B010_作業日誌::PrintNisshi() {
  (void)worklog::PrintWorkLog(this, tou_.棟区分, tou_.棟名);
}

void B010_作業日誌::Productivity() {
  // The active row supplies the trade: column 7 is the work type code, column 8 the trade code and
  // column 2 the name.
  const int row = sp_->ActiveRow();
  (void)worklog::ShowProductivity(this, tou_.棟区分, sp_->GetText(7, row).toInt(),
                                  sp_->GetText(8, row).toInt(), sp_->GetText(2, row).toStdString());
}

// ---- Grid events ----

void B010_作業日誌::DailyInput(int row) {
  const QString name = sp_->GetText(2, row);
  // The （空白） row and rows without a trade code open nothing.
  if (name == QStringLiteral("（空白）") || sp_->GetText(8, row).isEmpty()) return;
  bool changed = false;
  // Only a return of -1 redraws the day and takes up the dialog's changed flag; any other return
  // leaves the screen as it was.
  if (worklog::ShowDailyInput(this, 0, tou_.棟区分, day_, sp_->GetText(7, row).toInt(),
                              sp_->GetText(8, row).toInt(), name.toStdString(), "", changed) != -1)
    return;
  Hourglass busy;
  (void)DispNisshi(day_);
  dayChanged_ = changed;
}

void B010_作業日誌::Breakdown(int row) {
  if (sp_->GetText(8, row).isEmpty()) return;
  (void)worklog::ShowBreakdown(this, tou_.棟区分, sp_->GetText(8, row).toInt(),
                               sp_->GetText(2, row).toStdString(), row, joken_);
}

void B010_作業日誌::Deliveries(int row) {
  if (sp_->GetText(8, row).isEmpty()) return;
  (void)worklog::ShowCumulativeDeliveries(this, tou_.棟区分, sp_->GetText(8, row).toInt(),
                                          sp_->GetText(2, row).toStdString(), day_);
}

void B010_作業日誌::RightClick(int col, int row) {
  // Clicks on header rows are ignored.
  if (row < 1) return;
  // The popup acts on the selection: a click outside it selects the cell
  // clicked first.
  if (col >= 1 && (row < sp_->SelBlockRow() || row > sp_->SelBlockRow2() ||
                   col < sp_->SelBlockCol() || col > sp_->SelBlockCol2()))
    sp_->SetActiveCell(col, row);
  // Columns 9 to 12 open the cumulative deliveries, and columns 2 and 3 open the popup menu on
  // every row except the completion row.
  if (col >= 9 && col <= 12) Deliveries(row);
  if ((col == 2 || col == 3) && row != kRowKanryou) Popup()->popup(QCursor::pos());
}

void B010_作業日誌::History(int row) {
  // History(0), from the toolbar, passes no trade (codes 0, empty name), so the dialog is not tied
  // to one row.
  const int syoku = row > 0 ? sp_->GetText(8, row).toInt() : 0;
  const int kou = syoku != 0 ? sp_->GetText(7, row).toInt() : 0;
  const std::string name = syoku != 0 ? sp_->GetText(2, row).toStdString() : "";
  if (worklog::ShowHistory(this, tou_.棟区分, day_, kou, syoku, name) != -1) return;
  // A value was written back: the day as it is stored now.
  Hourglass busy;
  (void)AppSql::SelTenki(std::to_string(tou_.棟区分), day_, tenki_, kionHi_, kionLo_);
  (void)DispNisshi(day_);
}

// ---- Empty days ----

int B010_作業日誌::CheckNinku() const {
  // Every trade of the format counts but the fixed staff, who do not make a
  // day worth keeping, wherever the format places them.
  Currency sum;
  // Only rows 1 to 64 and the day column 3 are summed.
  for (int r = 1; r <= 64; ++r)
    if (!IsKotei(sp_->GetText(7, r).toInt(), sp_->GetText(8, r).toInt()))
      sum += NumberOf(sp_->GetValue(3, r));
  // -1 means only fixed staff have man-days, 0 means the day has other work.
  return sum == Currency() ? -1 : 0;
}

void B010_作業日誌::DeleteNisshi(int 棟区分, const std::string& day) {
  SetActiveCell(kRowKanryou, 3);
  const std::string question = DayLabel(day) +
                               "のレコードを保存しますか？\r\n"
                               "(ｶﾞｰﾄﾞﾏﾝ、女子事務員、社員以外の入力がありません）)";
  // Yes keeps the day; No, the default, goes on to delete it.
  if (Svc().MsgBox(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes)
    return;
  if (!DeleteEmptyDay(棟区分, day)) return;
  // After a deletion the last date in 管理情報 is set to LastRecordDay.
  if (!AppSql::UpdKanriLastDate(LastRecordDay)) TableError("管理情報", kUpdateFailed);
}

bool B010_作業日誌::DeleteEmptyDay(int 棟区分, const std::string& day) {
  // A failing deletion is not reported; a refusal and found work are.
  std::string refusal;
  {
    // The block closes before the warning appears, so the message box is shown outside the
    // transaction's scope.
    daylock::DayTransaction work(DataDb);
    std::vector<std::string> holders;
    if (!work.Begin()) return false;
    // Failed returns quietly; Refused names the PCs holding the day; Granted deletes the day only
    // when it has no listed work, and true comes back only when both the deletion and the commit
    // succeed.
    switch (work.ClaimDay(棟区分, day, holders)) {
      case daylock::Claim::Failed:
        return false;
      case daylock::Claim::Refused:
        refusal = daylock::OtherPcs(holders) + worklog::kDayShownNoDelete;
        break;
      case daylock::Claim::Granted:
        if (DayHasWork(棟区分, day))
          refusal = worklog::kDayHasWorkNoDelete;
        else if (AppSql::DelNisshi(棟区分, day) && work.Commit())
          return true;
        else
          return false;
        break;
    }
  }
  ShowMsg(refusal, MsgIcon::Warning);
  return false;
}

bool B010_作業日誌::DayHasWork(int 棟区分, const std::string& day) const {
  engine::Recordset rs;
  // A failed read counts as work, so the day is kept.
  if (!AppSql::SelNisshi(rs, 棟区分, day, 0, 0, false)) return true;  // unknown: keep it
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::pair<int, int> trade{static_cast<int>(rs.Long("工種CD")),
                                    static_cast<int>(rs.Long("職種CD"))};
    // Fixed staff and rows with zero total are skipped; any other trade counts as work only if it
    // appears in joken_.
    if (IsKotei(trade.first, trade.second) || rs.Cur("人工合計") == Currency()) continue;
    for (const auto& listed : joken_)
      if (listed == trade) return true;
  }
  return false;
}

// ---- Changing the shown day ----

void B010_作業日誌::LeaveDay() {
  // Before another day is shown, changed main works are taken up again and an empty day is offered
  // for deletion.
  if (dayChanged_) MainWorks();
  if (CheckNinku() == -1) DeleteNisshi(tou_.棟区分, day_);
}

void B010_作業日誌::NewDay() {
  LeaveDay();
  (void)NewNisshi();
  // The flag is cleared even when the new-day dialog is cancelled.
  dayChanged_ = false;
}

// Returns -1 once the new day is made and shown, and 0 when it is cancelled, refused or failed.
int B010_作業日誌::NewNisshi() {
  std::string day, tenki;
  int hi = 0, lo = 0;
  if (B020_新規入力::Display(this, tou_.棟区分, day, tenki, hi, lo) != -1) return 0;
  Hourglass busy;
  // The day is made in one transaction holding it alone: two PCs making the
  // same day make it once, and a failure leaves no half-made day.
  std::string refusal;
  MsgIcon icon = MsgIcon::None;
  const char* table = "作業日誌";
  // ending stays at kReadFailed until the claim, the wait and the read all succeed; after that, a
  // non-empty refusal stops the making.
  const char* ending = kReadFailed;
  bool kanriFailed = false;
  bool made = false;
  {
    daylock::DayTransaction work(DataDb);
    std::vector<std::string> holders;
    daylock::Claim claim = daylock::Claim::Failed;
    engine::Recordset rs;
    // Refused: another PC shows the day or is making it; once that PC is
    // done, the day's rows tell which.
    if (work.Begin() &&
        (claim = work.ClaimDay(tou_.棟区分, day, holders)) != daylock::Claim::Failed &&
        (claim == daylock::Claim::Granted || work.WaitDay(tou_.棟区分, day)) &&
        AppSql::SelNisshi(rs, tou_.棟区分, day, 0, 0, false)) {
      ending = nullptr;
      // Existing rows mean the day was made already. No rows after a refusal means another PC
      // shows the day without having made it.
      if (!rs.Eof()) {
        refusal = "指定した日付のデータはすでに登録済みです。\r\n任意日編集で指定してください。";
      } else if (claim == daylock::Claim::Refused) {
        refusal = daylock::OtherPcs(holders) + worklog::kDayShownNoCreate;
        icon = MsgIcon::Warning;
      }
    }
    rs.Close();
    if (ending == nullptr && refusal.empty()) {
      // A failed update of the last date does not stop the making; it is reported after the block.
      kanriFailed = !AppSql::UpdKanriLastDate(day);
      engine::Recordset renzoku;
      if (!AppSql::SelRenzoku(renzoku, tou_.棟区分, 0, 0)) {
        table = "連続入力";
        ending = kReadFailed;
      }
      // Each 連続入力 record becomes a row of the new day, and the weather row takes the weather and
      // temperatures from the dialog. The first failed insert stops the loop.
      for (; ending == nullptr && !renzoku.Eof(); renzoku.MoveNext()) {
        AppSql::NisshiRow row = FromRenzoku(renzoku, tou_.棟区分, day);
        if (IsTenki(row.工種CD, row.職種CD)) {
          row.天候 = tenki;
          row.最高気温 = hi;
          row.最低気温 = lo;
        }
        if (!AppSql::InsNisshi(row)) ending = kInsertFailed;
      }
      renzoku.Close();
      // The new day is held before the others can see it.
      if (ending == nullptr) {
        (void)shownDay_.Show(tou_.棟区分, day);
        // If the commit fails, the shown-day hold goes back to the day still on screen.
        made = work.Commit();
        if (!made) {
          ending = kInsertFailed;
          (void)shownDay_.Show(tou_.棟区分, day_);
        }
      }
    }
  }
  // The 管理情報 error comes first, then either the refusal or the failure.
  if (kanriFailed) TableError("管理情報", kUpdateFailed);
  if (!refusal.empty()) {
    (void)Svc().MsgBox(refusal, icon);
    return 0;
  }
  if (!made) {
    TableError(table, ending);
    return 0;
  }
  // The screen's day and weather change only after a successful commit.
  day_ = day;
  tenki_ = tenki;
  kionHi_ = hi;
  kionLo_ = lo;
  (void)DispNisshi(day_);
  return -1;
}

void B010_作業日誌::AnyDay() {
  LeaveDay();
  std::string day;
  // The dialog fills `day`, and -1 means a day was chosen.
  if (B040_任意日編集::Display(this, tou_.棟区分, day) != -1) return;
  TakeUpDay(day);
}

void B010_作業日誌::MoveDay() {
  LeaveDay();
  // The move dialog starts from the shown day.
  std::string day = day_;
  if (B045_移動::Display(this, tou_.棟区分, day) != -1) return;
  TakeUpDay(day);
}

void B010_作業日誌::TakeUpDay(const std::string& day) {
  // The last date is recorded and the weather read, ignoring a failed read, before the grid is
  // redrawn. day_ changes only after DispNisshi has drawn the new day.
  if (!AppSql::UpdKanriLastDate(day)) TableError("管理情報", kUpdateFailed);
  (void)AppSql::SelTenki(std::to_string(tou_.棟区分), day, tenki_, kionHi_, kionLo_);
  {
    Hourglass busy;
    (void)DispNisshi(day);
  }
  day_ = day;
  dayChanged_ = false;
}

// ---- Trade erasure ----

void B010_作業日誌::EraseTrades() {
  if (Svc().MsgBox("選択した職種の入力内容を消去します。よろしいですか？", MsgIcon::Question,
                   MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return;
  // Each selected trade is deleted for the shown day and its day value is taken off its cumulative
  // cell and the totals. For example, a cumulative 12.5 less a day of 2.0 shows 10.5, and a result
  // of zero shows empty.
  for (int row = sp_->SelBlockRow(); row <= sp_->SelBlockRow2(); ++row) {
    const int kou = sp_->GetText(7, row).toInt();
    const int syoku = sp_->GetText(8, row).toInt();
    if (syoku == 0) continue;  // an empty row or 完了工事: no trade to erase
    const Currency dayValue = NumberOf(sp_->GetValue(3, row));
    const QString cumText = sp_->GetValue(4, row);
    // A failed deletion stops the loop, and the rows already erased stay erased.
    if (!AppSql::DelNisshiSyokushu(tou_.棟区分, day_, kou, syoku)) {
      TableError("作業日誌", kClearFailed);
      return;
    }
    // The weather row is never forgotten as seen.
    if (!IsTenki(kou, syoku)) ForgetSeen(kou, syoku);
    sp_->SetText(3, row, "");
    const Currency cum = NumberOf(cumText) - dayValue;
    sp_->SetText(4, row,
                 cumText.isEmpty() || cum == Currency() ? QString()
                                                        : QString::fromStdString(cum.ToFixed(1)));
    sp_->SetText(6, row, "");
    // Columns 2 and 3 of row 1 of ss_ lose the same day value.
    for (int c = 2; c <= 3; ++c)
      ss_->SetText(c, 1, (NumberOf(ss_->GetText(c, 1)) - dayValue).ToString());
  }
}

// ---- Closing ----

void B010_作業日誌::closeEvent(QCloseEvent* event) {
  // closing_ makes a repeated close accept at once, without running the closing steps again.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  if (loaded_) Closing();
  // The shown day's hold is left before the next screen opens.
  shownDay_.Leave();
  event->accept();
  QMainWindow::closeEvent(event);
  // When goOn_ is set and the instruction screen opens, the main menu is not shown.
  if (goOn_ && worklog::OpenInstructionScreen(1, tou_.棟区分, tou_.棟名)) return;
  A010_初期メニュー::Display();
}

void B010_作業日誌::Closing() {
  // With NippouEntered set, the main works are taken up before closing.
  if (NippouEntered) MainWorks();
  // The instruction screen follows only when the shown day is earlier than today and was not
  // deleted as empty.
  goOn_ = worklog::Today() > day_;
  if (CheckNinku() == -1) {
    DeleteNisshi(tou_.棟区分, day_);
    goOn_ = false;
  }
}

}  // namespace korva
