// F010_初期設定: frame, load, save, the overview and the work-log format.
#include "settings/f010_initial_settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <optional>

#include "app/a010_main_menu.h"
#include "app/grid/grid.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/number_box.h"
#include "app/widgets/refusal.h"
#include "app/widgets/tab_control.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql_guard.h"
#include "data/app_state.h"
#include "data/settings_check.h"
#include "data/start_up.h"
#include "settings/f010_common.h"
#include "ui_f010_initial_settings.h"

namespace korva {

using settings::Error;
using settings::Q;

namespace {

constexpr int kSyoshikiRows = 20;
constexpr int kSpareTouRows = 10;

// Sets a value from the loaded row into a box; an empty box for none.
void ShowNumber(widgets::NumberBox* box, long long value) {
  if (!box->SetValue(static_cast<double>(value))) box->ClearValue();
}

int NumberOf(const widgets::NumberBox* box) {
  return static_cast<int>(box->Value().value_or(0.0));
}

// Two format tables with the same lines (work type, line number, trade).
template <typename Line>
bool SameCodes(const std::vector<Line>& a, const std::vector<Line>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.工種CD == y.工種CD && x.行番 == y.行番 && x.職種CD == y.職種CD;
  });
}

// Runs `steps` in one transaction of `db`: all of it is kept or none. The
// steps show their own failures; `failure` is shown when the transaction
// itself cannot start or commit (a failed commit is rolled back too).
template <typename Steps>
bool InOneTransaction(engine::Database& db, const std::string& failure, Steps steps) {
  if (!db.BeginTrans()) {
    Error(failure);
    return false;
  }
  bool ok = steps();
  if (ok && !db.CommitTrans()) {
    Error(failure);
    ok = false;
  }
  if (!ok && db.InTransaction()) (void)db.Rollback();
  return ok;
}

constexpr const char* kCloseUnsaved = "変更を保存せずに終了します。よろしいですか？";
// After the data file's part was written and the master file's part failed.
constexpr const char* kClosePartlySaved =
    "「概要」と「積算数量」の変更は保存しました.\r"
    "「日報の書式」と集計項目の変更は保存されていません.\r"
    "保存されていない変更を破棄して終了します。よろしいですか？";

}  // namespace

F010_初期設定::F010_初期設定(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::F010_初期設定>()) {
  ui_->setupUi(this);
  setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowContextHelpButtonHint);
  rep_[0] = {ui_->txtFile0,    ui_->txtSheet0,   ui_->cmbKoumoku0, ui_->lstSyokushu0,
             ui_->lstSyuukei0, ui_->lblSyuukei0, ui_->cmdAdd0,     ui_->cmdAddAll0};
  rep_[1] = {ui_->txtFile1,    ui_->txtSheet1,   ui_->cmbKoumoku1, ui_->lstSyokushu1,
             ui_->lstSyuukei1, ui_->lblSyuukei1, ui_->cmdAdd1,     ui_->cmdAddAll1};
  rep_[2] = {ui_->txtFile2,    ui_->txtSheet2,   ui_->cmbKoumoku2, ui_->lstSyokushu2,
             ui_->lstSyuukei2, ui_->lblSyuukei2, ui_->cmdAdd2,     ui_->cmdAddAll2};
  // The sheet names of the construction and attendance reports come from the
  // settings row; only the free-form report's is shown.
  for (int p = 0; p < 2; ++p) {
    findChild<QLabel*>(QStringLiteral("lblSheet%1").arg(p))->hide();
    rep_[p].sheet->hide();
  }
  ui_->txtKoujiName->setAttribute(Qt::WA_InputMethodEnabled, true);
  ui_->imChika->SetRange(0, 2);
  ui_->imChijou->SetRange(0, 30);
  ui_->imChika->setToolTip(QStringLiteral("地下の階数は0～2の範囲で入力してください."));
  ui_->imChijou->setToolTip(QStringLiteral("地上の階数は0～30の範囲で入力してください."));
  ui_->imYear->SetRange(0, 99);
  ui_->imMonth->SetRange(1, 12);
  ui_->imDay->SetRange(1, 31);
  ui_->imSuuryou->SetFormat(QStringLiteral("#,##0.0000"));
  ui_->imSuuryou->SetRange(0, settings::kMaxQuantity);
  ui_->imSuuryou->setToolTip(QStringLiteral("0以上の数量を小数4桁まで入力してください."));
  for (QWidget* box : {static_cast<QWidget*>(ui_->imChika), static_cast<QWidget*>(ui_->imChijou),
                       static_cast<QWidget*>(ui_->imSuuryou)})
    box->installEventFilter(this);
  SetUpGrids();
  // The grids keep the width of their columns; the quantities' lists and
  // floor grid take the tab's spare height.
  ui_->spTou->setMaximumWidth(ui_->spTou->ColWidthToPixels(44));
  ui_->spSyoshiki->setMaximumWidth(ui_->spSyoshiki->ColWidthToPixels(34));
  ui_->layTab0->setAlignment(ui_->spTou, Qt::AlignLeft);
  ui_->layTab1->setAlignment(ui_->spSyoshiki, Qt::AlignLeft);
  for (int row : {3, 4, 5})
    ui_->layTab5->setRowStretch(row, 1);
  WireControls();
  ui_->cmdClose->setDefault(true);
  resize(kOpenWidth, kOpenHeight);
}

