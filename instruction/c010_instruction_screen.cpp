// C010_作業指示書: opening, building the sheet from the log, layout, filling
// the grid and the commands.
#include "instruction/c010_instruction_screen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "app/a010_main_menu.h"
#include "app/a020_building_picker.h"
#include "app/grid/grid.h"
#include "app/screen_texts.h"
#include "app/widgets/tool_bar.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "instruction/instruction_links.h"
#include "reports/instruction_sheet.h"
#include "ui_c010_instruction_screen.h"

namespace korva {

using engine::Currency;
using grid::CellType;
using screen::kClearFailed;
using screen::kInsertFailed;
using screen::kReadFailed;
using screen::kUpdateFailed;
using screen::TableError;

namespace {

// The one open sheet, held by a QPointer so that it reads as null once the window, deleted on
// close, is gone; Current() returns it.
QPointer<C010_作業指示書>& Instance() {
  static QPointer<C010_作業指示書> screen;
  return screen;
}

const QColor kLabelGrey(0xC0, 0xC0, 0xC0);
const QColor kPaleGrey(0xE8, 0xE8, 0xE8);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// Widths of the visible columns in characters. The safety code is wider
// than two digits: note IDs grow past 99.
constexpr std::pair<int, double> kWidths[] = {{1, 9.58},  {2, 5.62}, {3, 12.58}, {4, 15.83},
                                              {5, 13.08}, {6, 3.5},  {7, 34.5},  {14, 2.5}};

// Note IDs of the safety master grow without bound; the code cell takes all
// of them.
constexpr double kMaxNoteId = 2147483647;

// Selects the rectangle col..col2 by row..row2 and turns block mode on, so the grid calls that
// follow apply to the whole range until block mode is turned off again.
void Address(Grid& g, int col, int col2, int row, int row2) {
  g.SetCol(col);
  g.SetCol2(col2);
  g.SetRow(row);
  g.SetRow2(row2);
  g.SetBlockMode(true);
}

// Applies type, lock and an optional colour to the range; the default QColor is invalid and leaves
// the colour as it was. Block mode is switched off at the end so later SetCol/SetText calls hit
// single cells again.
void Format(Grid& g, int col, int col2, int row, int row2, const CellType& type, bool locked,
            const QColor& back = QColor()) {
  Address(g, col, col2, row, row2);
  g.SetCellType(type);
  g.SetLock(locked);
  if (back.isValid()) g.SetBackColor(back);
  g.SetBlockMode(false);
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The persons of a contractor row that are set, trimmed, in column order.
QStringList PersonsOf(const engine::Recordset& rs) {
  // Empty persons are skipped, so a position in the list is not a column number: 担当者1 empty and
  // 担当者2 "佐藤" give ["佐藤"], with 佐藤 at position 1, the slot a pick stores.
  QStringList persons;
  for (int n = 1; n <= 4; ++n) {
    const std::string p = TrimUnicodeSpaces(rs.Text("担当者" + std::to_string(n)));
    if (!p.empty()) persons << Q(p);
  }
  return persons;
}

}  // namespace

// ---- Opening ----

C010_作業指示書::C010_作業指示書(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::C010_作業指示書>()) {
  ui_->setupUi(this);
  ui_->menubar->hide();
  // The menus are hidden; their actions (and shortcuts) stay with the window.
  addActions({ui_->mnuFilePrint, ui_->mnuFileClose, ui_->mnuEditNip, ui_->mnuViewTitle});
  // BuildGrid must run before ConnectGrid, which connects to the signals of sp_; PlaceControls
  // does nothing while sp_ is still null.
  BuildToolbar();
  BuildGrid();
  ConnectActions();
  ConnectGrid();
}

C010_作業指示書::~C010_作業指示書() = default;

C010_作業指示書* C010_作業指示書::Current() {
  return Instance().data();
}

void C010_作業指示書::Register() {
  // Opened through the router, the sheet gets no building from the log, so the building picker may
  // be asked.
  RegisterScreen(ScreenId::作業指示書, [] { (void)Display(0, 0, ""); });
}

// Every way out returns 0; on any failure the main menu is shown again instead of the sheet.
int C010_作業指示書::Display(int fromLog, int 棟区分, const std::string& 棟名) {
  AppSql::SyokiSettei settings;
  if (!AppSql::SelSyokiSettei(settings)) {
    TableError("初期設定", kReadFailed);
    // Opened from the work log the menu is hidden; without it no window is left.
    A010_初期メニュー::Display();
    return 0;
  }
  const std::string 工事名称 = settings.工事名称;
  Tou tou;
  // With fromLog 1 the caller's building is used; otherwise, when 棟別指示 is 1, the picker must
  // choose one, and a cancel goes back to the menu. In any other case tou stays
  // default-constructed.
  if (fromLog == 1) {
    tou = Tou{棟区分, 棟名};
  } else if (settings.棟別指示 == 1 && !A020_棟選択::Display(tou)) {
    A010_初期メニュー::Display();
    return 0;
  }
  std::string day;
  int count = 0;
  if (!BuildSheet(tou, day, count)) {
    A010_初期メニュー::Display();
    return 0;
  }
  // The menu stays up until the sheet is built, so that an error box never
  // leaves the program without a window.
  if (A010_初期メニュー* menu = A010_初期メニュー::Current()) menu->hide();
  // The window deletes itself on close, and Instance() then reads null. Load runs before
  // showMaximized, so the first paint already shows the filled grid.
  auto* screen = new C010_作業指示書();
  screen->setAttribute(Qt::WA_DeleteOnClose);
  Instance() = screen;
  screen->Load(tou, 工事名称, day, count);
  screen->showMaximized();
  return 0;
}

bool C010_作業指示書::BuildSheet(const Tou& tou, std::string& day, int& count) {
  sheet::Fault fault;
  {
    // The hourglass ends with this scope, so the busy cursor is gone before any error box appears.
    const Hourglass busy;
    fault = sheet::BuildSheet(tou, day, count);
  }
  if (fault == sheet::Fault::None) return true;
  ShowMsg(sheet::FaultText(fault), MsgIcon::Error);
  return false;
}

void C010_作業指示書::Load(const Tou& tou, const std::string& 工事名称, const std::string& day,
                           int count) {
  tou_ = tou;
  工事名称_ = 工事名称;
  day_ = day;
  ui_->lblKoujiName->setText(Q(工事名称 + " " + tou.棟名));
  setWindowTitle(A010_初期メニュー::SiteCaption(QStringLiteral("作業指示入力")));
  ui_->lblDate->setText(day.empty() ? QString() : Q(DayLabel(day)));
  (void)SetHinsituList(0, 0);  // reads the notes for the blocks made below
  sp_->SetReDraw(false);
  SizeBlocks(count);
  sp_->SetReDraw(true);
  (void)SetSpData();
  // Row 2 is the first slot row below block 1's label row.
  if (!blocks_.empty()) sp_->SetActiveCell(kColHinsitu, 2);
  sp_->setFocus();
}

// ---- Layout ----

QLabel* C010_作業指示書::lblKoujiName() const {
  return ui_->lblKoujiName;
}
QLabel* C010_作業指示書::lblDate() const {
  return ui_->lblDate;
}
QLabel* C010_作業指示書::lblTitle() const {
  return ui_->lblStatic_0;
}
QAction* C010_作業指示書::MenuAction(const char* name) const {
  return findChild<QAction*>(QString::fromUtf8(name));
}

void C010_作業指示書::BuildToolbar() {
  tb_ = new widgets::ToolBar(this);
  tb_->setObjectName("toolbar1");
  addToolBar(tb_);
  tb_->AddButton("終了", "作業指示書の終了");
  tb_->AddButton("印刷", msg::kStartingPrintExcel);
  // OnToolbar gives the buttons after this separator the numbers 4 to 6 and skips 3.
  tb_->AddSeparator();
  tb_->AddButton("日報", "日報修正");
  tb_->AddButton("表紙", "表紙入力");
  tb_->AddButton("業者", "業者ﾏｽﾀﾒﾝﾃ");
  QObject::connect(tb_, &widgets::ToolBar::ButtonClick, this, [this](int i) { OnToolbar(i); });
}

void C010_作業指示書::BuildGrid() {
  sp_ = new Grid(ui_->centralwidget, kCols, 0);
  sp_->setObjectName("SpWork");
  Grid& g = *sp_;
  g.SetReDraw(false);
  g.SetColHeadersShow(false);
  g.SetRowHeadersShow(false);
  for (const auto& [c, w] : kWidths)
    g.SetColWidth(c, w);
  // Every column from kColKousyuCD to kColHinsituID is hidden; these cells carry codes and pick
  // positions that the edit code reads back but the user never sees.
  for (int c = kColKousyuCD; c <= kColHinsituID; ++c) {
    g.SetCol(c);
    g.SetRow(-1);
    g.SetColHidden(true);
  }
  g.SetReDraw(true);
}

// The design block: labels, cell types, locks and colours of block k.
void C010_作業指示書::FormatBlock(int k) {
  Grid& g = *sp_;
  const int top = BlockTop(k);
  const int r2 = top + 1, r3 = top + 2, r4 = top + 3, r5 = top + 4;
  // The whole block is first made a locked edit, so any cell that the calls below do not reach
  // stays read-only; each later Format overrides the earlier ones on its range.
  Format(g, 1, kCols, top, r5, CellType::MakeEdit(), true);
  // Block row 1: the labels.
  Format(g, 1, kCols, top, top, CellType::MakeStatic(), true, kLabelGrey);
  g.SetText(kColGyousya, top, "業 者 名");
  g.SetText(kColSyokushu, top, "職種");
  g.SetText(kColSagyou, top, "作 業 内 容");
  g.SetText(kColHinsitu, top, "品 質 項 目");
  g.SetText(kColAnzen, top, "安 全 項 目");
  // Contractor, trade, person and planned man-days.
  Format(g, 1, 3, r2, r5, CellType::MakeEdit(), true, kPaleGrey);
  Format(g, kColGyousya, kColGyousya, r3, r3, CellType::MakeEdit(), true, kWhite);
  Format(g, kColSyokushu, kColSyokushu, r3, r3, CellType::MakeEdit(), true, kWhite);
  Format(g, 1, 3, r4, r4, CellType::MakeStatic(), true, kLabelGrey);
  g.SetText(kColGyousya, r4, "責任者名");
  g.SetText(kColYotei, r4, "予定");
  g.SetText(kColSyokushu, r4, "実施");
  // The person combo in block row 5 is the one unlocked cell of the left area, which matches the
  // row % 5 == 0 checks in DeleteCell and the edit code.
  Format(g, kColGyousya, kColGyousya, r5, r5, CellType::MakeCombo(), false, kWhite);
  Format(g, kColYotei, kColYotei, r5, r5, CellType::MakeDecimal(1, -999999.9, 999999.9), true,
         kWhite);
  Format(g, kColSyokushu, kColSyokushu, r5, r5, CellType::MakeEdit(), true, kWhite);
  // The four work slots.
  Format(g, kColHinsitu, kColHinsitu, r2, r5,
         CellType::MakeCombo(hinsitu_, static_cast<int>(hinsitu_.size())), false);
  Format(g, kColAnzenCD, kColAnzenCD, r2, r5, CellType::MakeInteger(0, kMaxNoteId), true);
  Format(g, kColAnzen, kColAnzen, r2, r5, CellType::MakeEdit(60), false);
  Format(g, kColKousyuCD, kColSyokushuCD, r2, r2, CellType::MakeInteger(0, 99999), true);
  // Holds the position of the picked person plus one; empty or 0 means nothing was picked.
  // PersonsOf yields at most four names.
  Format(g, kColTantouNo, kColTantouNo, r5, r5, CellType::MakeInteger(0, 4), true);
  Format(g, kColHinsituID, kColHinsituID, r2, r5, CellType::MakeInteger(0, kMaxNoteId), true);
  Format(g, kColButton, kColButton, r2, r5, CellType::MakeButton("▼"), false);
}

void C010_作業指示書::SizeBlocks(int count) {
  // Only blocks beyond those already present are formatted. Going from 3 to 5 blocks sets 25 rows
  // and formats blocks 4 and 5; shrinking only drops rows.
  const int before = sp_->MaxRows() / 5;
  sp_->SetMaxRows(5 * count);
  for (int k = before + 1; k <= count; ++k)
    FormatBlock(k);
}

void C010_作業指示書::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  PlaceControls();
}

// The grid takes the inner width and, when there is room, the height below
// the labels; the title stays centred.
void C010_作業指示書::PlaceControls() {
  if (sp_ == nullptr) return;
  QWidget* inner = ui_->centralwidget;
  // The grid starts 92 pixels below the top of the central widget. When the widget is no taller
  // than that, the grid keeps its old height and the title is not recentred.
  const int top = 92;
  const int h = inner->height() - top;
  sp_->setGeometry(0, top, inner->width(), h >= 1 ? h : sp_->height());
  if (h >= 1) {
    QLabel* title = ui_->lblStatic_0;
    title->move((inner->width() - title->width()) / 2, title->y());
  }
  FitColumns();
  double before = 0;
  // The marker is moved to the left edge of kColAnzen by summing the widths of every column before
  // it.
  for (int c = 1; c < kColAnzen; ++c)
    before += sp_->ColWidth(c);
  ui_->zahyou->move(sp_->x() + sp_->ColWidthToPixels(before), ui_->zahyou->y());
}

// Spare width goes to the text columns: the work texts and quality items
// grow up to twice their width, the safety notes (the widest) take the rest.
void C010_作業指示書::FitColumns() {
  const int scrollBar = sp_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const double perChar = sp_->ColWidthToPixels(100.0) / 100.0;
  // Guards the division below when the grid reports no pixels per character.
  if (perChar <= 0) return;
  const double inner = (sp_->width() - scrollBar - 4) / perChar;
  double spare = inner;
  for (const auto& [c, w] : kWidths)
    spare -= w;
  spare = std::max(0.0, spare);
  // The base widths of the columns here are 97.19 characters in all. With 127.19 characters of
  // room, spare is 30, so the work texts and the quality items each get 10 more and the safety
  // notes get 34.5 + 10. With spare 60, the first two are capped at 15.83 and 13.08, and the notes
  // get 34.5 + 60 − 28.91.
  const double sagyou = std::min(spare / 3, kWidths[3].second);
  const double hinsitu = std::min(spare / 3, kWidths[4].second);
  sp_->SetColWidth(kColSagyou, kWidths[3].second + sagyou);
  sp_->SetColWidth(kColHinsitu, kWidths[4].second + hinsitu);
  sp_->SetColWidth(kColAnzen, kWidths[6].second + spare - sagyou - hinsitu);
}

// ---- Lists ----

// Reads the quality notes (newest first) and gives their texts to the
// quality cells of blocks first..last.
bool C010_作業指示書::SetHinsituList(int first, int last) {
  engine::Recordset rs;
  if (!AppSql::SelHinsitu(rs, 0)) {
    TableError("品質留意点", kReadFailed);
    return false;
  }
  hinsitu_.clear();
  for (; !rs.Eof(); rs.MoveNext())
    hinsitu_ << Q(TrimUnicodeSpaces(rs.Text("品質留意点")));
  // A first below 1, or a last before first, only rereads the list, as Load does with (0, 0).
  if (first < 1 || last < first) return true;
  const QString joined = hinsitu_.join(QLatin1Char('\t'));
  // The earlier redraw state is restored rather than forced on, so a call made during a fill with
  // redraw off leaves it off.
  const bool redraw = sp_->ReDraw();
  sp_->SetReDraw(false);
  for (int k = first; k <= last; ++k) {
    Address(*sp_, kColHinsitu, kColHinsitu, BlockTop(k) + 1, BlockTop(k) + 4);
    sp_->SetComboList(joined);
    sp_->SetComboMaxDrop(static_cast<int>(hinsitu_.size()));
    sp_->SetBlockMode(false);
  }
  sp_->SetReDraw(redraw);
  return true;
}

bool C010_作業指示書::ReadGyousya(std::vector<Gyousya>& out) const {
  // out is cleared first, so after a failed read it is empty.
  out.clear();
  engine::Recordset rs;
  if (!AppSql::SelGyousya(rs, 0)) {
    TableError("業者", kReadFailed);
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext())
    out.push_back(Gyousya{static_cast<long>(rs.Long("ID")), rs.Text("業者名"), PersonsOf(rs)});
  return true;
}

// The first (newest) contractor whose trimmed name equals `name`.
const C010_作業指示書::Gyousya* C010_作業指示書::FindGyousya(const std::vector<Gyousya>& all,
                                                             const std::string& name) {
  const std::string wanted = TrimUnicodeSpaces(name);
  // Both sides are trimmed, so " 山田工業 " finds "山田工業". The pointer points into `all` and lives only
  // as long as that vector.
  for (const Gyousya& g : all)
    if (TrimUnicodeSpaces(g.name) == wanted) return &g;
  return nullptr;
}

void C010_作業指示書::SetTantouList(int k, const QStringList& persons) {
  const bool redraw = sp_->ReDraw();
  sp_->SetReDraw(false);
  sp_->SetCol(kColGyousya);
  sp_->SetRow(BlockTop(k) + 4);
  sp_->SetBlockMode(false);
  sp_->SetComboList(persons.join(QLatin1Char('\t')));
  sp_->SetComboMaxDrop(static_cast<int>(persons.size()));
  sp_->SetReDraw(redraw);
  // The list is also kept in the block, and the next SetSpData compares it to decide whether the
  // stored pick position still holds; blocks_ must already have k entries.
  blocks_[k - 1].persons = persons;
}

// ---- Filling ----

bool C010_作業指示書::SetSpData() {
  Hourglass busy;
  engine::Recordset rs;
  if (!AppSql::SelSiji(rs, tou_.棟区分, 0, 0)) {
    TableError("作業指示書", kReadFailed);
    return false;
  }
  std::vector<Gyousya> gyousya;
  // A failed contractor read shows its error but does not stop the fill; each block then keeps its
  // previous person list.
  const bool haveGyousya = ReadGyousya(gyousya);
  const int count = static_cast<int>(rs.RecordCount());
  // A copy is taken before blocks_ is reset, because the old codes and person lists decide below
  // what pick memory survives.
  const std::vector<Block> before = blocks_;
  Grid& g = *sp_;
  g.SetReDraw(false);
  SizeBlocks(count);
  blocks_.assign(static_cast<size_t>(count), Block{});
  const AppSql::SijiReader reader(rs);
  int k = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++k;
    const AppSql::SijiRow siji = reader.Read();
    Block& b = blocks_[k - 1];
    b.工種CD = siji.工種CD;
    b.職種CD = siji.職種CD;
    b.業者名 = siji.業者名;
    b.予定人工 = siji.予定人工;
    const int top = BlockTop(k);
    const Block* old = k <= static_cast<int>(before.size()) ? &before[k - 1] : nullptr;
    // Block 2 that showed trade (10, 3) and now holds (10, 4) loses its pick position, quality IDs
    // and button texts.
    const bool sameTrade = old != nullptr && old->工種CD == b.工種CD && old->職種CD == b.職種CD;
    if (!sameTrade) {
      // The pick memory belonged to the trade that was shown here before.
      g.SetText(kColTantouNo, top + 4, "");
      for (int r = top + 1; r <= top + 4; ++r) {
        g.SetText(kColHinsituID, r, "");
        g.SetText(kColButton, r, "");
      }
    }
    g.SetText(kColKousyuCD, top + 1, QString::number(b.工種CD));
    g.SetText(kColSyokushuCD, top + 1, QString::number(b.職種CD));
    for (int n = 1; n <= 4; ++n) {
      const int r = top + n;
      const AppSql::SijiRow::Slot& slot = siji.入力[n - 1];
      // The shown work text joins 階, 補足 and 内容; the parts are also kept apart in kColHosoku and
      // kColNaiyou, which the save and the log mirror read back.
      g.SetText(kColSagyou, r, Q(slot.階 + slot.内容補足 + slot.作業内容));
      g.SetText(kColHinsitu, r, Q(slot.内容コメント));
      const int code = slot.安全留意点CD;
      // Code 0 is shown empty, and the edit code turns an empty cell back into 0.
      g.SetText(kColAnzenCD, r, code == 0 ? QString() : QString::number(code));
      g.SetText(kColAnzen, r, Q(slot.安全留意点));
      g.SetText(kColHosoku, r, Q(slot.内容補足));
      g.SetText(kColNaiyou, r, Q(slot.作業内容));
    }
    g.SetText(kColGyousya, top + 2, Q(b.業者名));
    g.SetText(kColSyokushu, top + 2, Q(AppSql::SelSyokushuName(b.工種CD, b.職種CD)));
    // Only for display; the save uses the 予定人工 kept in the block.
    g.SetText(kColYotei, top + 4, Q(b.予定人工.ToString()));
    g.SetText(kColSyokushu, top + 4, "");
    // The person list: the contractor's persons as stored now; none when
    // the contractor is not in the master. Unread, the list stays.
    QStringList persons = old != nullptr ? old->persons : QStringList();
    if (haveGyousya) {
      const Gyousya* found = FindGyousya(gyousya, b.業者名);
      persons = found != nullptr ? found->persons : QStringList();
    }
    // The pick position indexes the list, so it is cleared whenever the list differs. With [A, B]
    // becoming [B], slot 2 would point past the end.
    if (old == nullptr || old->persons != persons) g.SetText(kColTantouNo, top + 4, "");
    SetTantouList(k, persons);
    g.SetText(kColGyousya, top + 4, Q(siji.責任者));
  }
  g.SetReDraw(true);
  // The grid stays filled even when reading the log fails; only the result reports it.
  return ReadLogSeen();
}

