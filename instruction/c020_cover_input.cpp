// C020_表紙入力: layout, loading, person lists, change tracking, saving and
// the toolbar.
#include "instruction/c020_cover_input.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/grid/grid.h"
#include "app/screen_texts.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/dialog_habits.h"
#include "app/widgets/tool_bar.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "instruction/c020_sub_plan.h"
#include "instruction/instruction_links.h"

namespace korva {

using grid::CellType;
using screen::kInsertFailed;
using screen::kReadFailed;
using screen::kUpdateFailed;
using screen::ShowError;
using screen::TableError;

namespace {

constexpr const char* kTable = "作業指示書表紙";
const char* const kWires[] = {"赤", "青", "黄"};

// Widths in characters; index 0 is column 1.
// The hour and minute cells are wider than two digits and their drop-down
// arrow need. The widest text columns (使用揚重機等, 指示事項) start
// narrower than on the printed sheet and take the window's spare width, so
// that every column shows on a 1366 pixel laptop; a longer text than the
// cell shows has its tool tip.
constexpr double kHanWidths[] = {16.75, 6.5, 2, 6.5, 2, 6.5, 2, 6.5, 5, 22, 10.86};
constexpr double kGyoujiWidths[] = {18.75, 6.5, 2, 6.5, 2, 6.5, 2, 6.5, 34};

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

QStringList Hours() {
  QStringList l;
  for (int h = 7; h <= 18; ++h)
    l << QString::number(h);
  return l;
}

QStringList Minutes() {
  return {"00", "10", "20", "30", "40", "50"};
}

void SetColumnType(Grid& g, int col, const CellType& type, bool locked = false) {
  g.SetCol(col);
  g.SetRow(-1);
  g.SetBlockMode(false);
  g.SetCellType(type);
  g.SetLock(locked);
}

// Columns first..first+6 of a time span: hour, "：", minute, "～", hour,
// "：", minute.
void SetTimeColumns(Grid& g, int first, int rows) {
  const CellType hours = CellType::MakeCombo(Hours(), 12);
  const CellType minutes = CellType::MakeCombo(Minutes(), 6);
  const char* fixed[] = {nullptr, "：", nullptr, "～", nullptr, "：", nullptr};
  for (int i = 0; i < 7; ++i) {
    const int c = first + i;
    if (fixed[i] == nullptr) {
      SetColumnType(g, c, (i == 0 || i == 4) ? hours : minutes);
      continue;
    }
    SetColumnType(g, c, CellType::MakeStatic(), true);
    for (int r = 1; r <= rows; ++r)
      g.SetText(c, r, fixed[i]);
  }
}

// The combo list of one cell.
void SetCellList(Grid& g, int col, int row, const QStringList& items) {
  g.SetCol(col);
  g.SetRow(row);
  g.SetBlockMode(false);
  g.SetComboList(items.join(QLatin1Char('\t')));
  g.SetComboMaxDrop(static_cast<int>(items.size()));
}

QLabel* Caption(const char* text, QWidget* parent) {
  return new QLabel(QString::fromUtf8(text), parent);
}

QLineEdit* Line(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromUtf8(name));
  return e;
}

// The persons of the first contractor whose trimmed name is `name`, those
// that are set, trimmed. False when the contractors cannot be read; `found`
// tells whether the contractor is there.
bool PersonsOf(const std::string& name, QStringList& persons, bool& found) {
  persons.clear();
  found = false;
  engine::Recordset rs;
  if (!AppSql::SelGyousya(rs, 0)) return false;
  const std::string wanted = TrimUnicodeSpaces(name);
  for (; !rs.Eof(); rs.MoveNext()) {
    if (TrimUnicodeSpaces(rs.Text("業者名")) != wanted) continue;
    found = true;
    for (int n = 1; n <= 4; ++n) {
      const std::string p = TrimUnicodeSpaces(rs.Text("担当者" + std::to_string(n)));
      if (!p.empty()) persons << Q(p);
    }
    break;
  }
  return true;
}

}  // namespace

// ---- Opening ----

