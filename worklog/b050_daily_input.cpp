/*
 * Edits one trade's row of a day's work log: a contractor and four entry lines of man-days, flags,
 * floor, part and work content. Load fills the lists from the masters, then shows the day's row,
 * an earlier row or empty lines; the compact trades show only line one's man-days. OK reads the
 * day's weather, adds typed texts to their masters, and saves the row guarded by its version,
 * settling another PC's changes field by field. It then writes the trade's carry-over row.
 */
#include "worklog/b050_daily_input.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/combo_box.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/number_box.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql_guard.h"
#include "ui_b050_daily_input.h"
#include "worklog/daily_common.h"
#include "worklog/worklog_state.h"

namespace korva {

using worklog::ShowError;

namespace {

// Trades with the compact form: only the man-days of entry 1.
bool IsCompactTrade(int 工種CD, int 職種CD) {
  return (工種CD == 10 && 職種CD == 64) || (工種CD == 11 && 職種CD == 65);
}

// The day-information trade, which alone carries the day's weather.
bool IsDayInfoTrade(int 工種CD, int 職種CD) {
  return 工種CD == 11 && 職種CD == 65;
}

// Appended to the trade name on the four line labels and to the field names of a conflict list.
const char* const kFullWidthDigits[] = {"１", "２", "３", "４"};

void FillList(widgets::ComboBox* box, engine::Recordset& rs, const char* column) {
  // Rewinds first, so one recordset can fill several boxes in turn.
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    box->addItem(QString::fromStdString(TrimUnicodeSpaces(rs.Text(column))));
}

// Chooses the list item equal to the stored text; a text the list no longer
// holds is shown as it is, so that saving again keeps it.
void ShowStored(widgets::ComboBox* box, const std::string& stored) {
  const std::string text = TrimUnicodeSpaces(stored);
  // An empty stored text leaves the box as it is.
  if (!text.empty()) box->SetText(QString::fromStdString(text));
}

bool HosokuExists(const std::string& text) {
  engine::Recordset rs;
  // A failed read counts as absent, so LearnMasters then tries to insert the text.
  if (!AppSql::SelHosoku(rs, 0)) return false;
  for (; !rs.Eof(); rs.MoveNext())
    if (TrimUnicodeSpaces(rs.Text("補足")) == text) return true;
  return false;
}

engine::Currency ManDays(const widgets::NumberBox* box) {
  // An empty box counts as 0 man-days.
  return engine::Currency::FromDouble(box->Value().value_or(0.0));
}

}  // namespace

B050_日報入力::B050_日報入力(QWidget* parent, int mode, int 棟区分, const std::string& day,
                             int 工種CD, int 職種CD, const std::string& 職種名,
                             const std::string& person)
    : QDialog(parent),
      ui_(std::make_unique<Ui::B050_日報入力>()),
      mode_(mode),
      棟区分_(棟区分),
      day_(day),
      工種CD_(工種CD),
      職種CD_(職種CD),
      職種名_(職種名),
      person_(person),
      compact_(IsCompactTrade(工種CD, 職種CD)) {
  ui_->setupUi(this);
  // Index i of each array holds the control of line i+1, matching the columns numbered 1 to 4.
  ninku_ = {ui_->imNinku0, ui_->imNinku1, ui_->imNinku2, ui_->imNinku3};
  jyou_ = {ui_->chkJyou0, ui_->chkJyou1, ui_->chkJyou2, ui_->chkJyou3};
  kai_ = {ui_->cmbKai0, ui_->cmbKai1, ui_->cmbKai2, ui_->cmbKai3};
  bui_ = {ui_->cmbBui0, ui_->cmbBui1, ui_->cmbBui2, ui_->cmbBui3};
  sagyou_ = {ui_->cmbSagyou0, ui_->cmbSagyou1, ui_->cmbSagyou2, ui_->cmbSagyou3};
  nisshi_ = {ui_->chkNisshi0, ui_->chkNisshi1, ui_->chkNisshi2, ui_->chkNisshi3};
  for (widgets::NumberBox* box : ninku_) {
    box->SetFormat(QStringLiteral("##0.0"));
    box->SetRange(0, 999.9);
  }
  // One width for every trade: the line labels hold eight characters and a
  // digit, the trade name takes what the lines leave; longer names are cut
  // and shown whole as a tool tip.
  const int lineWidth = fontMetrics().horizontalAdvance(QString(9, QChar(0x6F22)));
  for (QLabel* label : {ui_->lblLine0, ui_->lblLine1, ui_->lblLine2, ui_->lblLine3})
    label->setFixedWidth(lineWidth);
  ui_->lblSyokushuName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The width is fixed once the labels are sized, so a long trade name cannot widen the dialog.
  setFixedWidth(sizeHint().width());
  WireControls();
}

B050_日報入力::~B050_日報入力() = default;

widgets::ComboBox* B050_日報入力::cmbGyousya() const {
  return ui_->cmbGyousya;
}
QLabel* B050_日報入力::lblMessage() const {
  return ui_->lblMessage;
}
QPushButton* B050_日報入力::cmdOK() const {
  return ui_->cmdOK;
}
QPushButton* B050_日報入力::cmdCancel() const {
  return ui_->cmdCancel;
}

void B050_日報入力::WireControls() {
  // Every edit goes through MarkChanged, which counts edits only after Load.
  auto mark = [this] { MarkChanged(); };
  connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel);
  connect(ui_->cmbGyousya, &widgets::ComboBox::Changed, this, mark);
  // The filters let eventFilter show a hint in lblMessage when a control gets focus.
  ui_->cmbGyousya->installEventFilter(this);
  for (int i = 0; i < 4; ++i) {
    connect(ninku_[i], &widgets::NumberBox::Changed, this, mark);
    connect(jyou_[i], &QCheckBox::clicked, this, mark);
    connect(bui_[i], &widgets::ComboBox::Changed, this, mark);
    connect(sagyou_[i], &widgets::ComboBox::Changed, this, mark);
    connect(nisshi_[i], &QCheckBox::clicked, this, mark);
    for (QWidget* w : {static_cast<QWidget*>(ninku_[i]), static_cast<QWidget*>(jyou_[i]),
                       static_cast<QWidget*>(bui_[i]), static_cast<QWidget*>(sagyou_[i]),
                       static_cast<QWidget*>(nisshi_[i])})
      w->installEventFilter(this);
  }
}

