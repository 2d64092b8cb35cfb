// F010_初期設定: the quantities tab. The estimated quantity of a trade per
// building, as a total or per floor (work types 4 to 8), kept in 積算数量
// with one column per floor of 階マスタ.
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "app/grid/grid.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/number_box.h"
#include "common/messages.h"
#include "common/text_trim.h"
#include "data/schema.h"
#include "settings/f010_common.h"
#include "settings/f010_initial_settings.h"
#include "ui_f010_initial_settings.h"

namespace korva {

using engine::Currency;
using settings::Error;
using settings::Q;

// Looks for the fixed names first, then for "1F" to "30F". The match is exact, so "3f" or " 3F"
// gives 0, and every caller skips 0. Positions 1 … 40 are one-based, and SekisanLoad and
// SekisanSave use position − 1 as the index into the 40 floor columns.
int F010_初期設定::cnvIdx(const std::string& floor) {
  static const std::pair<const char*, int> kFixed[] = {
      {"F", 1},   {"F,FG", 2}, {"FFG", 2}, {"FG", 3},   {"FS", 4},  {"B2F", 5},
      {"B1F", 6}, {"1S", 7},   {"RF", 38}, {"PH1", 39}, {"PH2", 40}};
  for (const auto& [name, index] : kFixed)
    if (floor == name) return index;
  // "1F" … "30F" map to 8 … 37 (k + 7), which lies between the fixed names' 7 and 38. For example,
  // "12F" gives 19.
  for (int k = 1; k <= 30; ++k)
    if (floor == std::to_string(k) + "F") return k + 7;
  return 0;
}

// Both list handlers are skipped while filling_ is set, so refilling a list in code neither saves
// nor reloads quantities. Only a trade change switches between the floor grid and the single box.
// SetFloorMode(0) shows the single box until a trade is chosen.
void F010_初期設定::WireQuantities() {
  connect(ui_->lstTou, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) SekisanSelected(false);
  });
  connect(ui_->lstSyoku, &QListWidget::currentRowChanged, this, [this] {
    if (!filling_) SekisanSelected(true);
  });
  connect(ui_->cmbTani, &widgets::ComboBox::Changed, this, [this] { MarkPending(); });
  connect(ui_->imSuuryou, &widgets::NumberBox::Changed, this, [this] { MarkPending(); });
  connect(ui_->spKai, &Grid::Change, this, [this] { MarkPending(); });
  // Delete acts only on a row that will be written (state 1 or 2), and not while a cell editor is
  // open, so the editor keeps its own Delete key.
  connect(ui_->spKai, &Grid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
    // Delete empties the quantity of the selected floors.
    if (key != Qt::Key_Delete || rowState_ == 0 || ui_->spKai->EditMode()) return;
    Grid* sp = ui_->spKai;
    // The loop condition also requires r >= 1, so a block that starts before row 1 clears nothing.
    // pending_ is set only when a non-empty cell was actually emptied.
    for (int r = sp->SelBlockRow(); r >= 1 && r <= sp->SelBlockRow2(); ++r)
      if (!sp->GetText(2, r).isEmpty() && sp->SetText(2, r, QString())) pending_ = true;
  });
  SetFloorMode(0);
}

// An edit counts only for a row that will be written, and not while the code itself is putting
// values in (filling_).
void F010_初期設定::MarkPending() {
  if (!filling_ && rowState_ != 0) pending_ = true;
}

// Lists the floors from 階マスタ in column 1 and leaves column 2, the quantities, empty. SetMaxRows(0)
// first drops the old rows, so no earlier quantity text survives. When the read fails, the message
// is shown and the grid keeps its old rows.
bool F010_初期設定::RefillKai(int basement, int aboveGround) {
  engine::Recordset rs;
  if (!AppSql::SelKai(rs, basement, aboveGround)) {
    Error(msg::TableReadFailed("階マスタ"));
    return false;
  }
  Grid* sp = ui_->spKai;
  settings::Guard filling(filling_);
  sp->SetReDraw(false);
  sp->SetMaxRows(0);
  sp->SetMaxRows(static_cast<int>(rs.RecordCount()));
  for (int r = 1; !rs.Eof(); rs.MoveNext(), ++r)
    (void)sp->SetText(1, r, TrimUnicodeSpaces(rs.Text("階")));
  sp->SetReDraw(true);
  return true;
}

// Keeps the selection on the same building number across the rebuild. For example, names ["", "A",
// "", "C"] give the entries A(1) and C(3), and C stays current if 3 was current before.
void F010_初期設定::RebuildTouList() {
  QListWidget* list = ui_->lstTou;
  const QListWidgetItem* current = list->currentItem();
  const int before = current != nullptr ? current->data(Qt::UserRole).toInt() : -1;
  {
    settings::Guard filling(filling_);
    list->clear();
    for (size_t i = 1; i < tou_.size(); ++i) {
      if (tou_[i].name.empty()) continue;
      // Each entry keeps its building's number: a building without a name
      // leaves a gap between list position and number.
      auto* entry = new QListWidgetItem(Q(tou_[i].name));
      entry->setData(Qt::UserRole, static_cast<int>(i));
      list->addItem(entry);
      if (static_cast<int>(i) == before) list->setCurrentItem(entry);
    }
  }
  const QListWidgetItem* now = list->currentItem();
  // The reselection above ran under filling_, so the list's own signal was ignored. This call
  // replaces that signal when the building really changed, for instance because it lost its name.
  if ((now != nullptr ? now->data(Qt::UserRole).toInt() : -1) != before) SekisanSelected(false);
}