C020_表紙入力::C020_表紙入力(QWidget* parent, const Tou& tou, const std::string& 工事名称,
                             const std::string& day)
    : QDialog(parent), tou_(tou), 工事名称_(工事名称), day_(day) {
  setObjectName("C020_表紙入力");
  setWindowTitle("作業指示書（表紙）");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  printer_ = [this](const Tou& t) { instruction::PrintInstruction(this, t, true); };
  BuildControls();
  BuildGrids();
  BuildMenus();
  Connect();
  // Wide enough for every column at once; on a laptop the window takes the
  // screen's free area, which still shows every row (the grids keep their
  // height, the spare height stays below them).
  widgets::FitOpeningSize(*this, QSize(1240, 760));
}

C020_表紙入力::~C020_表紙入力() = default;

int C020_表紙入力::Display(QWidget* parent, const Tou& tou) {
  AppSql::SyokiSettei settings;
  if (!AppSql::SelSyokiSettei(settings)) {
    TableError("初期設定", kReadFailed);
    return 0;
  }
  const std::string 工事名称 = settings.工事名称;
  std::string day;
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri) || kanri.Eof())
    TableError("管理情報", kReadFailed);
  else
    day = kanri.Text("最終記録日");
  C020_表紙入力 dialog(parent, tou, 工事名称, day);
  if (!dialog.Load()) return 0;
  dialog.saftyBase_->setFocus();
  dialog.exec();
  return 0;
}

void C020_表紙入力::BuildControls() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(6, 0, 6, 6);
  main->setSpacing(4);

  tb_ = new widgets::ToolBar(this);
  tb_->setObjectName("Toolbar1");
  tb_->AddButton("閉じる", "表紙入力の終了");
  tb_->AddButton("印刷", msg::kStartingPrintExcel);
  tb_->AddButton("平面図", "平面図の貼り付け");
  main->addWidget(tb_);

  title_ = new QLabel(QString::fromUtf8("作　業　指　示　書"), this);
  title_->setObjectName("lblStatic_0");
  QFont big = title_->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  title_->setFont(big);
  title_->setAlignment(Qt::AlignCenter);
  main->addWidget(title_);

  auto* heading = new QHBoxLayout();
  date_ = new QLabel(this);
  date_->setObjectName("lblDate");
  koujiName_ = new QLabel(this);
  koujiName_->setObjectName("lblKoujiName");
  heading->addWidget(date_);
  heading->addSpacing(24);
  heading->addWidget(koujiName_, 1);
  main->addLayout(heading);

  auto* form = new QGridLayout();
  form->setHorizontalSpacing(6);
  form->setVerticalSpacing(3);
  saftyBase_ = Line("txtSaftyBase", this);
  quality_ = {Line("txtQualityBase_0", this), Line("txtQualityBase_1", this)};
  enviroment_ = {Line("txtEnviroment_0", this), Line("txtEnviroment_1", this)};
  monthSafty_ = Line("txtMonthSafty", this);
  form->addWidget(Caption("安全基本方針", this), 0, 0);
  form->addWidget(saftyBase_, 0, 1, 1, 3);
  form->addWidget(Caption("品質基本方針", this), 1, 0);
  form->addWidget(quality_[0], 1, 1);
  form->addWidget(quality_[1], 2, 1);
  form->addWidget(Caption("環境目標", this), 1, 2);
  form->addWidget(enviroment_[0], 1, 3);
  form->addWidget(enviroment_[1], 2, 3);
  form->addWidget(Caption("今月の安全指標", this), 3, 0);
  form->addWidget(monthSafty_, 3, 1, 1, 3);
  form->setColumnStretch(1, 1);
  form->setColumnStretch(3, 1);
  main->addLayout(form);

  auto* duty = new QHBoxLayout();
  dutySafty_ = new widgets::ComboBox(this);
  dutySafty_->setObjectName("cmbDutySafty");
  dutySafty_->setMinimumWidth(240);
  charge_ = new widgets::ComboBox(this);
  charge_->setObjectName("cmbCharge");
  charge_->setMinimumWidth(160);
  wire_ = new QComboBox(this);
  wire_->setObjectName("cmbWire");
  for (const char* w : kWires)
    wire_->addItem(QString::fromUtf8(w));
  wire_->setCurrentIndex(-1);
  wire_->setMinimumWidth(70);
  duty->addWidget(Caption("今週の安全当番", this));
  duty->addWidget(dutySafty_);
  duty->addSpacing(12);
  duty->addWidget(Caption("担当", this));
  duty->addWidget(charge_);
  duty->addSpacing(12);
  duty->addWidget(Caption("ワイヤー点検色", this));
  duty->addWidget(wire_);
  duty->addStretch(1);
  main->addLayout(duty);

  main->addWidget(Caption("本日の搬出入予定", this));
}

