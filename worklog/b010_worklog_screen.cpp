// B010_作業日誌: layout, loading and the display of one day.
#include "worklog/b010_worklog_screen.h"

#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>

#include "app/a010_main_menu.h"
#include "app/a020_building_picker.h"
#include "app/grid/grid.h"
#include "app/widgets/tool_bar.h"
#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_sql_worklog.h"
#include "data/app_state.h"
#include "ui_b010_worklog_screen.h"
#include "worklog/b010_worklog_refresh.h"
#include "worklog/worklog_common.h"
#include "worklog/worklog_state.h"

namespace korva {

using engine::Currency;
using grid::CellType;
using worklog::kReadFailed;
using worklog::TableError;

namespace {

// A guarded pointer to the open screen: the window deletes itself on close (Display sets
// WA_DeleteOnClose), and the pointer then reads null, so Current() returns null rather than a
// dangling screen.
QPointer<B010_作業日誌>& Instance() {
  static QPointer<B010_作業日誌> screen;
  return screen;
}

// Addresses the block col..col2 x row..row2 (-1: all rows) with block mode on.
void Block(Grid& g, int col, int col2, int row, int row2) {
  g.SetCol(col);
  g.SetCol2(col2);
  g.SetRow(row);
  g.SetRow2(row2);
  g.SetBlockMode(true);
}

void SetBlockType(Grid& g, int col, int col2, int row, int row2, const CellType& type,
                  bool locked) {
  // Block mode is switched off again before returning, so later single-cell calls on the grid are
  // not applied to this block.
  Block(g, col, col2, row, row2);
  g.SetCellType(type);
  g.SetLock(locked);
  g.SetBlockMode(false);
}

void ClearBlock(Grid& g, int col, int col2, int row, int row2) {
  Block(g, col, col2, row, row2);
  g.ClearText();
  g.SetBlockMode(false);
}

// The day's text of a number: man-days with one place, vehicles whole.
QString ManDays(Currency c) {
  return QString::fromStdString(c.ToFixed(1));
}

// Floor, part and content of one entry, each trimmed, without separators.
std::string EntryText(const engine::Recordset& rs, int n) {
  // Builds the field name from a base and the entry number, e.g. base "階" and n 2 read field "階2".
  auto trimmed = [&](const char* base) {
    return QString::fromStdString(rs.Text(base + std::to_string(n))).trimmed().toStdString();
  };
  return trimmed("階") + trimmed("補足") + trimmed("内容");
}

std::string NaiyouText(const engine::Recordset& rs) {
  std::string text;
  bool first = true;
  // Only entries whose 表示n is 1 take part, joined by single spaces: entries 1 and 3 shown, with
  // texts "A" and "B", and entry 2 hidden, give "A B".
  for (int n = 1; n <= 4; ++n) {
    if (rs.Long("表示" + std::to_string(n)) != 1) continue;
    const std::string entry = EntryText(rs, n);
    if (entry.empty()) continue;  // an unused entry adds no blank
    // The first kept entry replaces the empty text, so the result never starts with a blank.
    text = first ? entry : text + " " + entry;
    first = false;
  }
  return text;
}

constexpr const char* kVehicles[] = {"特殊", "大型", "中型", "小型"};

// True when the trade is one of the format's listed rows.
bool InFormat(const std::vector<std::pair<int, int>>& joken, const std::pair<int, int>& trade) {
  // A linear search over the format's trades; it runs once for each cumulative row and each day
  // record, and joken_ holds at most 64 listed rows plus the weather trade.
  for (const auto& listed : joken)
    if (listed == trade) return true;
  return false;
}

}  // namespace

B010_作業日誌::B010_作業日誌(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::B010_作業日誌>()), shownDay_(DataDb) {
  ui_->setupUi(this);
  ui_->menubar->hide();
  // The menus are hidden; their actions (and shortcuts) stay with the window.
  addActions({ui_->mnuMainWorks, ui_->mnuPrint, ui_->mnuClose, ui_->mnuNew, ui_->mnuAnyDay,
              ui_->mnuMove, ui_->mnuNippou, ui_->mnuSizai, ui_->mnuBugakari});
  // The grid must exist before the totals box, because PlaceTotals takes its size and place from
  // the grid's day and cumulative columns; ConnectGrid likewise needs sp_ built.
  BuildToolbar();
  BuildGrid();
  BuildTotals();
  ConnectActions();
  ConnectGrid();
  // Raised above the grid built after the form, then kept hidden until ChangeMode(true) shows it
  // over the vehicle columns.
  ui_->fraSizai->raise();
  ui_->fraSizai->hide();
}

B010_作業日誌::~B010_作業日誌() = default;

QLabel* B010_作業日誌::TitleLabel() const {
  return ui_->lblTitle;
}
QLabel* B010_作業日誌::SiteLabel() const {
  return ui_->lblSite;
}
QLabel* B010_作業日誌::DateLabel() const {
  return ui_->lblDate;
}
QWidget* B010_作業日誌::SizaiBand() const {
  return ui_->fraSizai;
}
QMenu* B010_作業日誌::Popup() const {
  return ui_->mnuEdit2;
}

QAction* B010_作業日誌::MenuAction(const char* name) const {
  return findChild<QAction*>(QString::fromUtf8(name));
}

B010_作業日誌* B010_作業日誌::Current() {
  return Instance().data();
}

void B010_作業日誌::Register() {
  // The router calls Display; its return value is not used.
  RegisterScreen(ScreenId::作業日誌, [] { (void)Display(); });
}

// ---- Opening ----

int B010_作業日誌::Display() {
  // The main menu is hidden first, and every failure before the screen exists shows it again; each
  // path returns 0.
  if (A010_初期メニュー* menu = A010_初期メニュー::Current()) menu->hide();
  NippouEntered = false;
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    TableError("初期設定", kReadFailed);
    A010_初期メニュー::Display();
    return 0;
  }
  Tou tou;
  // Only when buildings are told apart is one picked; cancelling the picker goes back to the menu,
  // otherwise tou stays default-built.
  if (settei.棟別指示 == 1 && !A020_棟選択::Display(tou)) {
    A010_初期メニュー::Display();
    return 0;
  }
  auto* screen = new B010_作業日誌();
  screen->setAttribute(Qt::WA_DeleteOnClose);
  Instance() = screen;
  screen->showMaximized();
  // A failed load closes the window, which deletes it through WA_DeleteOnClose and clears
  // Instance().
  if (!screen->Load(tou, settei.工事名称)) screen->close();
  return 0;
}

