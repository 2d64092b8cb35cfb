/*
 * Computes a trade's productivity as its estimated quantity per man-day. Load must run first: it
 * shows the floor controls only for work types 4 to 8 and fills the floor list. Search then
 * requires a chosen floor for those types and sums the trade's man-days for that floor. It reads
 * the trade's estimate row and writes quantity, man-days and rate into the grid's single row.
 * BugakariText rounds the rate in integer arithmetic on the Currency raw values.
 */
#include "worklog/b070_productivity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "app/grid/grid.h"
#include "app/widgets/dialog_habits.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "ui_b070_productivity.h"
#include "worklog/daily_common.h"

namespace korva {

namespace {

// The quantity column of 積算数量 for a floor text: the floor's column name,
// "F,FG" -> "FFG".
std::string FloorColumn(const std::string& floor) {
  // A floor in the known list takes the column name at the same index; any other text becomes its
  // column by dropping commas.
  const auto& names = FloorNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == floor) return FloorColumnNames()[i];
  std::string column;
  for (char c : floor)
    if (c != ',') column += c;
  return column;
}

// a / b rounded down to a whole number (b > 0).
int64_t FloorDiv(int64_t a, int64_t b) {
  // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -7 / 2
  // gives -3, then -4. Only `a` can be negative because b > 0.
  int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

}  // namespace

B070_職種歩掛::B070_職種歩掛(QWidget* parent, int 棟区分, int 工種CD, int 職種CD,
                             const std::string& 職種名)
    : QDialog(parent),
      ui_(std::make_unique<Ui::B070_職種歩掛>()),
      棟区分_(棟区分),
      工種CD_(工種CD),
      職種CD_(職種CD) {
  ui_->setupUi(this);
  ui_->lblSyokushuName->setText(QString::fromStdString(職種名));
  const auto text = grid::CellType::MakeStatic();
  worklog::SetupViewGrid(*ui_->spBugakari,
                         {{"数量", 11.86, text}, {"人工合計", 0, text}, {"歩掛数量", 18.00, text}},
                         1);
  // Row 1, column 3 starts as the bare rate unit until the first search overwrites it.
  ui_->spBugakari->SetText(3, 1, "㎡／人工");
  copyMenu_ = worklog::AttachCopyMenu(*ui_->spBugakari);
  connect(ui_->cmdSearch, &QPushButton::clicked, this, [this] { Search(); });
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdSearch, ui_->cmdClose, {ui_->cmbKai});
}

B070_職種歩掛::~B070_職種歩掛() = default;

QComboBox* B070_職種歩掛::cmbKai() const {
  return ui_->cmbKai;
}
QCheckBox* B070_職種歩掛::chkZentai() const {
  return ui_->chkZentai;
}
Grid* B070_職種歩掛::spBugakari() const {
  return ui_->spBugakari;
}
QPushButton* B070_職種歩掛::cmdSearch() const {
  return ui_->cmdSearch;
}
QPushButton* B070_職種歩掛::cmdClose() const {
  return ui_->cmdClose;
}

// Work types 4 to 8 are counted by floor.
bool B070_職種歩掛::FloorChoice() const {
  return 工種CD_ >= 4 && 工種CD_ <= 8;
}

bool B070_職種歩掛::Load() {
  const bool floors = FloorChoice();
  ui_->lblKai->setVisible(floors);
  ui_->cmbKai->setVisible(floors);
  ui_->chkZentai->setVisible(floors);
  // Other work types need no floor list, so nothing is read and Load succeeds.
  if (!floors) return true;
  engine::Recordset rs;
  if (!AppSql::SelKai(rs)) {
    worklog::ShowError(msg::MasterReadFailed("階"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext())
    ui_->cmbKai->addItem(QString::fromStdString(rs.Text("階")));
  // No floor starts selected, so Search warns until one is picked.
  ui_->cmbKai->setCurrentIndex(-1);
  ui_->cmbKai->setMaxVisibleItems(30);
  return true;
}

std::string B070_職種歩掛::BugakariText(engine::Currency quantity, engine::Currency manDays,
                                        const std::string& 単位) {
  // This check also keeps the denominator below from being zero.
  if (quantity == engine::Currency() || manDays == engine::Currency()) return "0" + 単位 + "／人工";
  // Int(q / m * 100 + 0.5) / 100 in exact arithmetic: hundredths of a unit.
  int64_t num = quantity.Raw() * 200 + manDays.Raw();
  // (2q·100 + m) / 2m equals q/m·100 + 0.5, and flooring it rounds half up. With q = 100 and m =
  // 12 the ratio is 833.83, which gives 833 hundredths, shown as "8.33". Scaling both raw values
  // alike leaves the ratio unchanged.
  int64_t den = manDays.Raw() * 2;
  // Negative man-days flip both signs so the denominator is positive, as FloorDiv needs; the
  // quotient does not change.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int64_t hundredths = FloorDiv(num, den);
  return engine::Currency::FromRaw(hundredths * 100).ToString() + " " + 単位 + "／人工";
}

void B070_職種歩掛::Search() {
  std::string floor;
  bool overall = true;
  if (FloorChoice()) {
    if (ui_->cmbKai->currentIndex() < 0) {
      ShowMsg("階を選択してください.", MsgIcon::Warning);
      return;
    }
    floor = ui_->cmbKai->currentText().toStdString();
    // Checked 全体 compares against the overall 数量, and unchecked against the chosen floor's
    // quantity column.
    overall = ui_->chkZentai->isChecked();
  }
  // Man-days are summed for the chosen floor even when the overall quantity is compared. For work
  // types outside 4 to 8, `floor` stays empty.
  const engine::Currency manDays = AppSql::SumNinkuKai(std::to_string(棟区分_), 職種CD_, floor);
  engine::Recordset rs;
  if (!AppSql::SelSekisan(rs, 棟区分_, 工種CD_, 職種CD_)) {
    worklog::ShowError(msg::TableReadFailed("積算数量"));
    return;
  }
  // No estimate row: the quantity cell is blank and the rate shows only "／人工", with no number or
  // unit.
  if (rs.Eof()) {
    ShowResult("", manDays, "／人工");
    return;
  }
  const std::string 単位 = rs.Text("単位");
  // Only the first estimate record is read.
  const engine::Currency quantity = rs.Cur(overall ? "数量" : FloorColumn(floor));
  ShowResult(quantity.ToString() + " " + 単位, manDays, BugakariText(quantity, manDays, 単位));
}

void B070_職種歩掛::ShowResult(const std::string& quantity, engine::Currency manDays,
                               const std::string& rate) {
  Grid& sp = *ui_->spBugakari;
  sp.SetReDraw(false);
  sp.SetText(1, 1, quantity);
  sp.SetText(2, 1, manDays.ToFixed(1));
  sp.SetText(3, 1, rate);
  sp.SetReDraw(true);
}

int B070_職種歩掛::Display(QWidget* parent, int 棟区分, int 工種CD, int 職種CD,
                           const std::string& 職種名) {
  B070_職種歩掛 dialog(parent, 棟区分, 工種CD, 職種CD, 職種名);
  if (dialog.Load()) dialog.exec();
  return 0;
}

}  // namespace korva