void C020_表紙入力::BuildGrids() {
  auto* main = static_cast<QVBoxLayout*>(layout());
  const char* labels[] = {"搬出入時間", "本日の予定（行事）"};
  for (int i = 0; i < 2; ++i) {
    const int cols = i == 0 ? kHanCols : kGyoujiCols;
    const int rows = i == 0 ? kHanRows : kGyoujiRows;
    auto* g = new Grid(this, cols, rows);
    g->setObjectName(QString("spHan_%1").arg(i));
    sp_[i] = g;
    g->SetReDraw(false);
    const double* widths = i == 0 ? kHanWidths : kGyoujiWidths;
    for (int c = 1; c <= cols; ++c)
      g->SetColWidth(c, widths[c - 1]);
    g->SetRowHeaderWidth(3);
    auto* label = new QLabel(QString::fromUtf8(labels[i]), g);
    label->setObjectName(QString("picSpLabel_%1").arg(i));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Button);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    spLabel_[i] = label;
    main->addWidget(g);
  }
  main->addStretch(1);
  Grid& han = *sp_[0];
  // The time columns have no header of their own: the laid-over label
  // names them (a blank header, never the column's letter).
  for (int c = 2; c <= 8; ++c) {
    han.SetText(c, 0, "");
    sp_[1]->SetText(c - 1, 0, "");
  }
  sp_[1]->SetText(8, 0, "");
  han.SetText(kColGyousya, 0, "搬入業者");
  han.SetText(kColDaisu, 0, "台数");
  han.SetText(kColYouju, 0, "使用揚重機等");
  han.SetText(kColTantou, 0, "担当者");
  SetColumnType(han, kColGyousya, CellType::MakeCombo());
  SetTimeColumns(han, 2, kHanRows);
  SetColumnType(han, kColDaisu, CellType::MakeInteger(0, 9999));
  SetColumnType(han, kColYouju, CellType::MakeEdit());
  SetColumnType(han, kColTantou, CellType::MakeCombo());
  han.SetFillCol(kColYouju);
  han.SetReDraw(true);

  Grid& gyouji = *sp_[1];
  gyouji.SetText(kColSiji, 0, "本日の安全朝礼･連絡・指示事項");
  SetColumnType(gyouji, kColGyouji, CellType::MakeEdit());
  SetTimeColumns(gyouji, 2, kGyoujiRows);
  // An instruction is stored in 80 Shift-JIS bytes: the cell refuses the
  // character that would not fit, and says so, rather than cutting the
  // text when it is saved.
  CellType siji = CellType::MakeCombo();
  siji.maxBytes = kSijiBytes;
  SetColumnType(gyouji, kColSiji, siji);
  gyouji.SetFillCol(kColSiji);
  gyouji.SetReDraw(true);
}

// The edit menu: the grid last clicked is its target.
void C020_表紙入力::BuildMenus() {
  editMenu_ = new QMenu(QStringLiteral("編集(&E)"), this);
  editMenu_->setObjectName("mnedit");
  QAction* copy = editMenu_->addAction(QStringLiteral("ｺﾋﾟｰ(&C)"));
  copy->setObjectName("mneditcld_0");
  QAction* paste = editMenu_->addAction(QStringLiteral("貼り付け(&P)"));
  paste->setObjectName("mneditcld_1");
  connect(copy, &QAction::triggered, this, [this] { sp_[lastGrid_]->ClipboardCopy(); });
  connect(paste, &QAction::triggered, this, [this] { (void)sp_[lastGrid_]->ClipboardPaste(); });
  // The hidden view menu's item, kept as a window shortcut-free action.
  auto* info = new QAction(QStringLiteral("本日の作業状況(&H)"), this);
  info->setObjectName("mnuViewInfo");
  connect(info, &QAction::triggered, this, [this] { ShowSitePlan(); });
  addAction(info);
}

