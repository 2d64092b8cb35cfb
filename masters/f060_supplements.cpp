/*
 * Lists the supplement phrases in one visible column, with the ID hidden, and saves each edited
 * row through MasterScreen's hooks. Open and List both read the table again via SetHosoku. Each
 * insert, update or delete runs one AppSql statement.
 */
#include "masters/f060_supplements.h"

#include "app/grid/grid.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "ui_f060_supplements.h"

namespace korva {

namespace {

constexpr int kKeyCol = 2;
// Rows the empty list shows.
constexpr int kDesignRows = 20;

}  // namespace

F060_作業内容補足::F060_作業内容補足(QWidget* parent)
    : MasterScreen(parent), ui_(std::make_unique<Ui::F060_作業内容補足>()) {
  ui_->setupUi(this);
  // 部位 is never shown as a header, but it still names the column in the tip asking for a missing
  // text and in a conflict.
  Setup(*ui_->spHosoku, {"補足", "補足"}, {{"部位", 40.1, true}, {"ID", 0, false}}, kKeyCol);
  ui_->spHosoku->SetColHeadersShow(false);
  ui_->spHosoku->SetMaxRows(kDesignRows);
}

F060_作業内容補足::~F060_作業内容補足() = default;

Grid* F060_作業内容補足::spHosoku() const {
  return ui_->spHosoku;
}

void F060_作業内容補足::Register() {
  RegisterScreen(ScreenId::作業内容補足, [] { Display(); });
}

void F060_作業内容補足::Display(QWidget* parent) {
  F060_作業内容補足 form(parent);
  if (form.Load()) form.exec();
}

bool F060_作業内容補足::Open() {
  return SetHosoku();
}

bool F060_作業内容補足::List() {
  return SetHosoku();
}

bool F060_作業内容補足::SetHosoku() {
  engine::Recordset rs;
  if (!AppSql::SelHosoku(rs, 0)) {
    ReadFailed("補足");
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> versions;
  for (; !rs.Eof(); rs.MoveNext()) {
    rows.push_back({rs.Text("補足"), std::to_string(rs.Long("ID"))});
    // Each version goes at its row's index so that Fill can tie it to that row's key for the
    // server's conflict checks.
    versions.push_back(AppSql::RowVersion(rs));
  }
  // An empty list keeps its empty rows.
  Fill(rows, kDesignRows, versions);
  return true;
}

bool F060_作業内容補足::UpdateHosoku(int row) {
  return SaveRow(row);
}

std::function<bool()> F060_作業内容補足::InserterOf(int row) {
  return [text = TextOf(1, row)] { return AppSql::InsHosoku(text); };
}

masters::MasterWrite F060_作業内容補足::WriteOf(int row, long key) const {
  // The one value maps to grid column 1, so a conflict can write the stored text back into that
  // cell.
  return {"補足", {{"ID", static_cast<long long>(key)}}, {{"補足", TextOf(1, row)}}, {1}};
}

bool F060_作業内容補足::UpdateRowOf(int row, long key) {
  return AppSql::UpdHosoku(key, TextOf(1, row));
}

bool F060_作業内容補足::DeleteRowOf(int row, long key) {
  if (key == 0) return true;  // never stored: the grid row alone goes
  return RunDelete(row, key, [key] { return AppSql::DelHosoku(key); });
}

}  // namespace korva
