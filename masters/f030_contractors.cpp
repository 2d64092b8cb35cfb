/*
 * Lists every contractor with up to four persons in charge and saves each edited grid row through
 * the hooks MasterScreen calls. Open and List both read the table again via SetGyousya. A new row
 * goes through InserterOf. A stored row goes through UpdateRowOf, or through WriteOf on a server.
 * Display returns whether the user kept the changes.
 */
#include "masters/f030_contractors.h"

#include "app/grid/grid.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "ui_f030_contractors.h"

namespace korva {

namespace {

// Column 6 holds the hidden ID; a row whose cell is 0 or no number counts as not stored yet.
constexpr int kKeyCol = 6;

}  // namespace

F030_業者::F030_業者(QWidget* parent)
    : MasterScreen(parent), ui_(std::make_unique<Ui::F030_業者>()) {
  ui_->setupUi(this);
  Setup(*ui_->spGyou, {"業者", "業者"},
        {{"業者", 27.62, true},
         {"担当者１", 12, true},
         {"担当者２", 12, true},
         {"担当者３", 12, true},
         {"担当者４", 12, true},
         {"ID", 0, false}},
        kKeyCol);
  // When Load lists the table, Fill replaces this with the number of records, or with 1 for an
  // empty table.
  ui_->spGyou->SetMaxRows(20);
}

F030_業者::~F030_業者() = default;

Grid* F030_業者::spGyou() const {
  return ui_->spGyou;
}

void F030_業者::Register() {
  RegisterScreen(ScreenId::業者, [] { (void)Display(); });
}

bool F030_業者::Display(QWidget* parent) {
  F030_業者 form(parent);
  if (!form.Load()) return false;
  form.exec();
  return form.Confirmed();
}

bool F030_業者::Open() {
  return SetGyousya();
}

bool F030_業者::List() {
  return SetGyousya();
}

bool F030_業者::SetGyousya() {
  engine::Recordset rs;
  if (!AppSql::SelGyousya(rs, 0)) {
    ReadFailed("業者");
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<int> versions;
  for (; !rs.Eof(); rs.MoveNext()) {
    rows.push_back({rs.Text("業者名"), rs.Text("担当者1"), rs.Text("担当者2"), rs.Text("担当者3"),
                    rs.Text("担当者4"), std::to_string(rs.Long("ID"))});
    // Each version goes at its row's index so that Fill can tie it to that row's key for the
    // server's conflict checks.
    versions.push_back(AppSql::RowVersion(rs));
  }
  Fill(rows, 1, versions);
  return true;
}

bool F030_業者::UpdateGyousya(int row) {
  return SaveRow(row);
}

std::function<bool()> F030_業者::InserterOf(int row) {
  // The texts are captured now, not read when the statement runs, because on a server the journal
  // keeps this function and runs it again after a reconnect.
  return [n = TextOf(1, row), p1 = TextOf(2, row), p2 = TextOf(3, row), p3 = TextOf(4, row),
          p4 = TextOf(5, row)] { return AppSql::InsGyousya(n, p1, p2, p3, p4); };
}

masters::MasterWrite F030_業者::WriteOf(int row, long key) const {
  return {"業者",
          {{"ID", static_cast<long long>(key)}},
          {{"業者名", TextOf(1, row)},
           {"担当者1", TextOf(2, row)},
           {"担当者2", TextOf(3, row)},
           {"担当者3", TextOf(4, row)},
           {"担当者4", TextOf(5, row)}},
          {1, 2, 3, 4, 5}};
}

bool F030_業者::UpdateRowOf(int row, long key) {
  return AppSql::UpdGyousya(key, TextOf(1, row), TextOf(2, row), TextOf(3, row), TextOf(4, row),
                            TextOf(5, row));
}

bool F030_業者::DeleteRowOf(int row, long key) {
  // A key of 0 matches no row: the grid row alone goes.
  return RunDelete(row, key, [key] { return AppSql::DelGyousya(key); });
}

}  // namespace korva
