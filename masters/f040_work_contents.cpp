/*
 * Lists the work-content phrases of the trade chosen in cmbSyo and saves edited rows through
 * MasterScreen's hooks. Open fills the selector and trades_ in step, so an entry's index finds its
 * 工種CD and 職種CD through Chosen. List then reads the phrases of that trade. Each row keeps its own
 * 工種CD in a hidden column, and new rows take it from the chosen trade.
 */
#include "masters/f040_work_contents.h"

#include <QComboBox>

#include "app/grid/grid.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "ui_f040_work_contents.h"

namespace korva {

namespace {

constexpr int kText = 1;
constexpr int kKouCol = 2;
constexpr int kKeyCol = 3;

}  // namespace

F040_作業内容::F040_作業内容(QWidget* parent)
    : MasterScreen(parent), ui_(std::make_unique<Ui::F040_作業内容>()) {
  ui_->setupUi(this);
  Setup(*ui_->spSagyou, {"職種", "作業内容"},
        {{"作業内容", 32.5, true}, {"工種CD", 0, false}, {"ID", 0, false}}, kKeyCol);
  // The header is not shown, yet 作業内容 still names the column in the tip asking for a missing text
  // and in a conflict.
  ui_->spSagyou->SetColHeadersShow(false);
}

F040_作業内容::~F040_作業内容() = default;

Grid* F040_作業内容::spSagyou() const {
  return ui_->spSagyou;
}
QComboBox* F040_作業内容::cmbSyo() const {
  return ui_->cmbSyo;
}

void F040_作業内容::Register() {
  RegisterScreen(ScreenId::作業内容, [] { Display(); });
}

void F040_作業内容::Display(QWidget* parent) {
  F040_作業内容 form(parent);
  if (form.Load()) form.exec();
}

bool F040_作業内容::Open() {
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 0, 0)) {
    ShowError(msg::MasterReadFailed("職種"));
    return false;
  }
  trades_.clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    ui_->cmbSyo->addItem(QString::fromStdString(rs.Text("職種名")));
    trades_.push_back({static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD"))});
  }
  // The selector is attached only after the adds, so adding entries lists nothing; the call below
  // lists the first trade once.
  AttachSelector(ui_->cmbSyo);
  if (!trades_.empty()) OnSelector(0);
  return true;
}

F040_作業内容::Trade F040_作業内容::Chosen() const {
  const int i = Listed();
  // An index outside trades_ gives {0, 0}, which makes InserterOf fail without writing anything.
  return i >= 0 && i < static_cast<int>(trades_.size()) ? trades_[i] : Trade{0, 0};
}

int F040_作業内容::KouOf(int row) const {
  bool ok = false;
  const int kou = spSagyou()->GetValue(kKouCol, row).trimmed().toInt(&ok);
  return ok ? kou : 0;
}

bool F040_作業内容::List() {
  return SetSagyou(Chosen().職種CD);
}

bool F040_作業内容::SetSagyou(int 職種CD) {
  engine::Recordset rs;
  if (!AppSql::SelSagyou(rs, 0, 職種CD, 0)) {
    ReadFailed("職種");
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> versions;
  for (; !rs.Eof(); rs.MoveNext()) {
    rows.push_back(
        {rs.Text("内容"), std::to_string(rs.Long("工種CD")), std::to_string(rs.Long("ID"))});
    versions.push_back(AppSql::RowVersion(rs));
  }
  // With 1, an empty trade gets one row, which Fill prepares through the override below with key 0
  // and the chosen 工種CD.
  Fill(rows, 1, versions);
  return true;
}

void F040_作業内容::PrepareNewRow(int row) {
  MasterScreen::PrepareNewRow(row);
  (void)spSagyou()->SetText(kKouCol, row, std::to_string(Chosen().工種CD));
}

bool F040_作業内容::UpdateSagyou(int row) {
  return SaveRow(row);
}

std::function<bool()> F040_作業内容::InserterOf(int row) {
  const Trade t = Chosen();
  // A hidden cell of 3 gives 3; an empty cell, or one holding 0 or no number, falls back to the
  // chosen trade's 工種CD.
  const int kou = KouOf(row) != 0 ? KouOf(row) : t.工種CD;
  return [kou, syo = t.職種CD, text = TextOf(kText, row)] {
    // A 職種CD of 0 means no trade is chosen, so the insert fails without running the statement.
    return syo != 0 && AppSql::InsSagyou(kou, syo, text);
  };
}

masters::MasterWrite F040_作業内容::WriteOf(int row, long key) const {
  // Only 内容 is written on the server path; the row's work type and trade stay as stored.
  return {
      "作業内容", {{"ID", static_cast<long long>(key)}}, {{"内容", TextOf(kText, row)}}, {kText}};
}

bool F040_作業内容::UpdateRowOf(int row, long key) {
  return AppSql::UpdSagyou(KouOf(row), Chosen().職種CD, key, TextOf(kText, row));
}

bool F040_作業内容::DeleteRowOf(int row, long key) {
  const int kou = KouOf(row);
  if (key == 0 && kou == 0) return true;  // never stored: the grid row alone goes
  const int syo = Chosen().職種CD;
  return RunDelete(row, key, [kou, syo, key] { return AppSql::DelSagyou(kou, syo, key); });
}

}  // namespace korva