F010_初期設定::~F010_初期設定() = default;

void F010_初期設定::Display(QWidget* parent) {
  if (parent == nullptr) parent = A010_初期メニュー::Current();
  F010_初期設定 screen(parent);
  // Shown while it loads, so modal from the start: exec() on a window that is
  // already up would leave the menu usable behind it.
  screen.setWindowModality(Qt::ApplicationModal);
  screen.show();
  (void)screen.Load();
  screen.exec();
}

void F010_初期設定::Register() {
  RegisterScreen(ScreenId::初期設定, [] { Display(); });
}

widgets::TabControl* F010_初期設定::tabSettei() const {
  return ui_->tabSettei;
}
Grid* F010_初期設定::spTou() const {
  return ui_->spTou;
}
Grid* F010_初期設定::spSyoshiki() const {
  return ui_->spSyoshiki;
}
Grid* F010_初期設定::spKai() const {
  return ui_->spKai;
}
QComboBox* F010_初期設定::cmbKousyu() const {
  return ui_->cmbKousyu;
}
QLabel* F010_初期設定::lblMessage() const {
  return ui_->lblMessage;
}

void F010_初期設定::SetUpGrids() {
  Grid* tou = ui_->spTou;
  tou->SetMaxCols(1);
  tou->SetMaxRows(0);
  tou->SetText(1, 0, "棟名または工区名を入力");
  tou->SetColWidth(1, 40);
  tou->SetCol(1);
  tou->SetRow(-1);
  tou->SetCellType(grid::CellType::MakeEdit(50));

  Grid* fmt = ui_->spSyoshiki;
  fmt->SetMaxCols(1);
  fmt->SetMaxRows(0);
  fmt->SetText(1, 0, "職種");
  fmt->SetColWidth(1, 30);
  fmt->SetComboDropOnClick(true);

  Grid* kai = ui_->spKai;
  kai->SetMaxCols(2);
  kai->SetMaxRows(0);
  kai->SetText(1, 0, "階");
  kai->SetText(2, 0, "積算数量");
  kai->SetColWidth(1, 8);
  kai->SetColWidth(2, 18);
  kai->SetCol(1);
  kai->SetRow(-1);
  kai->SetCellType(grid::CellType::MakeStatic());
  kai->SetLock(true);
  kai->SetCol(2);
  kai->SetCellType(grid::CellType::MakeDecimal(4, 0, settings::kMaxQuantity));
  kai->setToolTip(QStringLiteral("0以上の数量を小数4桁まで入力してください."));
}