void F010_初期設定::SetFloorMode(int 工種CD) {
  const bool floors = 工種CD >= 4 && 工種CD <= 8;
  ui_->spKai->setVisible(floors);
  ui_->imSuuryou->setVisible(!floors);
  ui_->lblSuuryou->setVisible(!floors);
}

// Pending edits are saved first, while selTou_, selKou_ and selSyoku_ still name the old row. If
// that save fails, its message is shown and the new selection loads anyway. With optTou0 checked,
// the building comes from the list, and -1 (no current entry) loads nothing. Otherwise building 0
// is used. Trade entries carry the work type in UserRole and the trade code in UserRole + 1.
void F010_初期設定::SekisanSelected(bool tradeChanged) {
  if (pending_) (void)SekisanSave();
  if (ui_->optTou0->isChecked()) {
    const QListWidgetItem* b = ui_->lstTou->currentItem();
    selTou_ = b != nullptr ? b->data(Qt::UserRole).toInt() : -1;
  } else {
    selTou_ = 0;
  }
  const QListWidgetItem* t = ui_->lstSyoku->currentItem();
  selKou_ = t != nullptr ? t->data(Qt::UserRole).toInt() : 0;
  selSyoku_ = t != nullptr ? t->data(Qt::UserRole + 1).toInt() : 0;
  if (tradeChanged) SetFloorMode(selKou_);
  SekisanLoad();
}

// Clears the box and the unit, then the grid's quantity column. The grid step is skipped when the
// grid has no rows.
void F010_初期設定::ClearQuantityView() {
  settings::Guard filling(filling_);
  (void)ui_->imSuuryou->SetValue(0);
  ui_->cmbTani->SetText(QString());
  Grid* sp = ui_->spKai;
  if (sp->MaxRows() > 0) {
    sp->SetCol(2);
    sp->SetRow(-1);
    sp->ClearText();
  }
}

// The resulting row state is 0 when no trade or building is chosen or the read failed, 2 when no
// row exists (the save inserts), and 1 when a row was read (the save updates). stored_ keeps all
// 40 floor values, so floors the grid does not list survive an update.
void F010_初期設定::SekisanLoad() {
  ClearQuantityView();
  stored_ = {};
  pending_ = false;
  rowState_ = 0;
  if (selSyoku_ == 0 || selTou_ < 0) return;
  engine::Recordset rs;
  if (!AppSql::SelSekisan(rs, selTou_, selKou_, selSyoku_)) {
    // Row state 0: nothing is written for a row that could not be read.
    Error("積算数量テーブルの読み込みに失敗しました.");
    return;
  }
  if (rs.Eof()) {
    rowState_ = 2;
    return;
  }
  settings::Guard filling(filling_);
  (void)ui_->imSuuryou->SetValue(rs.Cur("数量").ToDouble());
  ui_->cmbTani->SetText(Q(TrimUnicodeSpaces(rs.Text("単位"))));
  const auto& columns = FloorColumnNames();
  Grid* sp = ui_->spKai;
  for (int i = 0; i < 40; ++i) {
    stored_[i] = rs.Cur(columns[i]);
    // A zero quantity leaves its cell empty. Stored column i goes to the grid row whose floor maps
    // to position i + 1; for example, index 9 goes to row "3F".
    if (stored_[i] == Currency()) continue;
    for (int r = 1; r <= sp->MaxRows(); ++r)
      if (cnvIdx(sp->GetText(1, r).toStdString()) == i + 1)
        (void)sp->SetText(2, r, Q(stored_[i].ToString()));
  }
  rowState_ = 1;
}

// An empty or unreadable cell counts as zero. On failure, the row state and pending_ stay as they
// were, so the next selection change tries the write again.
bool F010_初期設定::SekisanSave() {
  if (rowState_ == 0) {
    pending_ = false;
    return true;
  }
  // Floors the grid does not show keep their stored quantities.
  AppSql::FloorQuantities floors = rowState_ == 1 ? stored_ : AppSql::FloorQuantities{};
  Grid* sp = ui_->spKai;
  for (int r = 1; r <= sp->MaxRows(); ++r) {
    const int at = cnvIdx(sp->GetText(1, r).toStdString());
    if (at == 0) continue;
    const QString text = sp->GetValue(2, r);
    floors[at - 1] =
        text.isEmpty() ? Currency() : Currency::Parse(text.toStdString()).value_or(Currency());
  }
  Currency sum;
  for (const Currency& q : floors)
    sum += q;
  const Currency box = Currency::FromDouble(ui_->imSuuryou->Value().value_or(0.0));
  // The floors' sum wins unless it is zero. For example, all floors empty with 12.5 in the box
  // gives 12.5, while floors of 3 and 4 give 7 whatever the box holds.
  const Currency total = sum == Currency() && box != Currency() ? box : sum;
  const std::string unit = TrimUnicodeSpaces(ui_->cmbTani->Text().toStdString());
  if (rowState_ == 1) {
    if (!AppSql::UpdSekisan(selTou_, selKou_, selSyoku_, unit, total, floors)) {
      Error(msg::TableUpdateFailed("積算数量"));
      return false;
    }
  } else if (!AppSql::InsSekisan(selTou_, selKou_, selSyoku_, unit, total, floors)) {
    Error(msg::TableInsertFailed("積算数量"));
    return false;
  }
  stored_ = floors;
  // After a save, MarkPending and Delete ignore edits until SekisanLoad runs again.
  rowState_ = 0;
  pending_ = false;
  return true;
}

}  // namespace korva
