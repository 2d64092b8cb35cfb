/*
 * Shows a trade's man-day totals in a two-column grid. Opened from the completed-works row, it
 * lists the non-zero totals that leave out the trades named in `joken_`, all under one label. From
 * any other row, it lists each non-zero sum of the trade by floor, part and content. Load picks
 * one of the two fill paths by the row passed in, and both paths share a row counter. Display runs
 * Load first and shows the dialog only when the read succeeded.
 */
#include "worklog/b060_breakdown.h"

#include <QPushButton>

#include "app/grid/grid.h"
#include "app/widgets/dialog_habits.h"
#include "common/messages.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "ui_b060_breakdown.h"
#include "worklog/daily_common.h"

namespace korva {

namespace {

// Advances `rows` before writing, so it ends as the 1-based row just filled: rows 0 writes row 1.
// The grid only grows here, and the sum shows with one decimal place.
void AddRow(Grid& sp, int& rows, const std::string& label, engine::Currency sum) {
  ++rows;
  if (sp.MaxRows() < rows) sp.SetMaxRows(rows);
  sp.SetText(1, rows, label);
  sp.SetText(2, rows, sum.ToFixed(1));
}

}  // namespace

B060_人工内訳::B060_人工内訳(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                             int row, AppSql::SyoshikiJoken joken)
    : QDialog(parent),
      ui_(std::make_unique<Ui::B060_人工内訳>()),
      棟区分_(棟区分),
      職種CD_(職種CD),
      row_(row),
      joken_(std::move(joken)) {
  ui_->setupUi(this);
  ui_->lblSyokushuName->setText(QString::fromStdString(職種名));
  // Two columns: the content text, and man-days with one decimal within ±9999.9.
  worklog::SetupViewGrid(*ui_->spNaiyou,
                         {{"作業内容", 22.62, grid::CellType::MakeEdit()},
                          {"人工", 0, grid::CellType::MakeDecimal(1, -9999.9, 9999.9)}},
                         0);
  copyMenu_ = worklog::AttachCopyMenu(*ui_->spNaiyou);
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdClose, ui_->cmdClose);
}

B060_人工内訳::~B060_人工内訳() = default;

Grid* B060_人工内訳::spNaiyou() const {
  return ui_->spNaiyou;
}
QPushButton* B060_人工内訳::cmdClose() const {
  return ui_->cmdClose;
}

bool B060_人工内訳::FillKanryou(int& rows) {
  engine::Recordset rs;
  // Only the completed-works label is used here, and zero totals add no row.
  if (!AppSql::SumNinkuExcl(rs, std::to_string(棟区分_), joken_)) return false;
  for (; !rs.Eof(); rs.MoveNext())
    if (rs.Cur("人工計") != engine::Currency())
      AddRow(*ui_->spNaiyou, rows, "完了工事", rs.Cur("人工計"));
  return true;
}

bool B060_人工内訳::FillNaiyou(int& rows) {
  engine::Recordset rs;
  if (!AppSql::SumNaiyou(rs, std::to_string(棟区分_), 職種CD_)) return false;
  for (; !rs.Eof(); rs.MoveNext()) {
    const engine::Currency sum = rs.Cur("人工内訳合計");
    if (sum == engine::Currency()) continue;
    // The label joins the trimmed floor, 補足 and content, e.g. "3F" + "" + "壁" gives "3F壁".
    AddRow(*ui_->spNaiyou, rows,
           TrimUnicodeSpaces(rs.Text("階")) + TrimUnicodeSpaces(rs.Text("補足")) +
               TrimUnicodeSpaces(rs.Text("内容")),
           sum);
  }
  return true;
}

bool B060_人工内訳::Load() {
  Grid& sp = *ui_->spNaiyou;
  // Redraw stays off while rows are added. SetMaxRows then trims the grid to exactly the rows
  // written, which is 0 when the read failed at once.
  sp.SetReDraw(false);
  int rows = 0;
  const bool ok = row_ == kKanryouRow ? FillKanryou(rows) : FillNaiyou(rows);
  sp.SetMaxRows(rows);
  sp.SetReDraw(true);
  // The error box appears after redraw is back on; on false, Display never calls exec().
  if (!ok) worklog::ShowError(msg::TableReadFailed("作業日誌"));
  return ok;
}

int B060_人工内訳::Display(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                           int row, const AppSql::SyoshikiJoken& joken) {
  B060_人工内訳 dialog(parent, 棟区分, 職種CD, 職種名, row, joken);
  if (dialog.Load()) dialog.exec();
  return 0;
}

}  // namespace korva