bool B010_作業日誌::Load(const Tou& tou, const std::string& siteName) {
  tou_ = tou;
  siteName_ = siteName;
  // Reset so a reload starts with no unsaved-day or continue state from a previous day.
  dayChanged_ = goOn_ = false;
  Hourglass busy;
  engine::Recordset kanri;
  // An empty management table counts as a read failure, since the starting day comes from its
  // 最終記録日.
  if (!AppSql::SelKanri(kanri) || kanri.Eof()) {
    TableError("管理情報", kReadFailed);
    busy.Done();
    return false;
  }
  LastRecordDay = kanri.Text("最終記録日");
  day_ = LastRecordDay;
  ui_->lblSite->setText(QString::fromStdString(siteName_ + " " + tou_.棟名));
  setWindowTitle(A010_初期メニュー::SiteCaption(QStringLiteral("作業日報入力")));
  (void)AppSql::SelTenki(std::to_string(tou_.棟区分), day_, tenki_, kionHi_, kionLo_);
  // The format must be laid out first: FillRow reads each row's trade codes from columns 7 and 8,
  // and ReadRuikei and FillKanryou use joken_.
  if (!SetSyoshiki()) {
    busy.Done();
    return false;
  }
  // DispNisshi returns 0 when the day holds no rows; then NewNisshi is tried, and the load fails
  // only when that returns 0 as well.
  if (DispNisshi(day_) == 0 && NewNisshi() == 0) {
    busy.Done();
    return false;
  }
  ChangeMode(false);
  SetActiveCell(1, 3);
  tb_->SetPressed(9, true);
  tb_->SetPressed(10, false);
  busy.Done();
  loaded_ = true;
  // Change notices are followed only on a server site, and the watcher is made once, after the
  // first successful load.
  if (DataDb.IsServer() && refresh_ == nullptr) refresh_ = new WorklogRefresh(*this);
  return true;
}