void C020_表紙入力::Connect() {
  connect(tb_, &widgets::ToolBar::ButtonClick, this, [this](int i) { OnToolbar(i); });
  for (QLineEdit* e :
       {saftyBase_, quality_[0], quality_[1], enviroment_[0], enviroment_[1], monthSafty_})
    connect(e, &QLineEdit::textChanged, this, [this] { SetChanged(); });
  connect(dutySafty_, &widgets::ComboBox::Changed, this, [this] {
    SetChargeList();
    SetChanged();
  });
  connect(charge_, &widgets::ComboBox::Changed, this, [this] { SetChanged(); });
  connect(wire_, &QComboBox::currentIndexChanged, this, [this] { SetChanged(); });
  for (int i = 0; i < 2; ++i) {
    Grid* g = sp_[i];
    connect(g, &Grid::Change, this, [this, i](int col, int row) {
      SetChanged();
      if (i == 0 && col == kColGyousya) SetHanTantouList(row);
    });
    connect(g, &Grid::Click, this, [this, i] { lastGrid_ = i; });
    connect(g, &Grid::RightClick, this, [this, i] {
      lastGrid_ = i;
      editMenu_->popup(QCursor::pos());
    });
    connect(g, &Grid::ColWidthChange, this, [this] { PlaceLabels(); });
    connect(g, &Grid::ScrolledSideways, this, [this] { PlaceLabels(); });
  }
}

// ---- Loading ----

bool C020_表紙入力::Load() {
  loaded_ = false;
  koujiName_->setText(Q(工事名称_ + " " + tou_.棟名));
  date_->setText(day_.empty() ? QString() : Q(DayLabel(day_)));
  SetLists();
  if (!ReadCover()) return false;
  PlaceLabels();
  loaded_ = true;
  return true;
}

// The contractors for the delivery rows and the duty company; the
// instruction texts for the events.
void C020_表紙入力::SetLists() {
  engine::Recordset rs;
  if (!AppSql::SelGyousya(rs, 0)) {
    TableError("業者", kReadFailed);
  } else {
    QStringList names;
    for (; !rs.Eof(); rs.MoveNext())
      names << Q(TrimUnicodeSpaces(rs.Text("業者名")));
    for (int r = 1; r <= kHanRows; ++r)
      SetCellList(*sp_[0], kColGyousya, r, names);
    dutySafty_->addItems(names);
    dutySafty_->setMaxVisibleItems(std::max(1, static_cast<int>(names.size())));
  }
  engine::Recordset siji;
  if (!AppSql::SelSijiNaiyou(siji, 0)) {
    ShowError(msg::MasterReadFailed("指示"));
    return;
  }
  QStringList texts;
  for (; !siji.Eof(); siji.MoveNext())
    texts << Q(TrimUnicodeSpaces(siji.Text("指示内容")));
  for (int r = 1; r <= kGyoujiRows; ++r)
    SetCellList(*sp_[1], kColSiji, r, texts);
}

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

// Fields of the n-th delivery or event row: each name takes the row number.
void AddNumbered(Texts& out, int n, std::initializer_list<std::pair<const char*, std::string>> f) {
  for (const auto& [name, text] : f)
    out.emplace_back(name + std::to_string(n), text);
}

// The fields of a cover row as the clerk names them, and their text.
Texts CoverTexts(const AppSql::HyoushiRow& r) {
  Texts out;
  for (int i = 0; i < AppSql::HyoushiRow::kHeaders; ++i)
    out.emplace_back(AppSql::HyoushiRow::HeaderColumns()[i], r.header[i]);
  for (int n = 1; n <= AppSql::HyoushiRow::kHan; ++n) {
    const auto& h = r.han[n - 1];
    AddNumbered(out, n,
                {{"搬入業者", h.搬入業者},
                 {"搬入時自", h.搬入時自},
                 {"搬入分自", h.搬入分自},
                 {"搬入時至", h.搬入時至},
                 {"搬入分至", h.搬入分至},
                 {"搬入台数", h.搬入台数 == 0 ? "" : std::to_string(h.搬入台数)},
                 {"揚重機等", h.揚重機等},
                 {"担当者", h.担当者}});
  }
  for (int n = 1; n <= AppSql::HyoushiRow::kGyouji; ++n) {
    const auto& g = r.gyouji[n - 1];
    AddNumbered(out, n,
                {{"本日行事", g.本日行事},
                 {"行事時自", g.行事時自},
                 {"行事分自", g.行事分自},
                 {"行事時至", g.行事時至},
                 {"行事分至", g.行事分至},
                 {"指示事項", g.指示事項}});
  }
  return out;
}

}  // namespace

