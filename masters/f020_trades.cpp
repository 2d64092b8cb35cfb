/*
 * Edits the trades master one work type at a time: the combo lists the work types, and each pick
 * refills the grid with that type's trades, their codes and three report-cell columns. The
 * MasterScreen base drives loading, listing, saving and deleting through the hooks here. Each hook
 * resolves the work type from the combo's current index through kou_.
 */
#include "masters/f020_trades.h"

#include <QComboBox>

#include "app/grid/grid.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/start_up.h"
#include "ui_f020_trades.h"

namespace korva {

namespace {

// Grid columns: 1 is the visible name, 2 the trade code used as the row key, and 3 to 5 the
// report-cell columns, in the order the columns are given to Setup.
constexpr int kName = 1;
constexpr int kKeyCol = 2;
constexpr int kXlKouji = 3;
constexpr int kXlDemen = 4;
constexpr int kXlNini = 5;

// The fixed staff: guards, office staff and employees. The work log's day
// information lives on (11, 65); none of them may go.
bool IsFixedStaff(int 工種CD, long 職種CD) {
  // For example, (10, 63) and (11, 65) are fixed, while (11, 63) is not.
  return (工種CD == 10 && (職種CD == 63 || 職種CD == 64)) || (工種CD == 11 && 職種CD == 65);
}

}  // namespace

F020_職種::F020_職種(QWidget* parent)
    : MasterScreen(parent), ui_(std::make_unique<Ui::F020_職種>()) {
  ui_->setupUi(this);
  // Only the name column has a width; the code and report columns have width 0 but still carry the
  // values that are written back.
  Setup(*ui_->spSyoku, {"職種", "職種"},
        {{"職種", 32.5, true},
         {"職種CD", 0, false},
         {"XL工事報告書", 0, false},
         {"XL出面報告書", 0, false},
         {"XL任意帳票", 0, false}},
        kKeyCol);
  ui_->spSyoku->SetColHeadersShow(false);
}

F020_職種::~F020_職種() = default;

Grid* F020_職種::spSyoku() const {
  return ui_->spSyoku;
}
QComboBox* F020_職種::cmbKou() const {
  return ui_->cmbKou;
}

void F020_職種::Register() {
  RegisterScreen(ScreenId::職種, [] { Display(); });
}

void F020_職種::Display(QWidget* parent) {
  F020_職種 form(parent);
  if (form.Load()) form.exec();
}

void F020_職種::BeforeLoad() {
  // An old master file first gets the trades' report-cell columns, outside
  // the screen's transaction.
  CheckSyokushuUpgrade();
}

bool F020_職種::Open() {
  engine::Recordset rs;
  if (!AppSql::SelKousyu(rs)) {
    ShowError(msg::MasterReadFailed("工種"));
    return false;
  }
  kou_.clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    ui_->cmbKou->addItem(QString::fromStdString(rs.Text("工種名")));
    // kou_ is filled index for index with the combo items, so ListedKou can map the selected index
    // to a work-type code.
    kou_.push_back(static_cast<int>(rs.Long("工種CD")));
  }
  AttachSelector(ui_->cmbKou);
  // With no work types, nothing is listed and the grid stays empty.
  if (!kou_.empty()) OnSelector(0);
  return true;
}

int F020_職種::ListedKou() const {
  const int i = Listed();
  // An index outside kou_ (nothing selected, or an empty list) yields 0, which InserterOf treats
  // as having no work type.
  return i >= 0 && i < static_cast<int>(kou_.size()) ? kou_[i] : 0;
}

bool F020_職種::List() {
  return SetSyokushu(ListedKou());
}

bool F020_職種::SetSyokushu(int 工種CD) {
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 工種CD, 0)) {
    ReadFailed("職種");
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> versions;
  for (; !rs.Eof(); rs.MoveNext()) {
    rows.push_back({rs.Text("職種名"), std::to_string(rs.Long("職種CD")), rs.Text("XL工事報告書"),
                    rs.Text("XL出面報告書"), rs.Text("XL任意帳票")});
    versions.push_back(AppSql::RowVersion(rs));
  }
  // The versions go in with the rows, one per row and in the same order.
  Fill(rows, 1, versions);
  return true;
}

bool F020_職種::UpdateSyokushu(int row) {
  return SaveRow(row);
}

std::function<bool()> F020_職種::InserterOf(int row) {
  const int kou = ListedKou();
  // The work type and the name are captured when the inserter is built, so later changes to the
  // combo or the cell do not alter the insert. With work type 0, nothing is inserted and the call
  // reports failure.
  return [kou, name = TextOf(kName, row)] { return kou != 0 && AppSql::InsSyokushu(kou, name); };
}

masters::MasterWrite F020_職種::WriteOf(int row, long key) const {
  return {"職種",
          {{"工種CD", ListedKou()}, {"職種CD", static_cast<long long>(key)}},
          {{"職種名", TextOf(kName, row)},
           {"XL工事報告書", TextOf(kXlKouji, row)},
           {"XL出面報告書", TextOf(kXlDemen, row)},
           {"XL任意帳票", TextOf(kXlNini, row)}},
          {kName, kXlKouji, kXlDemen, kXlNini}};
}

bool F020_職種::UpdateRowOf(int row, long key) {
  // UpdSyokushu takes the three report cells before the name.
  return AppSql::UpdSyokushu(ListedKou(), static_cast<int>(key), TextOf(kXlKouji, row),
                             TextOf(kXlDemen, row), TextOf(kXlNini, row), TextOf(kName, row));
}

bool F020_職種::DeleteRowOf(int row, long key) {
  const int kou = ListedKou();
  // Fixed staff are refused before any reference check, with the general delete-failed message.
  if (IsFixedStaff(kou, key)) {
    ShowError("職種マスタの削除に失敗しました.");
    return false;
  }
  // A key of 0 skips the reference check and goes straight to RunDelete.
  if (key != 0) {
    // A trade still named by the format, the log or the sheets keeps its
    // row: its history would lose its name. It can be renamed instead.
    std::string where;
    // A failed count is treated as a failed delete, so the row stays.
    if (!AppSql::CntSyokushuSansyou(kou, static_cast<int>(key), where)) {
      ShowError("職種マスタの削除に失敗しました.");
      return false;
    }
    if (!where.empty()) {
      ShowMsg("職種「" + TextOf(kName, row) + "」は" + where +
                  "で使われているため削除できません.名称の変更はできます.",
              MsgIcon::Warning);
      return false;
    }
  }
  // The delete lambda keeps the work type that was listed when the delete began.
  return RunDelete(row, key,
                   [kou, key] { return AppSql::DelSyokushu(kou, static_cast<int>(key)); });
}

void F020_職種::AfterNewRow(int row) {
  // A new trade is stored at once under a placeholder name and renamed in
  // place.
  (void)spSyoku()->SetText(kName, row, "（空白）");
  // The placeholder is in the cell before the row is marked changed and saved, so the stored name
  // is never empty.
  SetChanged();
  (void)UpdateSyokushu(row);
}

}  // namespace korva