void B050_日報入力::MarkChanged() {
  // Signals raised while DataDisp fills the controls are ignored, because loaded_ is still false
  // then.
  if (loaded_) changed_ = true;
}

bool B050_日報入力::eventFilter(QObject* watched, QEvent* event) {
  // The event is never consumed; the filter only updates the hint.
  if (event->type() == QEvent::FocusIn) DispMessage(qobject_cast<QWidget*>(watched));
  return QDialog::eventFilter(watched, event);
}

void B050_日報入力::DispMessage(QWidget* control) {
  auto in = [control](const auto& boxes) {
    for (const auto* box : boxes)
      if (box == control) return true;
    return false;
  };
  // The default hint, which stays for the show-in-log boxes and any other control.
  const char* hint = "作業日誌に表示する項目にチェックしてください.";
  if (control == ui_->cmbGyousya)
    hint = "業者を選択又は直接入力してください.";
  else if (in(ninku_))
    hint = "人工数を入力してください.";
  else if (in(jyou_))
    hint = "常傭項目ならチェックしてください.";
  else if (in(bui_))
    hint = "部位・階を選択又は直接入力してください.";
  else if (in(sagyou_))
    hint = "作業内容を選択又は直接入力してください.";
  ui_->lblMessage->setText(QString::fromUtf8(hint));
}

// ---- Loading ----

bool B050_日報入力::Load() {
  // loaded_ stays false during DataDisp, so filling the controls does not mark the dialog changed.
  loaded_ = false;
  if (DataDisp() == 0) return false;
  loaded_ = true;
  changed_ = false;
  if (compact_) SetCompactLayout();
  return true;
}

