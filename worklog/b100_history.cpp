// B100_変更履歴: the day's changes of the work log and the write back of a
// value before.
#include "worklog/b100_history.h"

#include <QLabel>
#include <QPushButton>

#include "app/grid/grid.h"
#include "app/widgets/dialog_habits.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "ui_b100_history.h"
#include "worklog/daily_common.h"
#include "worklog/worklog_common.h"

namespace korva {

namespace {

// Full-width digits indexed by digit value.
constexpr const char* kFullWidthDigits[] = {"０", "１", "２", "３", "４",
                                            "５", "６", "７", "８", "９"};

// "人工" + "3" -> true and n = 3 for a column of a numbered group.
bool Numbered(const std::string& column, const std::string& base, int& n) {
  // The column must be longer than the base, start with it, and continue with ASCII digits only.
  // So "人工3" gives n = 3, while "人工" and "人工合計" give false.
  if (column.size() <= base.size() || column.compare(0, base.size(), base) != 0) return false;
  const std::string digits = column.substr(base.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  n = std::stoi(digits);
  return true;
}

std::string FullWidth(int n) {
  std::string out;
  // Each digit of n is replaced by its full-width form: 12 gives "１２".
  for (char c : std::to_string(n))
    out += kFullWidthDigits[c - '0'];
  return out;
}

// The key columns of a log row and its version: they name the row, no
// clerk ever edits them.
bool IsKeyColumn(const std::string& column) {
  // Compared whole, so a column only containing one of these names is not a key.
  for (const char* key : {"棟区分", "日付", "工種CD", "職種CD", "版"})
    if (column == key) return true;
  return false;
}

// How a stored text shows in the list: an empty value as "（空白）".
QString Shown(const std::string& value) {
  return value.empty() ? QStringLiteral("（空白）") : QString::fromStdString(value);
}

}  // namespace

B100_変更履歴::B100_変更履歴(QWidget* parent, int 棟区分, const std::string& day, int 工種CD,
                             int 職種CD, const std::string& 職種名)
    : QDialog(parent),
      ui_(std::make_unique<Ui::B100_変更履歴>()),
      棟区分_(棟区分),
      day_(day),
      工種CD_(工種CD),
      職種CD_(職種CD) {
  ui_->setupUi(this);
  ui_->lblDayText->setText(QString::fromStdString(DayLabel(day_)));
  // A 職種CD of 0 is labelled 全職種.
  widgets::SetCutText(ui_->lblSyokushuName,
                      職種CD_ == 0 ? QStringLiteral("全職種") : QString::fromStdString(職種名),
                      ui_->lblSyokushuName->minimumWidth());
  worklog::SetupViewGrid(*ui_->spRireki,
                         {{"時刻", 20, grid::CellType::MakeEdit()},
                          {"PC", 12, grid::CellType::MakeEdit()},
                          {"職種", 14, grid::CellType::MakeEdit()},
                          {"項目", 18, grid::CellType::MakeEdit()},
                          {"変更前", 20, grid::CellType::MakeEdit()},
                          {"→", 2.5, grid::CellType::MakeEdit()},
                          {"変更後", 20, grid::CellType::MakeEdit()}},
                         0);
  ui_->spRireki->SetFillCol(kAto);
  (void)worklog::AttachCopyMenu(*ui_->spRireki);
  connect(ui_->cmdRestore, &QPushButton::clicked, this, [this] { (void)Restore(); });
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  // A click updates the hint line for the newly active row.
  connect(ui_->spRireki, &Grid::Click, this, [this](int, int) { ShowRestoreState(); });
  // Queued so that the hint is updated after the key event returns and reads the active row as it
  // then stands.
  connect(ui_->spRireki, &Grid::KeyDown, this, [this](int, Qt::KeyboardModifiers) {
    QMetaObject::invokeMethod(
        this, [this] { ShowRestoreState(); }, Qt::QueuedConnection);
  });
  widgets::SetDialogHabits(*this, ui_->cmdClose, ui_->cmdClose);
  widgets::FitOpeningSize(*this, QSize(980, 560));
  ui_->spRireki->setFocus();
}

B100_変更履歴::~B100_変更履歴() = default;

Grid* B100_変更履歴::spRireki() const {
  return ui_->spRireki;
}
QLabel* B100_変更履歴::lblDayText() const {
  return ui_->lblDayText;
}
QLabel* B100_変更履歴::lblSyokushuName() const {
  return ui_->lblSyokushuName;
}
QLabel* B100_変更履歴::lblMessage() const {
  return ui_->lblMessage;
}
QPushButton* B100_変更履歴::cmdRestore() const {
  return ui_->cmdRestore;
}
QPushButton* B100_変更履歴::cmdClose() const {
  return ui_->cmdClose;
}

std::string B100_変更履歴::Caption(const std::string& column) {
  static const std::pair<const char*, const char*> kNumbered[] = {
      {"人工", "人工数"},   {"常傭", "常傭"},     {"階", "階"},
      {"補足", "部位"},     {"内容CD", "内容CD"}, {"内容", "作業内容"},
      {"表示", "日報表示"}, {"メモ", "メモ"},     {"主な作業", "主な作業"}};
  static const std::pair<const char*, const char*> kPlain[] = {{"特殊", "車両（特殊）"},
                                                               {"大型", "車両（大型）"},
                                                               {"中型", "車両（中型）"},
                                                               {"小型", "車両（小型）"}};
  // Vehicle columns are matched whole first. Numbered bases are tried in order, so "内容CD2" matches
  // 内容CD before 内容 and gives "内容CD２".
  for (const auto& [name, caption] : kPlain)
    if (column == name) return caption;
  int n = 0;
  for (const auto& [base, caption] : kNumbered)
    if (Numbered(column, base, n)) return caption + FullWidth(n);
  return column;  // 業者名, 人工合計, 天候, 最高気温, 最低気温 are their own captions
}

std::string B100_変更履歴::TradeName(int 工種CD, int 職種CD) {
  const auto key = std::make_pair(工種CD, 職種CD);
  auto found = names_.find(key);
  // Each (工種CD, 職種CD) pair is looked up once and cached in `names_`, an empty name included. An
  // empty name shows as the two codes, e.g. "11:65".
  if (found == names_.end())
    found = names_.emplace(key, AppSql::SelSyokushuName(工種CD, 職種CD)).first;
  return found->second.empty() ? std::to_string(工種CD) + ":" + std::to_string(職種CD)
                               : found->second;
}

bool B100_変更履歴::Load() {
  std::vector<AppSql::RirekiRow> rows;
  // On a failed read, `rows_` and the grid keep their earlier contents.
  if (!AppSql::SelRireki(rows, 棟区分_, day_, 工種CD_, 職種CD_)) {
    worklog::ShowError(msg::TableReadFailed("変更履歴"));
    return false;
  }
  // Grid row n shows `rows_[n - 1]`; RowAt relies on this.
  rows_ = std::move(rows);
  Grid& sp = *ui_->spRireki;
  sp.SetReDraw(false);
  sp.SetMaxRows(static_cast<int>(rows_.size()));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const AppSql::RirekiRow& r = rows_[i];
    const int row = i + 1;
    // A row-level entry, with no column, reads "行". Any operation other than 変更 is appended, e.g.
    // "人工数１（復元）".
    std::string item = r.列.empty() ? std::string("行") : Caption(r.列);
    if (r.操作 != "変更") item += "（" + r.操作 + "）";
    sp.SetText(kJikoku, row, r.日時);
    sp.SetText(kPc, row, r.PC);
    sp.SetText(kSyokushu, row, TradeName(r.工種CD, r.職種CD));
    sp.SetText(kKoumoku, row, item);
    // An added row had no value before, a deleted one has none after.
    if (r.操作 != "追加") sp.SetText(kMae, row, Shown(r.旧値));
    sp.SetText(kYajirushi, row, "→");
    if (r.操作 != "削除") sp.SetText(kAto, row, Shown(r.新値));
  }
  sp.SetReDraw(true);
  if (!rows_.empty()) sp.SetActiveCell(kJikoku, 1);
  // With no changes, restoring is disabled.
  ui_->cmdRestore->setEnabled(!rows_.empty());
  ShowRestoreState();
  return true;
}

const AppSql::RirekiRow* B100_変更履歴::RowAt(int row) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
  return &rows_[row - 1];
}