void B010_作業日誌::RenewShownDay() {
  // The lock and the presence row went with the old session.
  shownDay_.Leave();
  (void)shownDay_.Show(tou_.棟区分, day_);
}

bool B010_作業日誌::ReadDayAgain() {
  // The active cell is kept across the reread, because DispNisshi rewrites every row.
  const int row = sp_->ActiveRow(), col = sp_->ActiveCol();
  if (!AppSql::SelTenki(std::to_string(tou_.棟区分), day_, tenki_, kionHi_, kionLo_)) return false;
  (void)DispNisshi(day_);
  if (sizai_) SetSizaiLabel();
  sp_->SetActiveCell(col, row);
  // True only when the connection is still up after reading, so a caller can tell a reread made on
  // a dropped session.
  return DataDb.Connected();
}

// ---- Layout ----

void B010_作業日誌::BuildToolbar() {
  tb_ = new widgets::ToolBar(this);
  tb_->setObjectName("Toolbar1");
  addToolBar(tb_);
  tb_->AddButton("終了", "作業日誌の終了");
  tb_->AddButton("印刷", "作業日誌の印刷");
  tb_->AddSeparator();
  tb_->AddButton("主作業", "本日の主な作業");
  tb_->AddButton("新規", "新規入力");
  tb_->AddButton("任意日", "任意日編集");
  tb_->AddButton("移動", "ﾃﾞｰﾀの移動");
  tb_->AddSeparator();
  tb_->AddButton("日誌", "日誌入力");
  tb_->AddButton("メモ", "メモ入力");
  tb_->AddSeparator();
  tb_->AddButton("歩掛", "職種歩掛表示");
  tb_->AddSeparator();
  tb_->AddButton("グラフ", "人工グラフ表示");
  tb_->AddButton("履歴", "変更履歴表示");
  QObject::connect(tb_, &widgets::ToolBar::ButtonClick, this, [this](int i) { OnToolbar(i); });
}

void B010_作業日誌::BuildGrid() {
  sp_ = new Grid(ui_->centralwidget, kCols, kRows);
  sp_->setObjectName("SpWork");
  Grid& g = *sp_;
  g.SetReDraw(false);
  g.SetRowHeaderWidth(4.25);
  // Thirteen names, one per column 1 to kCols; row 0 is the header row.
  static const char* const kHeaders[] = {
      "　",     "職　種", "本日", "累計", "業　者　名", "作　業　内　容", "工種CD",
      "職種CD", "特殊",   "大型", "中型", "小型",       "メ　モ"};
  for (int c = 1; c <= kCols; ++c)
    g.SetText(c, 0, kHeaders[c - 1]);
  const double widths[] = {3, 16, 5.62, 8.33, 15, 49};
  for (int c = 1; c <= 6; ++c)
    g.SetColWidth(c, widths[c - 1]);
  g.SetColWidth(13, 15.75);

  const CellType manDays = CellType::MakeDecimal(1, -999999.9, 999999.9);
  const CellType vehicles = CellType::MakeInteger(-99999999, 99999999);
  // Every column is first locked with its cell type; the later calls then unlock parts, and
  // because each call overwrites the cells it addresses, this order matters.
  SetBlockType(g, 1, 1, -1, -1, CellType::MakeStatic(), true);
  SetBlockType(g, 2, 2, -1, -1, CellType::MakeEdit(60), true);
  SetBlockType(g, 3, 4, -1, -1, manDays, true);
  SetBlockType(g, 5, 5, -1, -1, CellType::MakeEdit(30), true);
  SetBlockType(g, 6, 6, -1, -1, CellType::MakeEdit(80), true);
  SetBlockType(g, 7, 8, -1, -1, CellType::MakeEdit(), true);
  SetBlockType(g, 9, 12, -1, -1, vehicles, true);
  SetBlockType(g, 13, 13, -1, -1, CellType::MakeEdit(50), true);
  // Editable: the vehicles of rows 2-51, the temperatures, the memo lines.
  SetBlockType(g, 9, 12, 2, 51, vehicles, false);
  SetBlockType(g, 9, 10, kRowKion, kRowKion, CellType::MakeInteger(-99, 99), false);
  SetBlockType(g, 13, 13, 1, 10, CellType::MakeEdit(50), false);
  // Row 1 of the vehicle columns is made static, locked and grey; only the memo line of that row
  // stays editable.
  SetBlockType(g, 9, 12, 1, 1, CellType::MakeStatic(), true);
  Block(g, 9, 12, 1, 1);
  g.SetBackColor(QColor(0xC0, 0xC0, 0xC0));
  g.SetBlockMode(false);
  SetBlockType(g, 9, 11, kRowKionLabel, kRowKionLabel, CellType::MakeStatic(), true);
  SetBlockType(g, 9, 11, 63, 63, CellType::MakeStatic(), true);
  g.SetText(9, kRowKionLabel, "最高気温");
  g.SetText(10, kRowKionLabel, "最低気温");
  // The grid starts as the log mode shows it, so the new-entry dialog of an
  // empty day never has the code and materials columns behind it.
  for (int c = 7; c <= 13; ++c) {
    g.SetCol(c);
    g.SetRow(-1);
    g.SetColHidden(true);
  }
  g.SetFillCol(6);
  g.SetReDraw(true);
}