bool C020_表紙入力::ReadCover() {
  Hourglass busy;
  engine::Recordset rs;
  if (!AppSql::SelHyoushi(rs, tou_.棟区分)) {
    TableError(kTable, kReadFailed);
    return false;
  }
  version_ = AppSql::RowVersion(rs);
  seenCover_ = AppSql::HyoushiRow{};
  seenCover_.棟区分 = tou_.棟区分;
  if (rs.Eof()) return true;
  seenCover_ = AppSql::HyoushiReader(rs).Read();
  ShowCover(seenCover_);
  return true;
}

void C020_表紙入力::ShowCover(const AppSql::HyoushiRow& cover) {
  QLineEdit* const boxes[] = {saftyBase_,     quality_[0],    quality_[1],
                              enviroment_[0], enviroment_[1], monthSafty_};
  for (int i = 0; i < 6; ++i)
    boxes[i]->setText(Q(cover.header[i]));
  dutySafty_->SetText(Q(cover.header[6]));  // rebuilds the person list
  charge_->SetText(Q(cover.header[7]));
  ShowWire(Q(cover.header[8]));

  // Grid columns 3, 5 and 7 are the time separators.
  Grid& han = *sp_[0];
  han.SetReDraw(false);
  for (int n = 1; n <= kHanRows; ++n) {
    const AppSql::HyoushiRow::Han& h = cover.han[n - 1];
    const std::string daisu = h.搬入台数 == 0 ? std::string() : std::to_string(h.搬入台数);
    const std::string* const cells[kHanCols] = {&h.搬入業者, &h.搬入時自, nullptr,  &h.搬入分自,
                                                nullptr,     &h.搬入時至, nullptr,  &h.搬入分至,
                                                &daisu,      &h.揚重機等, &h.担当者};
    for (int c = 1; c <= kHanCols; ++c)
      if (cells[c - 1] != nullptr) (void)han.SetText(c, n, Q(*cells[c - 1]));
    if (!han.GetText(kColGyousya, n).isEmpty()) SetHanTantouList(n);
  }
  han.SetReDraw(true);

  Grid& gyouji = *sp_[1];
  gyouji.SetReDraw(false);
  for (int n = 1; n <= kGyoujiRows; ++n) {
    const AppSql::HyoushiRow::Gyouji& g = cover.gyouji[n - 1];
    const std::string* const cells[kGyoujiCols] = {&g.本日行事, &g.行事時自, nullptr,
                                                   &g.行事分自, nullptr,     &g.行事時至,
                                                   nullptr,     &g.行事分至, &g.指示事項};
    for (int c = 1; c <= kGyoujiCols; ++c) {
      if (cells[c - 1] == nullptr) continue;
      std::string text = *cells[c - 1];
      // A longer text written by other means shows as the part a save keeps.
      if (c == kColSiji) {
        std::string rest;
        CutString(std::string(text), kSijiBytes, text, rest);
      }
      (void)gyouji.SetText(c, n, Q(text));
    }
  }
  gyouji.SetReDraw(true);
}

// A stored colour the list does not hold joins the list, so that a save
// keeps it.
void C020_表紙入力::ShowWire(const QString& wire) {
  const QString w = wire.trimmed();
  if (w.isEmpty()) {
    wire_->setCurrentIndex(-1);
    return;
  }
  if (wire_->findText(w) < 0) wire_->addItem(w);
  wire_->setCurrentIndex(wire_->findText(w));
}

// ---- Person lists ----

void C020_表紙入力::SetChargeList() {
  charge_->clear();
  charge_->SetText(QString());
  QStringList persons;
  bool found = false;
  if (!PersonsOf(dutySafty_->Text().toStdString(), persons, found)) {
    TableError("業者", kReadFailed);
    return;
  }
  charge_->addItems(persons);
  charge_->SetListIndex(-1);
}