bool B100_変更履歴::CanRestore(const AppSql::RirekiRow& r) const {
  // Only 作業日誌 changes of a non-key column by 変更 or 復元 can be written back. Added or deleted rows
  // have no single value to restore.
  return r.テーブル == "作業日誌" && !r.列.empty() && !IsKeyColumn(r.列) &&
         (r.操作 == "変更" || r.操作 == "復元");
}

void B100_変更履歴::ShowRestoreState() {
  const AppSql::RirekiRow* r = RowAt(ui_->spRireki->ActiveRow());
  QString text;
  // The text stays empty when the active row can be restored or when no row is active.
  if (rows_.empty())
    text = QStringLiteral("この日の変更はありません.");
  else if (r != nullptr && !CanRestore(*r))
    text = QStringLiteral("行の追加と削除は、この画面では戻せません.");
  ui_->lblMessage->setText(text);
}

bool B100_変更履歴::Restore() {
  const AppSql::RirekiRow* picked = RowAt(ui_->spRireki->ActiveRow());
  if (picked == nullptr) return false;
  // Copied because the Load below replaces `rows_`, which would leave `picked` pointing at freed
  // storage.
  const AppSql::RirekiRow r = *picked;
  if (!CanRestore(r)) {
    (void)Svc().MsgBox("行の追加と削除は、この画面では戻せません.", MsgIcon::Information);
    return false;
  }
  const std::string question = TradeName(r.工種CD, r.職種CD) + "の" + Caption(r.列) + "を「" +
                               Shown(r.旧値).toStdString() + "」に戻します。よろしいですか？";
  // The question defaults to No, and any answer but Yes changes nothing.
  if (Svc().MsgBox(question, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return false;
  const bool written = WriteBack(r);
  // Once any write back succeeds, Display returns -1, even if later attempts fail.
  if (written) restored_ = true;
  // Listed again either way: the write back is a change of its own, a
  // refused one shows what the other PC stored.
  if (Load() && written) ui_->spRireki->SetActiveCell(kJikoku, 1);
  return written;
}

bool B100_変更履歴::WriteBack(const AppSql::RirekiRow& r) {
  // The guard is the value the change left: the cell must still hold it.
  AppSql::CellChange change;
  change.column = r.列;
  std::string why;
  // Both texts are converted to the column's type. If either fails, the reason in `why` is shown
  // and nothing is written.
  if (!AppSql::NisshiCellValue(r.列, r.新値, change.seen, why) ||
      !AppSql::NisshiCellValue(r.列, r.旧値, change.typed, why)) {
    worklog::ShowError(why);
    return false;
  }
  std::vector<AppSql::CellConflict> conflicts;
  const AppSql::NisshiKey key{r.棟区分, r.日付, r.工種CD, r.職種CD};
  // Conflict with an empty `conflicts` list means the row itself is gone. Otherwise the first
  // conflict's current value is shown.
  switch (AppSql::SaveNisshiCells(key, {change}, conflicts)) {
    case AppSql::SaveResult::Saved:
      return true;
    case AppSql::SaveResult::Conflict: {
      const std::string what = TradeName(r.工種CD, r.職種CD) + "の" + Caption(r.列);
      const std::string text =
          conflicts.empty() ? what + "の行は、ほかのPCで削除されています.\r\n値は戻していません."
                            : what + "は、この履歴のあとで変更されています.\r\n現在の値: 「" +
                                  Shown(conflicts.front().current.AsText()).toStdString() +
                                  "」\r\n値は戻していません.";
      ShowMsg(text, MsgIcon::Warning);
      return false;
    }
    case AppSql::SaveResult::Failed:
      break;
  }
  // Failed falls through to the generic update error.
  worklog::TableError("作業日誌", worklog::kUpdateFailed);
  return false;
}

int B100_変更履歴::Display(QWidget* parent, int 棟区分, const std::string& day, int 工種CD,
                           int 職種CD, const std::string& 職種名) {
  B100_変更履歴 dialog(parent, 棟区分, day, 工種CD, 職種CD, 職種名);
  if (dialog.Load()) dialog.exec();
  return dialog.Restored() ? -1 : 0;
}

}  // namespace korva