void B010_作業日誌::BuildTotals() {
  ss_ = new Grid(ui_->centralwidget, 3, 1);
  ss_->setObjectName("ss");
  ss_->SetColHeadersShow(false);
  ss_->SetRowHeadersShow(false);
  SetBlockType(*ss_, 1, 3, -1, -1, CellType::MakeEdit(), true);
  ss_->SetColWidth(1, 6);
  ss_->SetText(1, 1, "合計");
  PlaceTotals();
}

void B010_作業日誌::PlaceTotals() {
  // The day's and the cumulative total stand right above the grid's day and
  // cumulative columns, "合計" to their left.
  const int day = sp_->ColLeft(3);
  // A negative left edge of the day column hides the box instead of placing it beside nothing.
  if (day < 0) {
    ss_->hide();
    return;
  }
  ss_->SetColWidth(2, sp_->ColWidth(3));
  ss_->SetColWidth(3, sp_->ColWidth(4));
  const int label = ss_->ColWidthToPixels(ss_->ColWidth(1));
  const int frame = ss_->ColLeft(1);  // the box's frame around its cells
  const int width = 2 * frame + label + ss_->ColWidthToPixels(ss_->ColWidth(2)) +
                    ss_->ColWidthToPixels(ss_->ColWidth(3));
  ss_->setFixedSize(width, 28);
  // The box is placed so that its label cell ends where the grid's day column begins: with day
  // 200, label 50 and frame 2, the box starts at grid x + 148, its label runs to 200, and its day
  // cell lines up from 200; it sits 6 px above the grid.
  ss_->move(sp_->x() + day - label - frame, sp_->y() - ss_->height() - 6);
  ss_->show();
}

void B010_作業日誌::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  PlaceControls();
}

void B010_作業日誌::PlaceControls() {
  if (sp_ == nullptr) return;
  // The earlier redraw state is restored at the end, so a caller that turned drawing off keeps it
  // off.
  const bool redraw = sp_->ReDraw();
  sp_->SetReDraw(false);
  QWidget* inner = ui_->centralwidget;
  const int margin = sp_->TwipsToPixels(300);
  const int left = 8, top = 92;
  int w = inner->width() - left - margin;
  int h = inner->height() - top - margin;
  // When the window is smaller than the offsets plus margin, w or h drops below 1 and the grid
  // keeps its current width or height.
  sp_->setGeometry(left, top, w >= 1 ? w : sp_->width(), h >= 1 ? h : sp_->height());
  PlaceTotals();
  // Once more when the grid has laid out its headers for the new size.
  QMetaObject::invokeMethod(
      this, [this] { PlaceTotals(); }, Qt::QueuedConnection);
  QLabel* title = ui_->lblTitle;
  title->move((inner->width() - title->width()) / 2, title->y());
  sp_->SetReDraw(redraw);
  if (sizai_) SetSizaiLabel();
}

