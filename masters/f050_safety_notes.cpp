/*
 * Lists the safety notes in one visible column, with the ID hidden, and saves each edited row
 * through MasterScreen's hooks. Open and List both read the whole table again via SetSafty.
 * Inserts, updates and deletes each run one AppSql statement on the row's text or key.
 */
#include "masters/f050_safety_notes.h"

#include "app/grid/grid.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "ui_f050_safety_notes.h"

namespace korva {

namespace {

constexpr int kKeyCol = 2;
// Rows the empty list shows.
constexpr int kDesignRows = 20;

}  // namespace

F050_安全留意点::F050_安全留意点(QWidget* parent)
    : MasterScreen(parent), ui_(std::make_unique<Ui::F050_安全留意点>()) {
  ui_->setupUi(this);
  Setup(*ui_->spSafty, {"安全留意点", "安全留意点"}, {{"安全留意点", 40.1, true}, {"ID", 0, false}},
        kKeyCol);
  ui_->spSafty->SetColHeadersShow(false);
  // Until Load fills the list, and again whenever the list is empty, the grid offers kDesignRows
  // rows to type into.
  ui_->spSafty->SetMaxRows(kDesignRows);
}

F050_安全留意点::~F050_安全留意点() = default;

Grid* F050_安全留意点::spSafty() const {
  return ui_->spSafty;
}

void F050_安全留意点::Register() {
  RegisterScreen(ScreenId::安全留意点, [] { Display(); });
}

void F050_安全留意点::Display(QWidget* parent) {
  F050_安全留意点 form(parent);
  if (form.Load()) form.exec();
}

bool F050_安全留意点::Open() {
  return SetSafty();
}

bool F050_安全留意点::List() {
  return SetSafty();
}

bool F050_安全留意点::SetSafty() {
  engine::Recordset rs;
  if (!AppSql::SelAnzen(rs, 0)) {
    ReadFailed("安全留意点");
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> versions;
  for (; !rs.Eof(); rs.MoveNext()) {
    rows.push_back({rs.Text("安全留意点"), std::to_string(rs.Long("ID"))});
    versions.push_back(AppSql::RowVersion(rs));
  }
  // An empty list keeps its empty rows.
  Fill(rows, kDesignRows, versions);
  return true;
}

bool F050_安全留意点::UpdateGyousya(int row) {
  return SaveRow(row);
}

std::function<bool()> F050_安全留意点::InserterOf(int row) {
  // The text is captured now so that a server's journal can run the insert again after a
  // reconnect.
  return [text = TextOf(1, row)] { return AppSql::InsAnzen(text); };
}

masters::MasterWrite F050_安全留意点::WriteOf(int row, long key) const {
  return {
      "安全留意点", {{"ID", static_cast<long long>(key)}}, {{"安全留意点", TextOf(1, row)}}, {1}};
}

bool F050_安全留意点::UpdateRowOf(int row, long key) {
  return AppSql::UpdAnzen(key, TextOf(1, row));
}

bool F050_安全留意点::DeleteRowOf(int row, long key) {
  if (key == 0) return true;  // never stored: the grid row alone goes
  return RunDelete(row, key, [key] { return AppSql::DelAnzen(key); });
}

}  // namespace korva