void B050_日報入力::SetCompactLayout() {
  for (int i = 1; i < 4; ++i) {
    for (QWidget* w : {static_cast<QWidget*>(ninku_[i]), static_cast<QWidget*>(jyou_[i]),
                       static_cast<QWidget*>(kai_[i]), static_cast<QWidget*>(bui_[i]),
                       static_cast<QWidget*>(sagyou_[i]), static_cast<QWidget*>(nisshi_[i])})
      w->hide();
  }
  ui_->lblLine1->hide();
  ui_->lblLine2->hide();
  ui_->lblLine3->hide();
  for (QWidget* w :
       {static_cast<QWidget*>(jyou_[0]), static_cast<QWidget*>(kai_[0]),
        static_cast<QWidget*>(bui_[0]), static_cast<QWidget*>(sagyou_[0]),
        static_cast<QWidget*>(nisshi_[0]), static_cast<QWidget*>(ui_->lblHdJyou),
        static_cast<QWidget*>(ui_->lblHdKai), static_cast<QWidget*>(ui_->lblHdBui),
        static_cast<QWidget*>(ui_->lblHdSagyou), static_cast<QWidget*>(ui_->lblHdNisshi),
        static_cast<QWidget*>(ui_->lblGyousya), static_cast<QWidget*>(ui_->cmbGyousya)})
    w->hide();
  // Resizes the dialog to the controls still shown.
  adjustSize();
}

bool B050_日報入力::FillLists() {
  engine::Recordset rs;
  // Compact trades have no contractor list to fill.
  if (!compact_) {
    if (!AppSql::SelGyousya(rs, 0)) {
      ShowError(msg::MasterReadFailed("業者"));
      return false;
    }
    FillList(ui_->cmbGyousya, rs, "業者名");
  }
  if (!AppSql::SelHosoku(rs, 0)) {
    ShowError(msg::MasterReadFailed("補足"));
    return false;
  }
  // The same part list fills all four boxes; FillList rewinds the recordset for each one.
  for (widgets::ComboBox* box : bui_)
    FillList(box, rs, "補足");
  if (!AppSql::SelSagyou(rs, 工種CD_, 職種CD_, 0)) {
    ShowError(msg::MasterReadFailed("作業内容"));
    return false;
  }
  for (widgets::ComboBox* box : sagyou_)
    FillList(box, rs, "内容");
  if (!AppSql::SelKai(rs)) {
    ShowError(msg::MasterReadFailed("階"));
    return false;
  }
  for (widgets::ComboBox* box : kai_) {
    // An empty first item lets a line have no floor.
    box->addItem(QString());
    FillList(box, rs, "階");
  }
  return true;
}

// The day's row when it has man-days, else the latest earlier row, else the
// day's own row; `found` is false when there is none of them.
bool B050_日報入力::FindValues(engine::Recordset& values, bool& found) {
  engine::Recordset day;
  // Notes whether the day has a row, its version and its values as seen. A version of 0 makes
  // SaveLog insert, and the seen values are the base for conflict checks.
  if (!AppSql::SelNisshi(day, 棟区分_, day_, 工種CD_, 職種CD_, false)) return false;
  exists_ = !day.Eof();
  version_ = exists_ ? AppSql::RowVersion(day) : 0;
  seenRow_ = exists_ ? AppSql::NisshiReader(day).Read() : AppSql::NisshiRow{};
  // A day row whose total man-days is zero counts as not filled in, so the latest earlier row is
  // proposed instead.
  if (exists_ && day.Cur("人工合計") != engine::Currency()) {
    values = std::move(day);
    found = true;
    return true;
  }
  engine::Recordset earlier;
  if (!AppSql::SelNisshi(earlier, 棟区分_, day_, 工種CD_, 職種CD_, true)) return false;
  // With no day row and no earlier row, found is false and empty lines are shown. With a day row
  // of zero man-days and no earlier row, the day row itself is shown.
  found = exists_ || !earlier.Eof();
  values = earlier.Eof() ? std::move(day) : std::move(earlier);
  return true;
}