void B010_作業日誌::SetSizaiLabel() {
  Grid& g = *sp_;
  // The band starts after the row header and columns 1 to 5: in materials mode column 6 is hidden
  // and columns 7 and 8 always are, so column 9 follows column 5 on screen.
  double before = g.RowHeaderWidth() + 0.5;
  for (int c = 1; c <= 5; ++c)
    before += g.ColWidth(c);
  double width = 0.5;
  for (int c = 9; c <= 12; ++c)
    if (g.IsColFullyVisible(c)) width += g.ColWidth(c);
  const int x = sp_->x() + g.ColWidthToPixels(before);
  const int w = g.ColWidthToPixels(width);
  ui_->fraSizai->setGeometry(x, sp_->y() - 24, w, 22);
  ui_->lblSizai->setGeometry(0, 0, w, 22);
}

// ---- Day display ----

bool B010_作業日誌::SetSyoshiki() {
  engine::Recordset rs;
  if (!AppSql::SelNisshiSyoshiki(rs)) {
    TableError("作業日誌書式", kReadFailed);
    return false;
  }
  sp_->SetReDraw(false);
  joken_.clear();
  int i = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    const int kou = static_cast<int>(rs.Long("工種CD"));
    const int syoku = static_cast<int>(rs.Long("職種CD"));
    const bool tenki = kou == 11 && syoku == 65;
    // The i-th format record belongs to grid row i; the weather trade (11, 65) goes to kRowTenki
    // instead, and records past the 64th are dropped, except that trade.
    ++i;
    // A format row past the 64th has no grid row: it is left out of the
    // condition so that its man-days are counted in 完了工事.
    if (!tenki && i > 64) continue;
    const int row = tenki ? kRowTenki : i;
    sp_->SetText(2, row, rs.Text("職種名"));
    sp_->SetText(7, row, std::to_string(kou));
    sp_->SetText(8, row, std::to_string(syoku));
    joken_.emplace_back(kou, syoku);
  }
  // Vehicle cells of rows without a trade take nothing.
  for (int r = 2; r <= 51; ++r)
    if (sp_->GetText(8, r).isEmpty())
      SetBlockType(*sp_, 9, 12, r, r, CellType::MakeInteger(-99999999, 99999999), true);
  sp_->SetText(2, kRowKanryou, "完了工事");
  // Codes 0 and 0 make FillRow pass this row by; FillKanryou fills it instead.
  sp_->SetText(7, kRowKanryou, "0");
  sp_->SetText(8, kRowKanryou, "0");
  sp_->SetReDraw(true);
  return true;
}

void B010_作業日誌::ClearNisshi() {
  Grid& g = *sp_;
  g.SetReDraw(false);
  // Trade names and codes in columns 2, 7 and 8 are left alone, since they come from the format
  // and not from the day.
  ClearBlock(g, 3, 6, 1, kRows);
  ClearBlock(g, 9, 12, 2, 51);
  ClearBlock(g, 13, 13, 1, 10);
  ClearBlock(g, 9, 12, kRowKanryou, kRowKanryou);
  g.SetReDraw(true);
}

int B010_作業日誌::DispNisshi(const std::string& day) {
  // The day on screen is held while it is shown (a server site's other PCs
  // then neither move nor delete it); a refusal leaves it shown unguarded.
  (void)shownDay_.Show(tou_.棟区分, day);
  ui_->lblDate->setText(QString::fromStdString(DayLabel(day)));
  ClearNisshi();
  engine::Recordset rs;
  const bool has = AppSql::SelNisshi(rs, tou_.棟区分, day, 0, 0, false) && !rs.Eof();
  // The cumulative figures are read even for an empty day, so the cumulative column still shows
  // earlier days' work.
  const Ruikei ruikei = ReadRuikei(day);
  Currency dayTotal, cumTotal;
  sp_->SetReDraw(false);
  for (int r = 1; r <= kRows; ++r)
    FillRow(r, has ? &rs : nullptr, ruikei, dayTotal, cumTotal);
  sp_->SetText(9, kRowKion, std::to_string(kionHi_));
  sp_->SetText(10, kRowKion, std::to_string(kionLo_));
  FillKanryou(has ? &rs : nullptr, ruikei, dayTotal, cumTotal);
  ss_->SetText(2, 1, grid::GroupThousands(ManDays(dayTotal)));
  ss_->SetText(3, 1, grid::GroupThousands(ManDays(cumTotal)));
  sp_->SetReDraw(true);
  // Taken last, from the records just shown, so each cell save is checked against exactly what the
  // screen displays; an empty day leaves no seen rows.
  RememberSeen(has ? &rs : nullptr);
  // -1 when the day holds records, 0 when it holds none.
  return has ? -1 : 0;
}