Currency C010_作業指示書::Yotei(int k) const {
  // A block number outside 1..block count gives the default Currency.
  if (k < 1 || k > static_cast<int>(blocks_.size())) return Currency();
  return blocks_[k - 1].予定人工;
}

QString C010_作業指示書::Cell(int col, int row) const {
  return sp_->GetText(col, row);
}

// ---- Commands ----

void C010_作業指示書::OnToolbar(int button) {
  switch (button) {
    // Number 3 has no case; OnToolbar skips it.
    case 1:
      close();
      break;
    case 2:
      mnuFilePrint_Click(false);
      break;
    case 4:
      mnuEditNip_Click();
      break;
    case 5:
      mnuViewTitle_Click();
      break;
    case 6:
      ShowContractors();
      break;
    default:
      break;
  }
}

void C010_作業指示書::mnuFilePrint_Click(bool coverFirst) {
  instruction::PrintInstruction(this, tou_, coverFirst);
}

void C010_作業指示書::mnuViewTitle_Click() {
  instruction::ShowCoverPage(this, tou_);
}

void C010_作業指示書::ShowContractors() {
  // The sheet is refilled only when the contractor screen returns true.
  if (instruction::ShowContractors(this)) (void)SetSpData();
}

// Daily report correction of the active block's trade. Without a trade
// (an empty sheet, or a block without codes) there is nothing to correct.
void C010_作業指示書::mnuEditNip_Click() {
  const int row = sp_->ActiveRow();
  if (blocks_.empty() || row < 1 || row > 5 * TradeCount()) return;
  const int top = BlockTop(BlockOf(row));
  // The trade codes come from the hidden cells in the block's first slot row; a 0 on either one
  // stops the call.
  const int kou = Cell(kColKousyuCD, top + 1).toInt();
  const int syoku = Cell(kColSyokushuCD, top + 1).toInt();
  if (kou == 0 || syoku == 0) return;
  bool changed = false;
  const int result = FollowLink(Links().dailyInput, 0, this, 1, tou_.棟区分, day_, kou, syoku,
                                Cell(kColSyokushu, top + 2).toStdString(),
                                Cell(kColGyousya, top + 4).toStdString(), changed);
  // Only a result of -1 refills the sheet.
  if (result == -1) (void)SetSpData();
}