int B050_日報入力::DataDisp() {
  ui_->lblGyousya->setVisible(!compact_);
  ui_->cmbGyousya->setVisible(!compact_);
  if (!FillLists()) return 0;
  const QString name = QString::fromStdString(職種名_);
  // The name gets the dialog width less a line label and a 40-pixel margin.
  widgets::SetCutText(ui_->lblSyokushuName, name, width() - ui_->lblLine0->width() - 40);
  QLabel* lines[] = {ui_->lblLine0, ui_->lblLine1, ui_->lblLine2, ui_->lblLine3};
  for (int i = 0; i < 4; ++i)
    widgets::SetCutText(lines[i], name + QString::fromUtf8(kFullWidthDigits[i]), lines[i]->width(),
                        Qt::ElideMiddle);
  engine::Recordset values;
  if (!FindValues(values, haveValues_)) {
    ShowError(msg::TableReadFailed("作業日誌"));
    return 0;
  }
  if (haveValues_)
    ShowValues(values);
  else
    ShowNoValues();
  return -1;
}

void B050_日報入力::ShowValues(const engine::Recordset& rs) {
  ShowStored(ui_->cmbGyousya, rs.Text("業者名"));
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    ShowStored(bui_[i], rs.Text("補足" + n));
    ShowStored(sagyou_[i], rs.Text("内容" + n));
    (void)ninku_[i]->SetValue(rs.Cur("人工" + n).ToDouble());
    jyou_[i]->setChecked(rs.Long("常傭" + n) != 0);
    nisshi_[i]->setChecked(rs.Long("表示" + n) != 0);
    // The floor is set as it is stored, without the trimming and empty-text skip of ShowStored.
    kai_[i]->SetText(QString::fromStdString(rs.Text("階" + n)));
  }
}

void B050_日報入力::ShowNoValues() {
  for (int i = 0; i < 4; ++i) {
    (void)ninku_[i]->SetValue(0);
    // With nothing to propose, each line starts at 0 man-days and is shown in the log.
    nisshi_[i]->setChecked(true);
  }
}

// ---- Saving ----

void B050_日報入力::Confirm() {
  // Set on every OK press, even when the save below fails.
  NippouEntered = true;
  if (DataUpdate() != -1) return;
  // Display returns this -1 after a save, or after the stored values were taken.
  result_ = -1;
  accept();
}

// Typed contractors, parts and contents go into their masters once: an
// entry already there (also from an earlier, failed save) is not added again.
bool B050_日報入力::LearnMasters() {
  const std::string gyousya = TrimUnicodeSpaces(ui_->cmbGyousya->Text().toStdString());
  // The compact form hides the contractor: its stored text is kept, not learnt.
  if (!compact_ && ui_->cmbGyousya->IsTyped() && !gyousya.empty() &&
      AppSql::SelGyousyaID(gyousya) == 0 && !AppSql::InsGyousya(gyousya, "", "", "", "")) {
    ShowError("業者マスタの書込に失敗しました.");
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    const std::string bui = TrimUnicodeSpaces(bui_[i]->Text().toStdString());
    if (bui_[i]->IsTyped() && !bui.empty() && !HosokuExists(bui) && !AppSql::InsHosoku(bui)) {
      ShowError("補足マスタの書込に失敗しました.");
      return false;
    }
    const std::string naiyou = TrimUnicodeSpaces(sagyou_[i]->Text().toStdString());
    if (sagyou_[i]->IsTyped() && !naiyou.empty() &&
        AppSql::SelSagyouID(工種CD_, 職種CD_, naiyou) == 0 &&
        !AppSql::InsSagyou(工種CD_, 職種CD_, naiyou)) {
      ShowError("作業内容マスタの書込に失敗しました.");
      return false;
    }
  }
  return true;
}