B010_作業日誌::Ruikei B010_作業日誌::ReadRuikei(const std::string& day) const {
  Ruikei out;
  std::vector<AppSql::RuikeiRow> rows;
  // On a failed read the Ruikei stays empty and no cumulative cell is filled.
  if (!AppSql::SumNinkuRuikei(rows, tou_.棟区分, day)) return out;  // cumulative cells stay empty
  for (const auto& r : rows) {
    const std::pair<int, int> trade{r.工種CD, r.職種CD};
    out.trades[trade] += r.人工合計;
    // Per-trade sums take every returned row, but 完了工事 takes only this building's rows of trades
    // outside the format: two such rows of 1.5 and 2.0 give 3.5, and none leaves kanryou unset, so
    // its cell stays empty.
    if (r.棟区分 == tou_.棟区分 && !InFormat(joken_, trade))
      out.kanryou = out.kanryou.value_or(Currency()) + r.人工合計;
  }
  return out;
}

void B010_作業日誌::FillRow(int row, engine::Recordset* rs, const Ruikei& ruikei,
                            Currency& dayTotal, Currency& cumTotal) {
  const int kou = sp_->GetText(7, row).toInt();
  const int syoku = sp_->GetText(8, row).toInt();
  if (kou == 0 && syoku == 0) return;  // an empty row or 完了工事
  const auto cum = ruikei.trades.find({kou, syoku});
  // Zero man-days and zero vehicle counts leave their cells empty rather than showing 0.
  if (cum != ruikei.trades.end() && cum->second != Currency()) {
    sp_->SetText(4, row, ManDays(cum->second));
    cumTotal += cum->second;
  }
  // With no record for this trade on the day, only the cumulative cell is filled.
  if (rs == nullptr || !rs->FindFirst({{"工種CD", kou}, {"職種CD", syoku}})) return;
  const Currency ninku = rs->Cur("人工合計");
  if (ninku != Currency()) {
    sp_->SetText(3, row, ManDays(ninku));
    dayTotal += ninku;
  }
  sp_->SetText(5, row, QString::fromStdString(rs->Text("業者名")).trimmed());
  sp_->SetText(6, row, NaiyouText(*rs));
  if (row >= 2 && row <= 51) {
    for (int v = 0; v < 4; ++v)
      if (const auto n = rs->Long(kVehicles[v]); n != 0)
        sp_->SetText(9 + v, row, std::to_string(n));
  }
  // The memo lines are stored on the weather trade's record and are shown in column 13, rows 1 to
  // 10.
  if (kou == 11 && syoku == 65) {
    for (int n = 1; n <= 10; ++n)
      sp_->SetText(13, n, rs->Text("メモ" + std::to_string(n)));
  }
}

void B010_作業日誌::FillKanryou(engine::Recordset* rs, const Ruikei& ruikei, Currency& dayTotal,
                                Currency& cumTotal) {
  if (rs != nullptr) {
    bool any = false;
    Currency ninku;
    int64_t vehicles[4] = {0, 0, 0, 0};
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
      if (InFormat(joken_,
                   {static_cast<int>(rs->Long("工種CD")), static_cast<int>(rs->Long("職種CD"))}))
        continue;
      any = true;
      ninku += rs->Cur("人工合計");
      for (int v = 0; v < 4; ++v)
        vehicles[v] += rs->Long(kVehicles[v]);
    }
    // The row is filled whenever a record outside the format exists, so such records summing to
    // zero still show 0.0, while a day without any leaves the row empty.
    if (any) {
      sp_->SetText(3, kRowKanryou, ManDays(ninku));
      dayTotal += ninku;
      for (int v = 0; v < 4; ++v)
        if (vehicles[v] != 0) sp_->SetText(9 + v, kRowKanryou, std::to_string(vehicles[v]));
    }
  }
  if (ruikei.kanryou) {
    sp_->SetText(4, kRowKanryou, ManDays(*ruikei.kanryou));
    cumTotal += *ruikei.kanryou;
  }
}

