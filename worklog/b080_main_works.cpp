/*
 * Edits the building day's day-information log row (work type 11, trade 65): three main works, the
 * weather and two temperatures. Load sets the last recorded day and offers every non-empty content
 * logged that day in all three work boxes. It then fills the weather list and shows the stored
 * row, if any, noting its existence in `exists_`. Confirm saves by updating an existing row or
 * inserting a new one. After an insert the row counts as existing, so a later save updates it.
 * Display returns -1 only after a save.
 */
#include "worklog/b080_main_works.h"

#include <QPushButton>

#include "app/widgets/combo_box.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/number_box.h"
#include "common/messages.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "ui_b080_main_works.h"
#include "worklog/daily_common.h"
#include "worklog/worklog_state.h"

namespace korva {

using worklog::ShowError;

namespace {

constexpr int kDayInfoKousyu = 11;
constexpr int kDayInfoSyokushu = 65;

// Weather choices in list order; index 0 is the default for a day without a row.
const char* const kTenki[] = {"晴",    "雨",    "曇",    "晴/雨", "晴/曇", "雨/晴",
                              "雨/曇", "曇/晴", "曇/雨", "晴/雪", "雪"};

// A temperature box: whole degrees, blank when none was entered.
void SetupTemperature(widgets::NumberBox* box) {
  box->SetFormat(QStringLiteral("#0"));
  // Whole degrees from -99 to 99.
  box->SetRange(-99, 99);
}

int Degrees(const widgets::NumberBox* box) {
  // A box without a value reads as 0, so a blank temperature is saved as 0.
  return static_cast<int>(box->Value().value_or(0.0));
}

}  // namespace

B080_主な作業::B080_主な作業(QWidget* parent, int 棟区分, const std::string& day)
    : QDialog(parent), ui_(std::make_unique<Ui::B080_主な作業>()), 棟区分_(棟区分), day_(day) {
  ui_->setupUi(this);
  sagyou_ = {ui_->cmbSagyou0, ui_->cmbSagyou1, ui_->cmbSagyou2};
  SetupTemperature(ui_->imMax);
  SetupTemperature(ui_->imMin);
  connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdClose);
}

B080_主な作業::~B080_主な作業() = default;

QComboBox* B080_主な作業::cmbTenki() const {
  return ui_->cmbTenki;
}
widgets::NumberBox* B080_主な作業::imMax() const {
  return ui_->imMax;
}
widgets::NumberBox* B080_主な作業::imMin() const {
  return ui_->imMin;
}
QPushButton* B080_主な作業::cmdOK() const {
  return ui_->cmdOK;
}
QPushButton* B080_主な作業::cmdClose() const {
  return ui_->cmdClose;
}

bool B080_主な作業::Load() {
  // Set before any read, so it holds even when loading fails.
  LastRecordDay = day_;
  if (!FillWorks()) return false;
  for (const char* t : kTenki)
    ui_->cmbTenki->addItem(QString::fromUtf8(t));
  // The first weather is selected; ShowRow replaces this choice when a row exists.
  ui_->cmbTenki->setCurrentIndex(0);
  return ShowRow();
}

// Every content of the day, as floor, part and content, offered in the
// three main-work boxes.
bool B080_主な作業::FillWorks() {
  engine::Recordset rs;
  if (!AppSql::SelNaiyouDay(rs, std::to_string(棟区分_), day_)) {
    ShowError("作業日誌テーブルの作業内容の読込に失敗しました.");
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    // Entries with an empty content are skipped. Others show as floor, 補足 and content joined, e.g.
    // "3F" + "東面" + "塗装".
    if (TrimUnicodeSpaces(rs.Text("内容")).empty()) continue;
    const QString work = QString::fromStdString(TrimUnicodeSpaces(rs.Text("階")) +
                                                TrimUnicodeSpaces(rs.Text("補足")) +
                                                TrimUnicodeSpaces(rs.Text("内容")));
    // The same text goes into all three boxes, so each offers every work of the day, repeats
    // included.
    for (widgets::ComboBox* box : sagyou_)
      box->addItem(work);
  }
  return true;
}