void F010_初期設定::WireControls() {
  connect(ui_->cmdClose, &QPushButton::clicked, this, [this] { (void)TryClose(); });
  connect(ui_->tabSettei, &widgets::TabControl::TabChanged, this,
          [this](int tab) { TabChanged(tab); });
  for (QRadioButton* opt : {ui_->optTou0, ui_->optTou1}) {
    connect(opt, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked && loaded_) OptionChanged();
    });
  }
  connect(ui_->spTou, &Grid::Change, this, [this](int, int row) {
    if (loaded_) TouChanged(row);
  });
  connect(ui_->spSyoshiki, &Grid::Change, this, [this](int, int row) {
    if (loaded_) SyoshikiChanged(row);
  });
  connect(ui_->cmbKousyu, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (loaded_ && !filling_) KousyuSelected(index);
  });
  for (int p = 0; p < kReports; ++p)
    WireReportTab(p);
  WireQuantities();
}

// ---- Refused input ----

bool F010_初期設定::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<widgets::NumberBox*>(watched);
  const bool ends = event->type() == QEvent::FocusOut ||
                    (event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
  if (box != nullptr && ends) CheckTyped(box);
  return QDialog::eventFilter(watched, event);
}

bool F010_初期設定::CheckTyped(widgets::NumberBox* box) {
  const int places = box == ui_->imSuuryou ? 4 : 0;
  if (!settings::Acceptable(box->text(), places, box->Min(), box->Max())) {
    // The box keeps its stored value; the status line says what is allowed.
    const std::optional<double> kept = box->Value();
    if (kept)
      (void)box->SetValue(*kept);
    else
      box->ClearValue();
    Status(box->toolTip(), box);
    return false;
  }
  Corrected(box);
  return true;
}

void F010_初期設定::Status(const QString& text, const QObject* about) {
  ui_->lblMessage->setText(text);
  statusAbout_ = about;
}

void F010_初期設定::Corrected(const QObject* about) {
  if (about == nullptr || statusAbout_ != about) return;
  ui_->lblMessage->clear();
  statusAbout_ = nullptr;
}

// ---- Load ----

bool F010_初期設定::Load() {
  Hourglass busy;
  ui_->tabSettei->SetCurrentTab(kGaiyou);
  for (int t = kSyoshiki; t <= kHenkou1; ++t)
    ui_->tabSettei->widget(t)->setEnabled(false);
  if (!LoadData()) {
    busy.Done();
    return false;
  }
  for (int t : {kKoujiHoukoku, kKanryou, kHenkou1, kHenkou2})
    ui_->tabSettei->SetTabHidden(t, true);
  for (auto& r : rep_)
    r.label->clear();
  loaded_ = true;
  busy.Done();
  // The attendance items come from the site's workbook without a word when
  // it cannot be read; the button reports why.
  SetKoumoku(1, true);
  return true;
}

void F010_初期設定::ClearData() {
  lines_.clear();
  format_.clear();
  trades_.clear();
  groups_.clear();
  groupTrades_.clear();
  group_ = 0;
  ui_->cmbTani->clear();
  ui_->lstSyoku->clear();
  ui_->spKai->SetMaxRows(0);
  ui_->spSyoshiki->SetMaxRows(0);
  selTou_ = -1;
  selKou_ = selSyoku_ = 0;
  rowState_ = 0;
  pending_ = false;
  stored_ = {};
}