AppSql::NisshiRow B050_日報入力::CollectRow() const {
  AppSql::NisshiRow row;
  row.棟区分 = 棟区分_;
  row.日付 = day_;
  row.工種CD = 工種CD_;
  row.職種CD = 職種CD_;
  row.業者名 = TrimUnicodeSpaces(ui_->cmbGyousya->Text().toStdString());
  for (int i = 0; i < 4; ++i) {
    auto& e = row.入力[i];
    e.人工 = ManDays(ninku_[i]);
    row.人工合計 += e.人工;
    e.常傭 = jyou_[i]->isChecked() ? 1 : 0;
    e.補足 = TrimUnicodeSpaces(bui_[i]->Text().toStdString());
    e.内容 = TrimUnicodeSpaces(sagyou_[i]->Text().toStdString());
    // Looked up after LearnMasters, so a content typed just now already has its master entry; an
    // empty content gets 0.
    e.内容CD = e.内容.empty() ? 0 : static_cast<int>(AppSql::SelSagyouID(工種CD_, 職種CD_, e.内容));
    e.表示 = nisshi_[i]->isChecked() ? 1 : 0;
    e.階 = TrimUnicodeSpaces(kai_[i]->Text().toStdString());
  }
  // Only the day-information row carries the weather that DataUpdate read; other rows leave those
  // fields at their defaults.
  if (IsDayInfoTrade(工種CD_, 職種CD_)) {
    row.天候 = 天候_;
    row.最高気温 = 最高気温_;
    row.最低気温 = 最低気温_;
  }
  return row;
}

namespace {

// The fields of the daily input, as the clerk names them, and their text.
std::vector<std::pair<std::string, std::string>> DailyTexts(const AppSql::NisshiRow& r) {
  // The same fields in the same order for every row, so SaveLog can compare the three lists index
  // by index.
  std::vector<std::pair<std::string, std::string>> out = {{"業者名", r.業者名}};
  for (int i = 0; i < 4; ++i) {
    const auto& e = r.入力[i];
    const std::string n = kFullWidthDigits[i];
    out.insert(out.end(), {{"人工数" + n, e.人工.ToFixed(1)},
                           {"常傭" + n, e.常傭 != 0 ? "○" : ""},
                           {"階" + n, e.階},
                           {"部位" + n, e.補足},
                           {"作業内容" + n, e.内容},
                           {"日報表示" + n, e.表示 != 0 ? "○" : ""}});
  }
  return out;
}

}  // namespace

// Saves the day's row guarded by the 版 read with it. When another PC saved
// the row meanwhile (or made it, when this one was to insert it), the fields
// it changed that differ from the typed ones are shown before anything is
// written; a change of other fields only (vehicles, memo lines) is no
// conflict. The row as stored is then the one seen.
B050_日報入力::LogSave B050_日報入力::SaveLog(AppSql::NisshiRow row) {
  for (;;) {
    AppSql::NisshiRow current;
    int version = 0;
    // A version of 0 means no row was seen, so this save inserts.
    const bool insert = version_ == 0;
    const AppSql::SaveResult result =
        AppSql::SaveNisshiRow(AppSql::NisshiMode::Daily, row, version_, &current, &version);
    if (result == AppSql::SaveResult::Failed) {
      ShowError(insert ? msg::TableInsertFailed("作業日誌") : msg::TableUpdateFailed("作業日誌"));
      return LogSave::Failed;
    }
    if (result == AppSql::SaveResult::Saved) {
      version_ = version;
      seenRow_ = row;
      exists_ = true;
      // Only an update in mode 1 also writes the work instruction row; an insert, or any other
      // mode, stops here.
      if (insert || mode_ != 1) return LogSave::Saved;
      return UpdateSiji(row) ? LogSave::Saved : LogSave::Failed;
    }
    const auto seen = DailyTexts(seenRow_), now = DailyTexts(current), typed = DailyTexts(row);
    ConflictRequest request;
    request.what = 職種名_ + " " + day_;
    // A field is listed when the other PC changed it since it was read (on an insert every field
    // counts) and the stored text differs from the typed one. For example, with 2.0 seen, 3.0
    // stored now and 2.5 typed, the field is listed; with 3.0 typed, it is not.
    for (size_t f = 0; f < now.size(); ++f)
      if ((insert || now[f] != seen[f]) && now[f] != typed[f])
        request.items.push_back({now[f].first, now[f].second, typed[f].second});
    // The weather belongs to the main works: the stored one is kept.
    row.天候 = current.天候;
    row.最高気温 = current.最高気温;
    row.最低気温 = current.最低気温;
    // With nothing listed, or when the user keeps their own values, the loop saves the typed row
    // again against the new version.
    if (!request.items.empty() && Svc().ResolveConflict(request) == ConflictChoice::TakeTheirs) {
      version_ = version;
      seenRow_ = current;
      return LogSave::Taken;
    }
    version_ = version;  // the typed values go over the row as stored now
    seenRow_ = current;
  }
}