bool B080_主な作業::ShowRow() {
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, 棟区分_, day_, kDayInfoKousyu, kDayInfoSyokushu, false)) {
    ShowError(msg::TableReadFailed("作業日誌"));
    return false;
  }
  exists_ = !rs.Eof();
  // With no row, the controls keep Load's defaults and the save will insert.
  if (!exists_) return true;
  for (int i = 0; i < 3; ++i) {
    const std::string work = rs.Text("主な作業" + std::to_string(i + 1));
    // A blank stored work leaves that box's text as it was.
    if (!TrimUnicodeSpaces(work).empty()) sagyou_[i]->SetText(QString::fromStdString(work));
  }
  ShowTenki(TrimUnicodeSpaces(rs.Text("天候")));
  // A null temperature leaves the box empty rather than 0; the SetValue result is ignored.
  if (!rs.Field("最高気温").IsNull()) (void)ui_->imMax->SetValue(rs.Long("最高気温"));
  if (!rs.Field("最低気温").IsNull()) (void)ui_->imMin->SetValue(rs.Long("最低気温"));
  return true;
}

// A stored weather that the list does not hold (written by an older program)
// is added to the list, so that saving the main works does not lose it.
void B080_主な作業::ShowTenki(const std::string& tenki) {
  if (tenki.empty()) {
    // An empty stored weather clears the selection, so saving writes an empty weather back.
    ui_->cmbTenki->setCurrentIndex(-1);
    return;
  }
  const QString text = QString::fromStdString(tenki);
  if (ui_->cmbTenki->findText(text) < 0) ui_->cmbTenki->addItem(text);
  ui_->cmbTenki->setCurrentIndex(ui_->cmbTenki->findText(text));
}

bool B080_主な作業::DataUpdate() {
  AppSql::NisshiRow row;
  row.棟区分 = 棟区分_;
  row.日付 = day_;
  row.工種CD = kDayInfoKousyu;
  row.職種CD = kDayInfoSyokushu;
  // With no weather selected, an empty text is saved.
  row.天候 = ui_->cmbTenki->currentIndex() < 0 ? std::string()
                                               : ui_->cmbTenki->currentText().toStdString();
  row.最高気温 = Degrees(ui_->imMax);
  row.最低気温 = Degrees(ui_->imMin);
  for (int i = 0; i < 3; ++i)
    row.主な作業[i] = TrimUnicodeSpaces(sagyou_[i]->Text().toStdString());
  // An existing row is updated in MainWorks mode. Otherwise it is inserted and `exists_` becomes
  // true, so a second OK updates instead of inserting again.
  if (exists_) {
    if (AppSql::UpdNisshi(AppSql::NisshiMode::MainWorks, row)) return true;
    ShowError(msg::TableUpdateFailed("作業日誌"));
    return false;
  }
  if (!AppSql::InsNisshi(row)) {
    ShowError(msg::TableInsertFailed("作業日誌"));
    return false;
  }
  exists_ = true;
  return true;
}

void B080_主な作業::Confirm() {
  // The flag is cleared before saving, so it stays false even when the save fails.
  NippouEntered = false;
  if (!DataUpdate()) return;
  // `result_` is set only on success; closing with the Close button leaves it 0.
  result_ = -1;
  accept();
}

int B080_主な作業::Display(QWidget* parent, int 棟区分, const std::string& day) {
  B080_主な作業 dialog(parent, 棟区分, day);
  if (!dialog.Load()) return 0;
  // The six controls go to FocusFirstEmpty in this order after a successful Load.
  widgets::FocusFirstEmpty({dialog.ui_->cmbSagyou0, dialog.ui_->cmbSagyou1, dialog.ui_->cmbSagyou2,
                            dialog.ui_->cmbTenki, dialog.ui_->imMax, dialog.ui_->imMin});
  dialog.exec();
  return dialog.Result();
}

}  // namespace korva