bool F010_初期設定::LoadData() {
  settings::Guard filling(filling_);
  ClearData();
  // Settings row.
  AppSql::SyokiSettei loaded;
  engine::Recordset rs;
  if (!AppSql::SelSyokiSettei(loaded)) {
    Error(msg::TableReadFailed("初期設定"));
    return false;
  }
  auto& s = settei_;
  s = loaded;
  // Texts are shown trimmed; the start day as stored.
  for (std::string* text :
       {&s.工事名称, &s.マスタＤＢ名, &s.日報ＤＢ名, &s.工事報告書ファイル名, &s.日誌シート名,
        &s.進捗シート名, &s.出面報告書ファイル名, &s.出面報告書シート名, &s.任意帳票ファイル名,
        &s.任意帳票シート名, &s.任意セル, &s.最終セル})
    *text = TrimUnicodeSpaces(*text);
  startLoaded_ = s.記録開始日;
  if (!AppSql::LockSyokiSettei(setteiVersion_)) setteiVersion_ = 0;
  ui_->txtKoujiName->setText(Q(s.工事名称));
  if (const QDate start = QDate::fromString(Q(startLoaded_), "yyyy/MM/dd"); start.isValid()) {
    ShowNumber(ui_->imYear, std::stoll("0" + DateEdit(startLoaded_, 1)));
    ShowNumber(ui_->imMonth, start.month());
    ShowNumber(ui_->imDay, start.day());
  } else {
    ui_->imYear->ClearValue();
    ui_->imMonth->ClearValue();
    ui_->imDay->ClearValue();
  }
  startShown_ = {ui_->imYear->text(), ui_->imMonth->text(), ui_->imDay->text()};
  ShowNumber(ui_->imChika, s.地下);
  ShowNumber(ui_->imChijou, s.地上);
  ui_->txtStartCell->setText(Q(s.任意セル));
  ui_->txtEndCell->setText(Q(s.最終セル));
  ui_->txtMasterDb->setText(Q(s.マスタＤＢ名));
  ui_->txtDataDb->setText(Q(s.日報ＤＢ名));
  rep_[0].file->setText(Q(s.工事報告書ファイル名));
  rep_[1].file->setText(Q(s.出面報告書ファイル名));
  rep_[2].file->setText(Q(s.任意帳票ファイル名));
  rep_[0].sheet->setText(Q(s.日誌シート名));
  rep_[1].sheet->setText(Q(s.出面報告書シート名));
  rep_[2].sheet->setText(Q(s.任意帳票シート名));
  ui_->txtSinchoku->setText(Q(s.進捗シート名));
  {
    const QSignalBlocker b0(ui_->optTou0), b1(ui_->optTou1);
    (s.棟別指示 == 0 ? ui_->optTou1 : ui_->optTou0)->setChecked(true);
  }
  if (!OptionChanged()) return false;

  // Units.
  if (!AppSql::SelTani(rs)) {
    Error(msg::TableReadFailed("単位"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext())
    ui_->cmbTani->addItem(Q(TrimUnicodeSpaces(rs.Text("単位名"))));

  // Work-log format: the quantities' trade list, one entry per line.
  if (!AppSql::SelNisshiSyoshiki(rs)) {
    Error(msg::TableReadFailed("作業日誌書式"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    Line line{static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("行番")),
              static_cast<int>(rs.Long("職種CD")), TrimUnicodeSpaces(rs.Text("職種名"))};
    lines_.push_back(line);
    auto* entry = new QListWidgetItem(line.職種名.empty() ? QStringLiteral(" ") : Q(line.職種名));
    entry->setData(Qt::UserRole, line.工種CD);
    entry->setData(Qt::UserRole + 1, line.職種CD);
    ui_->lstSyoku->addItem(entry);
  }
  format_ = lines_;

  // Trades, read after the upgrade so that the report cells an older master
  // kept on its format lines are there.
  CheckSyokushuUpgrade();
  if (!AppSql::SelSyokushu(rs, 0, 0)) {
    Error(msg::TableReadFailed("職種"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    Trade t;
    t.工種CD = static_cast<int>(rs.Long("工種CD"));
    t.職種CD = static_cast<int>(rs.Long("職種CD"));
    t.職種名 = TrimUnicodeSpaces(rs.Text("職種名"));
    t.cell = {TrimUnicodeSpaces(rs.Text("XL工事報告書")),
              TrimUnicodeSpaces(rs.Text("XL出面報告書")), TrimUnicodeSpaces(rs.Text("XL任意帳票"))};
    t.saved = t.cell;
    t.version = AppSql::RowVersion(rs);
    trades_.push_back(std::move(t));
  }

  // Floors of the settings row.
  if (!RefillKai(0, 0)) return false;

  // Work types: the format grid starts on the first; the list above it
  // chooses another.
  if (!AppSql::SelKousyu(rs)) {
    Error(msg::TableReadFailed("工種"));
    return false;
  }
  ui_->cmbKousyu->clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    groups_.push_back(static_cast<int>(rs.Long("工種CD")));
    const std::string name = TrimUnicodeSpaces(rs.Text("工種名"));
    ui_->cmbKousyu->addItem(name.empty() ? QString::number(groups_.back()) : Q(name));
  }
  ui_->cmbKousyu->setCurrentIndex(groups_.empty() ? -1 : 0);
  if (!groups_.empty() && !SyoshikiFill(groups_.front())) return false;

  // The first trade of the quantities, shown once its floors are there.
  if (ui_->lstSyoku->count() > 0) {
    {
      const QSignalBlocker block(ui_->lstSyoku);
      ui_->lstSyoku->setCurrentRow(0);
    }
    SekisanSelected(true);
  }
  savedFormat_ = format_;
  shownSettei_ = FromScreen();
  return true;
}

// ---- Overview ----

bool F010_初期設定::OptionChanged() {
  // Quantities typed for the building shown are written before the mode
  // changes what a building is.
  if (pending_) (void)SekisanSave();
  const bool perBuilding = ui_->optTou0->isChecked();
  ui_->spTou->setVisible(perBuilding);
  ui_->lstTou->setVisible(perBuilding);
  ui_->lblTou->setVisible(perBuilding);
  if (!perBuilding) {
    SekisanSelected(false);
    return true;
  }
  Grid* sp = ui_->spTou;
  sp->SetCol(1);
  sp->SetRow(-1);
  sp->ClearText();
  {
    const QSignalBlocker block(ui_->lstTou);
    ui_->lstTou->clear();
  }
  engine::Recordset rs;
  if (!AppSql::SelTou(rs)) {
    Error(msg::TableReadFailed("棟名"));
    return false;
  }
  // Each building sits in the grid row of its number; a number without a
  // row (a nameless building removed) leaves an empty grid row.
  std::vector<Building> loaded(1);
  for (; !rs.Eof(); rs.MoveNext()) {
    const int number = static_cast<int>(rs.Long("棟区分"));
    if (number < 1) continue;
    if (static_cast<int>(loaded.size()) <= number) loaded.resize(static_cast<size_t>(number) + 1);
    const std::string name = TrimUnicodeSpaces(rs.Text("棟名"));
    loaded[number] = Building{name, name, false, true};
  }
  const int n = static_cast<int>(loaded.size()) - 1;
  loaded.resize(static_cast<size_t>(n + kSpareTouRows + 1));
  tou_ = std::move(loaded);
  sp->SetMaxRows(n + kSpareTouRows);
  {
    const QSignalBlocker block(ui_->lstTou);
    for (int i = 1; i <= n; ++i) {
      if (tou_[i].name.empty()) continue;
      (void)sp->SetText(1, i, tou_[i].name);
      auto* entry = new QListWidgetItem(Q(tou_[i].name));
      entry->setData(Qt::UserRole, i);
      ui_->lstTou->addItem(entry);
    }
    if (ui_->lstTou->count() > 0) ui_->lstTou->setCurrentRow(0);
  }
  touChanged_ = true;
  SekisanSelected(false);
  return true;
}

void F010_初期設定::TouChanged(int row) {
  if (row < 1) return;
  if (static_cast<size_t>(row) >= tou_.size()) tou_.resize(static_cast<size_t>(row) + 1);
  Building& b = tou_[row];
  const std::string name = TrimUnicodeSpaces(ui_->spTou->GetText(1, row).toStdString());
  if (name.empty() && !b.name.empty()) {
    // A building that records belong to keeps its name: without one it
    // could be neither chosen nor removed.
    std::string table;
    const bool read = AppSql::CntTouSansyou(row, table);
    if (!read || !table.empty()) {
      (void)ui_->spTou->SetText(1, row, Q(b.name));
      if (!read) {
        Error(table + msg::kTableReadFailed);
        return;
      }
      const QString why =
          QStringLiteral("この棟／工区には%1の記録があるため、名前を空にできません.").arg(Q(table));
      widgets::ExplainRefusal(ui_->spTou, why);
      Status(why, ui_->spTou);
      return;
    }
  }
  touChanged_ = true;
  b.name = name;
  b.changed = true;
  Corrected(ui_->spTou);
  RebuildTouList();
}

// ---- Work-log format ----

bool F010_初期設定::SyoshikiFill(int 工種CD) {
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 工種CD, 0)) {
    Error(msg::TableReadFailed("職種"));
    return false;
  }
  group_ = 工種CD;
  groupTrades_.clear();
  QStringList names;
  for (; !rs.Eof(); rs.MoveNext()) {
    groupTrades_.push_back(static_cast<int>(rs.Long("職種CD")));
    names << Q(TrimUnicodeSpaces(rs.Text("職種名")));
  }
  const int lines = AppSql::SelKousyuRows(工種CD);
  Grid* sp = ui_->spSyoshiki;
  sp->SetReDraw(false);
  sp->SetMaxRows(0);
  sp->SetCol(1);
  sp->SetRow(-1);
  sp->SetCellType(grid::CellType::MakeCombo(names, 12));
  sp->SetMaxRows(std::max(kSyoshikiRows, lines));
  for (const Line& line : format_)
    if (line.工種CD == 工種CD && line.行番 >= 1 && line.行番 <= sp->MaxRows())
      (void)sp->SetText(1, line.行番, line.職種名);
  sp->SetMaxRows(lines);
  sp->SetReDraw(true);
  return true;
}

void F010_初期設定::KousyuSelected(int index) {
  if (index < 0 || index >= static_cast<int>(groups_.size()) || groups_[index] == group_) return;
  // A line still being edited belongs to the work type shown until now.
  if (ui_->spSyoshiki->EditMode()) {
    ui_->spSyoshiki->SetEditMode(false);
    QCoreApplication::processEvents();
  }
  settings::Guard filling(filling_);
  if (SyoshikiFill(groups_[index])) return;
  // The grid still shows the work type it showed; so does the list.
  const auto at = std::find(groups_.begin(), groups_.end(), group_);
  ui_->cmbKousyu->setCurrentIndex(at == groups_.end() ? -1
                                                      : static_cast<int>(at - groups_.begin()));
}

void F010_初期設定::SyoshikiChanged(int row) {
  if (row < 1 || group_ == 0) return;
  Grid* sp = ui_->spSyoshiki;
  const std::string name = TrimUnicodeSpaces(sp->GetText(1, row).toStdString());
  sp->SetCol(1);
  sp->SetRow(row);
  // The entry picked carries its trade, so two trades of one name stay apart.
  const int picked = sp->ComboCurSel();
  int code = 0;
  if (picked >= 0 && picked < static_cast<int>(groupTrades_.size()))
    code = groupTrades_[picked];
  else if (!name.empty())
    code = static_cast<int>(AppSql::SelSyokushuCD(group_, name));
  auto it = std::find_if(format_.begin(), format_.end(),
                         [&](const Line& l) { return l.工種CD == group_ && l.行番 == row; });
  if (it == format_.end()) {
    format_.push_back(Line{group_, row, code, name});
  } else {
    it->職種CD = code;
    it->職種名 = name;
  }
  std::stable_sort(format_.begin(), format_.end(), [](const Line& a, const Line& b) {
    return a.工種CD != b.工種CD ? a.工種CD < b.工種CD : a.行番 < b.行番;
  });
}

// ---- Tabs ----

void F010_初期設定::TabChanged(int tab) {
  for (int t = 0; t < ui_->tabSettei->count(); ++t)
    ui_->tabSettei->widget(t)->setEnabled(t == tab);
  if (tab != kSekisan || !loaded_) return;
  // The floors follow the counts of the overview. Typed quantities are
  // written first and the selection is read again, so no quantity lands on
  // another floor's row.
  if (pending_) (void)SekisanSave();
  if (RefillKai(NumberOf(ui_->imChika), NumberOf(ui_->imChijou))) SekisanLoad();
}

// ---- Save and close ----

std::string F010_初期設定::StartDate() const {
  const std::array<QString, 3> shown = {ui_->imYear->text(), ui_->imMonth->text(),
                                        ui_->imDay->text()};
  // Boxes as loaded (above all: empty on a new site) write the stored day back.
  if (shown == startShown_) return startLoaded_;
  const int year = std::stoi("0" + DateEdit(shown[0].toStdString(), 5));
  const QDate day(year, shown[1].toInt(), shown[2].toInt());
  return day.isValid() ? day.toString("yyyy/MM/dd").toStdString() : startLoaded_;
}

AppSql::SyokiSettei F010_初期設定::FromScreen() const {
  AppSql::SyokiSettei s = settei_;
  s.工事名称 = TrimUnicodeSpaces(ui_->txtKoujiName->text().toStdString());
  s.記録開始日 = StartDate();
  s.マスタＤＢ名 = TrimUnicodeSpaces(ui_->txtMasterDb->text().toStdString());
  s.日報ＤＢ名 = TrimUnicodeSpaces(ui_->txtDataDb->text().toStdString());
  s.工事報告書ファイル名 = TrimUnicodeSpaces(rep_[0].file->text().toStdString());
  s.日誌シート名 = TrimUnicodeSpaces(rep_[0].sheet->text().toStdString());
  s.進捗シート名 = TrimUnicodeSpaces(ui_->txtSinchoku->text().toStdString());
  s.出面報告書ファイル名 = TrimUnicodeSpaces(rep_[1].file->text().toStdString());
  s.出面報告書シート名 = TrimUnicodeSpaces(rep_[1].sheet->text().toStdString());
  s.任意帳票ファイル名 = TrimUnicodeSpaces(rep_[2].file->text().toStdString());
  s.任意帳票シート名 = TrimUnicodeSpaces(rep_[2].sheet->text().toStdString());
  s.棟別指示 = ui_->optTou0->isChecked() ? 1 : 0;
  s.地下 = NumberOf(ui_->imChika);
  s.地上 = NumberOf(ui_->imChijou);
  s.任意セル = TrimUnicodeSpaces(ui_->txtStartCell->text().toStdString());
  s.最終セル = TrimUnicodeSpaces(ui_->txtEndCell->text().toStdString());
  return s;
}

bool F010_初期設定::Changed() const {
  if (!loaded_) return false;
  if (pending_ || FromScreen() != shownSettei_ || !SameCodes(format_, savedFormat_)) return true;
  for (const Building& b : tou_)
    if (b.name != b.saved) return true;
  for (const Trade& t : trades_)
    if (t.cell != t.saved) return true;
  return false;
}

bool F010_初期設定::Save() {
  dataKept_ = false;
  // After a failed load nothing is written: what was not read must not be
  // overwritten.
  if (!loaded_) return true;
  if (DataDb.IsServer()) return SaveOnServer();
  if (!SaveData()) return false;
  dataKept_ = true;
  return SaveMaster();
}

bool F010_初期設定::SaveData() {
  const AppSql::SyokiSettei s = FromScreen();
  // What the screen notes as written goes back as it was when the
  // transaction is rolled back, so that a second try writes it all again.
  std::vector<Building> tou = tou_;
  const int rowState = rowState_;
  const bool pending = pending_;
  const AppSql::FloorQuantities stored = stored_;
  const bool ok = InOneTransaction(DataDb, msg::TableUpdateFailed("初期設定"), [&] {
    if (!AppSql::UpdSyokiSettei(s)) {
      Error(msg::TableUpdateFailed("初期設定"));
      return false;
    }
    return SaveTou() && (!pending_ || SekisanSave());
  });
  if (!ok) {
    tou_ = std::move(tou);
    rowState_ = rowState;
    pending_ = pending;
    stored_ = stored;
    return false;
  }
  settei_ = s;
  shownSettei_ = s;
  for (Building& b : tou_)
    b.saved = b.name;
  return true;
}

bool F010_初期設定::SaveMaster() {
  std::vector<Trade> trades = trades_;
  const bool ok = InOneTransaction(MasterDb, msg::TableUpdateFailed("作業日誌書式"),
                                   [&] { return SaveSyoshiki() && SaveSyokushu(); });
  if (!ok) {
    trades_ = std::move(trades);
    return false;
  }
  savedFormat_ = format_;
  for (Trade& t : trades_)
    t.saved = t.cell;
  return true;
}

bool F010_初期設定::SaveSyoshiki() {
  // Inside the master file's transaction: the format is replaced whole or
  // not at all, so a site never stays without its format.
  bool ok = AppSql::DelNisshiSyoshiki();
  for (const Line& line : format_) {
    if (!ok) break;
    ok = AppSql::InsNisshiSyoshiki(line.工種CD, line.行番, line.職種CD);
  }
  if (!ok) Error(msg::TableUpdateFailed("作業日誌書式"));
  return ok;
}

bool F010_初期設定::SaveSyokushu() {
  for (Trade& t : trades_) {
    if (!t.changed) continue;
    if (!AppSql::UpdSyokushu(t.工種CD, t.職種CD, t.cell[0], t.cell[1], t.cell[2], t.職種名)) {
      Error(msg::TableUpdateFailed("作業日誌書式"));
      return false;
    }
    t.changed = false;
  }
  return true;
}

bool F010_初期設定::SaveTou() {
  if (!touChanged_) return true;
  for (size_t i = 1; i < tou_.size(); ++i) {
    Building& b = tou_[i];
    const int number = static_cast<int>(i);
    if (b.name.empty()) {
      // A nameless building is not kept unless records belong to it.
      if (b.stored) {
        std::string table;
        if (!AppSql::CntTouSansyou(number, table)) {
          Error(table + msg::kTableReadFailed);
          return false;
        }
        if (table.empty()) {
          if (!AppSql::DelTou(number)) {
            Error(msg::TableUpdateFailed("棟名"));
            return false;
          }
          b.stored = false;
        }
      }
      b.changed = false;
      continue;
    }
    if (!b.changed) continue;
    if (b.stored ? !AppSql::UpdTou(number, b.name) : !AppSql::InsTou(number, b.name)) {
      Error(b.stored ? msg::TableUpdateFailed("棟名") : msg::TableInsertFailed("棟名"));
      return false;
    }
    // Written rows count as stored: saving again updates them.
    b.stored = true;
    b.changed = false;
  }
  return true;
}

void F010_初期設定::FinishEdits() {
  bool ended = false;
  for (Grid* g : {ui_->spTou, ui_->spSyoshiki, ui_->spKai}) {
    if (!g->EditMode()) continue;
    g->SetEditMode(false);
    ended = true;
  }
  // The grids report the change from the event loop.
  if (ended) QCoreApplication::processEvents();
}

bool F010_初期設定::TryClose() {
  if (closing_) return false;
  settings::Guard busy(closing_);
  FinishEdits();
  saveCancelled_ = false;
  if (!Save() && (saveCancelled_ ||
                  Svc().MsgBox(dataKept_ ? kClosePartlySaved : kCloseUnsaved, MsgIcon::Question,
                               MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes))
    return false;
  QDialog::reject();
  return true;
}

bool F010_初期設定::EscapeClose() {
  if (closing_) return false;
  FinishEdits();
  if (Changed()) {
    switch (AskSaveChanges()) {
      case MsgAnswer::Yes:
        return TryClose();
      case MsgAnswer::No:
        break;
      default:
        return false;
    }
  }
  QDialog::reject();
  return true;
}

// The window's close box ends here (through the dialog's close event).
void F010_初期設定::reject() {
  (void)TryClose();
}

void F010_初期設定::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    (void)EscapeClose();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace korva