void C020_表紙入力::SetHanTantouList(int row) {
  QStringList persons;
  bool found = false;
  if (!PersonsOf(sp_[0]->GetText(kColGyousya, row).toStdString(), persons, found)) {
    ShowError(msg::MasterReadFailed("業者"));
    return;
  }
  if (found) SetCellList(*sp_[0], kColTantou, row, persons);
}

// ---- Changes and saving ----

void C020_表紙入力::SetChanged() {
  if (!loaded_) return;
  changed_ = true;
  unsaved_ = true;
}

bool C020_表紙入力::Save() {
  // An edit still open in a grid is finished first; its change counts.
  for (Grid* g : sp_) {
    if (!g->EditMode()) continue;
    g->SetEditMode(false);
    QCoreApplication::processEvents();
  }
  if (!changed_) return true;
  Hourglass busy;
  AppSql::HyoushiRow row;
  row.棟区分 = tou_.棟区分;
  const Grid& han = *sp_[0];
  for (int n = 1; n <= kHanRows; ++n) {
    auto text = [&](int c) { return TrimUnicodeSpaces(han.GetText(c, n).toStdString()); };
    auto& h = row.han[n - 1];
    h.搬入業者 = text(kColGyousya);
    h.搬入時自 = text(2);
    h.搬入分自 = text(4);
    h.搬入時至 = text(6);
    h.搬入分至 = text(8);
    h.搬入台数 = han.GetValue(kColDaisu, n).toInt();
    h.揚重機等 = text(kColYouju);
    h.担当者 = text(kColTantou);
  }
  const Grid& gyouji = *sp_[1];
  for (int n = 1; n <= kGyoujiRows; ++n) {
    auto text = [&](int c) { return TrimUnicodeSpaces(gyouji.GetText(c, n).toStdString()); };
    auto& g = row.gyouji[n - 1];
    g.本日行事 = text(kColGyouji);
    g.行事時自 = text(2);
    g.行事分自 = text(4);
    g.行事時至 = text(6);
    g.行事分至 = text(8);
    std::string rest;
    CutString(text(kColSiji), kSijiBytes, g.指示事項, rest);
  }
  row.header = {TrimUnicodeSpaces(saftyBase_->text().toStdString()),
                TrimUnicodeSpaces(quality_[0]->text().toStdString()),
                TrimUnicodeSpaces(quality_[1]->text().toStdString()),
                TrimUnicodeSpaces(enviroment_[0]->text().toStdString()),
                TrimUnicodeSpaces(enviroment_[1]->text().toStdString()),
                TrimUnicodeSpaces(monthSafty_->text().toStdString()),
                TrimUnicodeSpaces(dutySafty_->Text().toStdString()),
                TrimUnicodeSpaces(charge_->Text().toStdString()),
                TrimUnicodeSpaces(wire_->currentText().toStdString())};
  // Guarded by the 版 read with the row: a row the site plan dialog created
  // meanwhile, or a new picture, changes no field of the cover and is
  // simply updated; fields another PC changed are shown before anything is
  // written.
  for (;;) {
    AppSql::HyoushiRow current;
    int version = 0;
    const bool insert = version_ == 0;
    const AppSql::SaveResult result = AppSql::UpdHyoushi(row, version_, &current, &version);
    if (result == AppSql::SaveResult::Failed) {
      TableError(kTable, insert ? kInsertFailed : kUpdateFailed);
      return false;
    }
    if (result == AppSql::SaveResult::Saved) {
      version_ = version;
      seenCover_ = row;
      return MarkSaved();
    }
    current.棟区分 = tou_.棟区分;
    const auto seen = CoverTexts(seenCover_), now = CoverTexts(current), typed = CoverTexts(row);
    ConflictRequest request;
    request.what = (tou_.棟名.empty() ? std::string() : tou_.棟名 + " ") + "作業指示書表紙";
    for (size_t f = 0; f < now.size(); ++f)
      if (now[f] != seen[f] && now[f] != typed[f])
        request.items.push_back({now[f].first, now[f].second, typed[f].second});
    version_ = version;
    seenCover_ = current;
    if (!request.items.empty() && Svc().ResolveConflict(request) == ConflictChoice::TakeTheirs) {
      loaded_ = false;  // showing the stored row is no change of the user's
      ShowCover(current);
      loaded_ = true;
      return MarkSaved();
    }
  }
}