bool B050_日報入力::UpdateSiji(const AppSql::NisshiRow& row) {
  AppSql::SijiRow siji;
  siji.棟区分 = 棟区分_;
  siji.工種CD = 工種CD_;
  siji.職種CD = 職種CD_;
  siji.行番 = 0;
  siji.業者名 = row.業者名;
  // The planned man-days take the row's total.
  siji.予定人工 = row.人工合計;
  for (int i = 0; i < 4; ++i) {
    siji.入力[i].階 = row.入力[i].階;
    siji.入力[i].内容補足 = row.入力[i].補足;
    siji.入力[i].作業内容 = row.入力[i].内容;
  }
  if (!AppSql::UpdSiji(AppSql::SijiMode::Log, siji)) {
    ShowError(msg::TableUpdateFailed("作業指示書"));
    return false;
  }
  return true;
}

// Guards, office staff and every trade of work type 11 start each new day
// with the same entries; the other trades keep only their contractor.
bool B050_日報入力::KeepsEntries() const {
  return (工種CD_ == 10 && (職種CD_ == 63 || 職種CD_ == 64)) || 工種CD_ == 11;
}

bool B050_日報入力::SaveRenzoku(const AppSql::NisshiRow& row) {
  AppSql::RenzokuRow keep;
  keep.棟区分 = 棟区分_;
  keep.工種CD = 工種CD_;
  keep.職種CD = 職種CD_;
  keep.業者名 = row.業者名;
  // Other trades store only the contractor; their entries keep their defaults.
  if (KeepsEntries()) {
    keep.人工合計 = row.人工合計;
    for (int i = 0; i < 4; ++i) {
      const auto& e = row.入力[i];
      keep.入力[i] = {e.人工, e.常傭, e.補足, e.内容CD, e.内容};
    }
  }
  engine::Recordset rs;
  if (!AppSql::SelRenzoku(rs, 棟区分_, 工種CD_, 職種CD_)) {
    ShowError(msg::TableReadFailed("連続入力"));
    return false;
  }
  // Updates the trade's carry-over row when one exists, else inserts it.
  if (!rs.Eof()) {
    if (AppSql::UpdRenzoku(keep)) return true;
    ShowError(msg::TableUpdateFailed("連続入力"));
    return false;
  }
  if (AppSql::InsRenzoku(keep)) return true;
  ShowError(msg::TableInsertFailed("連続入力"));
  return false;
}

int B050_日報入力::DataUpdate() {
  // The weather is read fresh for the day, so saving the day-information row writes what is stored
  // now.
  if (!AppSql::SelTenki(std::to_string(棟区分_), day_, 天候_, 最高気温_, 最低気温_)) {
    ShowError("天候の取得に失敗しました.");
    return 0;
  }
  if (!LearnMasters()) return 0;
  const AppSql::NisshiRow row = CollectRow();
  switch (SaveLog(row)) {
    case LogSave::Failed:
      return 0;
    case LogSave::Taken:
      return -1;  // the caller shows the stored values
    case LogSave::Saved:
      break;
  }
  // The carry-over row is written only after the typed row was saved, not when the stored values
  // were taken.
  if (!SaveRenzoku(row)) return 0;
  return -1;
}

int B050_日報入力::Display(QWidget* parent, int mode, int 棟区分, const std::string& day,
                           int 工種CD, int 職種CD, const std::string& 職種名,
                           const std::string& person, bool& changed) {
  B050_日報入力 dialog(parent, mode, 棟区分, day, 工種CD, 職種CD, 職種名, person);
  changed = false;
  if (!dialog.Load()) return 0;
  widgets::FocusFirstEmpty({dialog.ui_->cmbGyousya, dialog.ui_->imNinku0});
  dialog.exec();
  // changed reports edits made after loading, even when the dialog was cancelled.
  changed = dialog.Changed();
  return dialog.Result();
}

}  // namespace korva