void B010_作業日誌::ChangeMode(bool sizai) {
  Grid& g = *sp_;
  g.SetReDraw(false);
  sizai_ = sizai;
  auto hide = [&g](int col, bool hidden) {
    g.SetCol(col);
    g.SetRow(-1);
    g.SetColHidden(hidden);
  };
  // Columns 7 and 8 stay hidden in both modes; materials mode swaps the contents column for the
  // vehicle and memo columns.
  hide(6, sizai);
  hide(7, true);
  hide(8, true);
  for (int c = 9; c <= 13; ++c)
    hide(c, !sizai);
  // The contents column, or the memo column in materials mode, takes the
  // width the fixed columns leave.
  g.SetFillCol(sizai ? 13 : 6);
  ui_->fraSizai->setVisible(sizai);
  ui_->mnuNippou->setEnabled(sizai);
  ui_->mnuSizai->setEnabled(!sizai);
  const int row = g.ActiveRow();
  if (sizai) {
    SetSizaiLabel();
    // Row 1 (the memo's first line) stays in view when the active row is
    // on the first page.
    SetActiveCell(1, 9);
    SetActiveCell(row <= 1 ? 2 : row, 9);
  } else {
    SetActiveCell(row, 3);
  }
  g.setFocus();
  g.SetReDraw(true);
}

void B010_作業日誌::SetActiveCell(int row, int col) {
  // Takes row before column, unlike Grid::SetActiveCell, and clamps rows below 1 to 1.
  sp_->SetActiveCell(col, row < 1 ? 1 : row);
}

// ---- Wiring ----

void B010_作業日誌::ConnectActions() {
  auto on = [this](QAction* action, auto fn) {
    QObject::connect(action, &QAction::triggered, this, fn);
  };
  on(ui_->mnuMainWorks, [this] { MainWorks(); });
  on(ui_->mnuPrint, [this] { PrintNisshi(); });
  on(ui_->mnuClose, [this] { close(); });
  on(ui_->mnuNew, [this] { NewDay(); });
  on(ui_->mnuAnyDay, [this] { AnyDay(); });
  on(ui_->mnuMove, [this] { MoveDay(); });
  on(ui_->mnuNippou, [this] { ChangeMode(false); });
  on(ui_->mnuSizai, [this] { ChangeMode(true); });
  on(ui_->mnuBugakari, [this] { Productivity(); });
  on(ui_->mnuErase, [this] { EraseTrades(); });
  on(ui_->mnuHistory, [this] { History(sp_->ActiveRow()); });
}

void B010_作業日誌::ConnectGrid() {
  QObject::connect(sp_, &Grid::Click, this, [this](int col, int row) {
    // The 完了工事 row sums trades outside the format, so it has no daily report input of its own.
    if (col == 2 && row != kRowKanryou) DailyInput(row);
    if (col == 6) Breakdown(row);
  });
  QObject::connect(sp_, &Grid::RightClick, this,
                   [this](int col, int row) { RightClick(col, row); });
  QObject::connect(sp_, &Grid::Change, this, [this](int, int) {
    // Each change is saved at once, and only in materials mode; SaveCell's result and any conflict
    // are handled inside it.
    if (sizai_) (void)UpdateSizai();
  });
  QObject::connect(sp_, &Grid::ColWidthChange, this, [this](int) {
    // Column widths move the band and totals box, which both follow column edges.
    SetSizaiLabel();
    PlaceTotals();
  });
  QObject::connect(sp_, &Grid::ScrolledSideways, this, [this](int) { PlaceTotals(); });
  QObject::connect(sp_, &Grid::KeyDown, this, [this](int key, Qt::KeyboardModifiers mods) {
    // Enter, Space or F2 on a trade's name opens its daily report input (on
    // the contents, its breakdown), as a click does.
    const bool open =
        key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F2;
    // Ignored while a cell is being edited, so Enter still ends the edit, and with any modifier
    // but the keypad's; AcceptKey keeps the grid from also acting on the key.
    if (!open || (mods & ~Qt::KeypadModifier) != Qt::NoModifier || sp_->EditMode()) return;
    const int col = sp_->ActiveCol();
    const int row = sp_->ActiveRow();
    if (col == 2 && row != kRowKanryou) {
      sp_->AcceptKey();
      DailyInput(row);
    } else if (col == 6) {
      sp_->AcceptKey();
      Breakdown(row);
    }
  });
}

}  // namespace korva