void C010_作業指示書::SafetyButton(int col, int row) {
  if (col != kColButton || row < 1 || row % 5 == 1) return;
  // The active cell is moved to the button first; the cell's text and its position go to the
  // picker.
  sp_->SetActiveCell(col, row);
  instruction::ShowSafetyNotes(this, Cell(col, row).toStdString(), col, row);
}

// ---- Wiring and closing ----

void C010_作業指示書::ConnectActions() {
  // The window is the context of each connection, so the connections end when the window is
  // deleted.
  auto on = [this](QAction* action, auto fn) {
    QObject::connect(action, &QAction::triggered, this, fn);
  };
  on(ui_->mnuFilePrint, [this] { mnuFilePrint_Click(false); });
  on(ui_->mnuFileClose, [this] { close(); });
  on(ui_->mnuEditNip, [this] { mnuEditNip_Click(); });
  on(ui_->mnuViewTitle, [this] { mnuViewTitle_Click(); });
}

void C010_作業指示書::ConnectGrid() {
  QObject::connect(sp_, &Grid::Change, this, [this](int col, int row) { SpWork_Change(col, row); });
  QObject::connect(sp_, &Grid::ComboPicked, this,
                   [this](int col, int row) { PickCombo(col, row); });
  QObject::connect(sp_, &Grid::ButtonClicked, this,
                   [this](int col, int row) { SafetyButton(col, row); });
  QObject::connect(sp_, &Grid::KeyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
    // Delete acts only without modifiers and outside edit mode; while a cell is being edited the
    // key stays with the editor.
    if (key == Qt::Key_Delete && mods == Qt::NoModifier && !sp_->EditMode()) DeleteCell();
  });
}

