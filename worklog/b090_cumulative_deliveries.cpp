/*
 * Shows a trade's delivery vehicle counts summed up to and including the day: four integer columns
 * for special, large, medium and small vehicles. Load reads the sums and fills one grid row per
 * record. Display opens the dialog only when that read succeeded.
 */
#include "worklog/b090_cumulative_deliveries.h"

#include <QPushButton>

#include "app/grid/grid.h"
#include "app/widgets/dialog_habits.h"
#include "common/messages.h"
#include "data/app_sql.h"
#include "ui_b090_cumulative_deliveries.h"
#include "worklog/daily_common.h"

namespace korva {

namespace {

// Field names of the sums, in grid column order 1 to 4.
const char* const kSums[] = {"特殊T", "大型T", "中型T", "小型T"};

}  // namespace

B090_搬出入累計::B090_搬出入累計(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                                 const std::string& day)
    : QDialog(parent),
      ui_(std::make_unique<Ui::B090_搬出入累計>()),
      棟区分_(棟区分),
      職種CD_(職種CD),
      day_(day) {
  ui_->setupUi(this);
  ui_->lblSyokushuName->setText(QString::fromStdString(職種名));
  const auto count = grid::CellType::MakeInteger(-9999, 9999);
  worklog::SetupViewGrid(
      *ui_->spSyaryou,
      {{"特殊", 4.5, count}, {"大型", 4.5, count}, {"中型", 4.5, count}, {"小型", 4.5, count}}, 0);
  copyMenu_ = worklog::AttachCopyMenu(*ui_->spSyaryou);
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdClose, ui_->cmdClose);
}

B090_搬出入累計::~B090_搬出入累計() = default;

Grid* B090_搬出入累計::spSyaryou() const {
  return ui_->spSyaryou;
}
QPushButton* B090_搬出入累計::cmdClose() const {
  return ui_->cmdClose;
}

bool B090_搬出入累計::Load() {
  engine::Recordset rs;
  if (!AppSql::SumSyaryou(rs, std::to_string(棟区分_), 職種CD_, day_)) {
    worklog::ShowError(msg::TableReadFailed("作業日誌"));
    return false;
  }
  Grid& sp = *ui_->spSyaryou;
  sp.SetReDraw(false);
  // The grid is sized from RecordCount before the loop; each record then fills the next row,
  // starting at 1.
  sp.SetMaxRows(static_cast<int>(rs.RecordCount()));
  for (int row = 1; !rs.Eof(); rs.MoveNext(), ++row)
    for (int c = 1; c <= 4; ++c)
      sp.SetText(c, row, std::to_string(rs.Long(kSums[c - 1])));
  sp.SetReDraw(true);
  return true;
}

int B090_搬出入累計::Display(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                             const std::string& day) {
  B090_搬出入累計 dialog(parent, 棟区分, 職種CD, 職種名, day);
  if (dialog.Load()) dialog.exec();
  return 0;
}

}  // namespace korva