bool C020_表紙入力::SaveBeforeClose() {
  if (Save()) return true;
  return Svc().MsgBox("表紙は保存されていません.\r保存せずに閉じますか?", MsgIcon::Question,
                      MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

void C020_表紙入力::Print() {
  if (!Save()) return;  // never a workbook of the cover as it was before
  printer_(tou_);
}

void C020_表紙入力::ShowSitePlan() {
  std::string path;
  (void)C020_Sub::Display(this, path, tou_.棟区分);
}

void C020_表紙入力::OnToolbar(int button) {
  switch (button) {
    case 1:
      close();
      break;
    case 2:
      Print();
      break;
    case 3:
      ShowSitePlan();
      break;
    default:
      break;
  }
}

// ---- Closing and layout ----

void C020_表紙入力::closeEvent(QCloseEvent* event) {
  if (closing_) {
    QDialog::closeEvent(event);
    return;
  }
  if (!SaveBeforeClose()) {
    event->ignore();
    return;
  }
  closing_ = true;
  QDialog::closeEvent(event);
}

// The close box closes through here: the cover is saved first.
void C020_表紙入力::reject() {
  if (!closing_) {
    if (!SaveBeforeClose()) return;
    closing_ = true;
  }
  QDialog::reject();
}

bool C020_表紙入力::EscapeClose() {
  if (closing_) return false;
  // An edit still open in a grid counts as a change.
  for (Grid* g : sp_) {
    if (!g->EditMode()) continue;
    g->SetEditMode(false);
    QCoreApplication::processEvents();
  }
  if (unsaved_) {
    switch (AskSaveChanges()) {
      case MsgAnswer::Yes:
        if (!SaveBeforeClose()) return false;
        break;
      case MsgAnswer::No:
        break;
      default:
        return false;
    }
  }
  closing_ = true;
  QDialog::reject();
  return true;
}

void C020_表紙入力::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    (void)EscapeClose();
    return;
  }
  QDialog::keyPressEvent(event);
}

void C020_表紙入力::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceLabels();
}

// The grids have their widths only once the window is laid out on the
// screen: the labels and heights are placed again then.
void C020_表紙入力::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QTimer::singleShot(0, this, [this] { PlaceLabels(); });
}

// Each grid is as high as its header and rows (and a scroll bar when the
// columns do not fit); the form's spare height stays below the grids.
void C020_表紙入力::FitGridHeights() {
  for (int i = 0; i < 2; ++i) {
    auto* view = sp_[i]->findChild<QTableView*>();
    if (view == nullptr) continue;
    int h = view->horizontalHeader()->height() + 2 * view->frameWidth();
    for (int r = 0; r < view->model()->rowCount(); ++r)
      h += view->rowHeight(r);
    // The scroll bar shows once the columns are wider than the view (it is
    // not yet visible while the window opens).
    if (view->horizontalHeader()->length() > view->viewport()->width())
      h += view->horizontalScrollBar()->sizeHint().height();
    sp_[i]->setFixedHeight(h);
  }
}

// The labels lie on the column headers: "搬出入時間" over the time columns
// 2-8 of the deliveries, "本日の予定（行事）" over columns 1-8 of the events,
// as wide as the columns of that span that are fully in view.
void C020_表紙入力::PlaceLabels() {
  FitGridHeights();
  for (int i = 0; i < 2; ++i) {
    Grid& g = *sp_[i];
    QLabel* label = spLabel_[i];
    const int first = i == 0 ? 2 : 1;
    int left = -1, width = 0;
    for (int c = first; c <= 8; ++c) {
      if (!g.IsColFullyVisible(c)) continue;
      if (left < 0) left = g.ColLeft(c);
      width += g.ColWidthToPixels(g.ColWidth(c));
    }
    int headerHeight = 0;
    for (QHeaderView* h : g.findChildren<QHeaderView*>())
      if (h->orientation() == Qt::Horizontal) headerHeight = h->height();
    if (left < 0 || width <= 0 || headerHeight <= 0) {
      label->hide();
      continue;
    }
    label->setGeometry(left + 1, 1, width - 1, headerHeight - 2);
    label->show();
    label->raise();
  }
}

}  // namespace korva