// The Delete key empties the active person, quality or safety cell; that is
// a change like any other.
void C010_作業指示書::DeleteCell() {
  const int col = sp_->ActiveCol();
  const int row = sp_->ActiveRow();
  if (row < 1 || row > 5 * TradeCount() || row % 5 == 1) return;
  // These are the same unlocked text cells as in FormatBlock. An already empty cell returns early,
  // so nothing is saved or learnt for it.
  const bool editable =
      (col == kColGyousya && row % 5 == 0) || col == kColHinsitu || col == kColAnzen;
  if (!editable || Cell(col, row).isEmpty()) return;
  sp_->SetText(col, row, "");
  SpWork_Change(col, row);
}

void C010_作業指示書::closeEvent(QCloseEvent* event) {
  // The processEvents below can deliver a second close; closing_ lets it through at once instead
  // of finishing the edit twice.
  if (closing_) {
    event->accept();
    return;
  }
  closing_ = true;
  // An edit still open is finished and saved like any other.
  if (sp_->EditMode()) {
    sp_->SetEditMode(false);
    // processEvents lets the grid's Change signal run the save of the finished edit before the
    // window goes.
    QCoreApplication::processEvents();
  }
  event->accept();
  QMainWindow::closeEvent(event);
  // The menu is shown again because the sheet hid it when it opened.
  A010_初期メニュー::Display();
}

}  // namespace korva
