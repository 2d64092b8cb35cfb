// Every screen and dialog opened the way the site office opens it, on the
// screen given to the test program (the 1366x768 laptop, the 1920x1080
// desktop): the window lies on the screen, no grid header shows a column
// letter, no column is behind a scroll bar, a grid of fixed rows shows all of
// them, and no button lies outside the window. With KORVA_SHOT_DIR set, each
// window is written to <dir>/<width>x<height>/<name>.png to be looked at.
//
// A screen added to the menus gets its case with one line in kRegistered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/a010_main_menu.h"
#include "app/a010_sub_menus.h"
#include "app/a020_building_picker.h"
#include "app/grid/grid.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "instruction/c010_instruction_screen.h"
#include "instruction/c020_cover_input.h"
#include "instruction/c020_sub_plan.h"
#include "instruction/c030_safety_notes.h"
#include "main/screens.h"
#include "reportui/d010_period.h"
#include "reportui/d020_day_labour_list.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b070_productivity.h"
#include "worklog/b080_main_works.h"
#include "worklog/b090_cumulative_deliveries.h"
#include "worklog/b100_history.h"

namespace korva::test {
namespace {

constexpr const char* kLastDay = "2024/05/31";
// A grid of at most this many rows is a form of fixed rows (the cover's
// deliveries and events, a totals line): all of them must show.
constexpr int kFixedRows = 12;

QString Letters(int col) {
  QString s;
  for (int n = col; n > 0; n = (n - 1) / 26)
    s.prepend(QChar('A' + (n - 1) % 26));
  return s;
}

QString SizeName() {
  const QRect r = QGuiApplication::primaryScreen()->geometry();
  return QStringLiteral("%1x%2").arg(r.width()).arg(r.height());
}

void Settle() {
  for (int i = 0; i < 4; ++i)
    QCoreApplication::processEvents();
}

void KeepShot(QWidget& w, const std::string& name) {
  const QByteArray dir = qgetenv("KORVA_SHOT_DIR");
  if (dir.isEmpty()) return;
  const QString folder = QString::fromUtf8(dir) + "/" + SizeName();
  QDir().mkpath(folder);
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  image.save(folder + "/" + QString::fromStdString(name) + ".png");
}

// True when `inner` (in `w`'s coordinates) is wholly inside `w` and inside
// every parent up to `top`.
bool Unclipped(QWidget& w, QWidget& top) {
  for (QWidget* a = &w; a != nullptr; a = a->parentWidget()) {
    const QRect r(w.mapTo(a, QPoint(0, 0)), w.size());
    if (!a->rect().contains(r)) return false;
    if (a == &top) return true;
  }
  return false;
}

bool InsideItemView(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p) != nullptr) return true;
  return false;
}

void CheckGrid(Grid& g, const std::string& where) {
  auto* view = g.findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel* model = view->model();
  const std::string at = where + " " + g.objectName().toStdString();
  const bool headers = !view->horizontalHeader()->isHidden();
  const int viewWidth = view->viewport()->width();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (view->isColumnHidden(c)) continue;
    const QString head = model->headerData(c, Qt::Horizontal).toString();
    if (headers) {
      EXPECT_NE(head, Letters(c + 1)) << at << ": column " << c + 1 << " is headed by its letter";
    }
    const int left = view->columnViewportPosition(c);
    EXPECT_TRUE(left >= 0 && left + view->columnWidth(c) <= viewWidth)
        << at << ": column " << c + 1 << " \"" << head.toStdString()
        << "\" is behind the scroll bar (view " << viewWidth << " px)";
  }
  // A label laid over the headers (the cover's "搬出入時間") shows.
  for (QLabel* label : g.findChildren<QLabel*>())
    EXPECT_TRUE(label->isVisible())
        << at << ": header label \"" << label->text().toStdString() << "\" is hidden";
  const int rows = model->rowCount();
  if (rows > kFixedRows) return;
  const int viewHeight = view->viewport()->height();
  for (int r = 0; r < rows; ++r) {
    if (view->isRowHidden(r)) continue;
    const int top = view->rowViewportPosition(r);
    EXPECT_TRUE(top >= 0 && top + view->rowHeight(r) <= viewHeight)
        << at << ": row " << r + 1 << " of " << rows << " is clipped (view " << viewHeight
        << " px)";
  }
}

// The checks of one opened window.
void CheckWindow(QWidget& w, const std::string& name) {
  Settle();
  const QRect avail = w.screen()->availableGeometry();
  const QRect frame = w.frameGeometry();
  EXPECT_TRUE(avail.contains(frame))
      << name << ": window " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
      << frame.height() << " is not inside the screen's " << avail.width() << "x" << avail.height();
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(&w) || InsideItemView(b)) continue;
    EXPECT_TRUE(Unclipped(*b, w)) << name << ": button \"" << b->text().toStdString() << "\" ("
                                  << b->objectName().toStdString() << ") is cut off";
  }
  for (Grid* g : w.findChildren<Grid*>())
    if (g->isVisibleTo(&w)) CheckGrid(*g, name);
  KeepShot(w, name);
}

std::set<QWidget*> ShownWindows() {
  std::set<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown.insert(w);
  return shown;
}

// Runs `open` as the menus do and checks the window it shows: a modal one
// as soon as it is up (then cancelled), else the new modeless window (then
// deleted without its closing steps). The building picker on the way to a
// screen is answered with its first building.
void OpenAndCheck(const std::string& name, const std::function<void()>& open) {
  SCOPED_TRACE(name);
  const std::set<QWidget*> before = ShownWindows();
  bool checked = false;
  QTimer timer;
  timer.setInterval(10);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || before.count(modal) != 0) {
      if (++ticks > 500) timer.stop();
      return;
    }
    auto* picker = dynamic_cast<A020_棟選択*>(modal);
    if (picker != nullptr && name != "a020_building_picker") {
      picker->OkButton()->click();
      return;
    }
    // A screen shown before it runs its own loop (F010 loads while shown) can
    // be closed here before exec() starts and shown again by it: the timer
    // keeps closing it until the screen returns.
    if (!checked) CheckWindow(*modal, name);
    checked = true;
    if (auto* d = qobject_cast<QDialog*>(modal)) d->done(QDialog::Rejected);
  });
  timer.start();
  open();
  timer.stop();
  Settle();
  if (checked) return;
  for (QWidget* w : ShownWindows()) {
    if (before.count(w) != 0) continue;
    CheckWindow(*w, name);
    checked = true;
    delete w;
    break;
  }
  EXPECT_TRUE(checked) << name << " showed no window";
  Settle();
}

class ScreenLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    DemoOptions options;
    options.months = 2;
    options.lastDay = kLastDay;
    ASSERT_TRUE(MakeDemoSite(dir_->path().string(), options));
    ASSERT_TRUE(AppSql::UpdKanriLastDate(kLastDay));
    RegisterScreens();
  }
  static void TearDownTestSuite() {
    DataDb.Close();
    MasterDb.Close();
    delete dir_;
    dir_ = nullptr;
  }
  // The first trade of the work-log format.
  static void FirstTrade(int& kou, int& syoku, std::string& name) {
    engine::Recordset rs;
    ASSERT_TRUE(AppSql::SelNisshiSyoshiki(rs));
    ASSERT_FALSE(rs.Eof());
    kou = static_cast<int>(rs.Long("工種CD"));
    syoku = static_cast<int>(rs.Long("職種CD"));
    name = rs.Text("職種名");
  }

  static TempDir* dir_;
  ScriptedServices svc;
};

TempDir* ScreenLayout::dir_ = nullptr;

struct Registered {
  ScreenId id;
  const char* name;
};

// Every screen the menus open (the settings screen's layout is checked by
// its own tests until it joins here). The completion report asks for a
// workbook first and shows no screen of its own.
const Registered kRegistered[] = {
    {ScreenId::作業日誌, "b010_worklog"},
    {ScreenId::作業指示書, "c010_instruction"},
    {ScreenId::検索, "e010_search"},
    {ScreenId::人工グラフ, "e020_manday_chart"},
    {ScreenId::初期設定, "f010_initial_settings"},
    {ScreenId::接続先, "f015_connection"},
    {ScreenId::作業集計表, "d010_period_summary"},
    {ScreenId::常傭月報, "d010_period_day_labour"},
    {ScreenId::工事報告書, "d010_period_construction"},
    {ScreenId::任意帳票, "d010_period_free_form"},
    {ScreenId::職種, "f020_trades"},
    {ScreenId::業者, "f030_contractors"},
    {ScreenId::作業内容, "f040_work_contents"},
    {ScreenId::作業内容補足, "f060_supplements"},
    {ScreenId::安全留意点, "f050_safety_notes"},
};

TEST_F(ScreenLayout, EveryScreenTheMenusOpen) {
  for (const Registered& r : kRegistered)
    OpenAndCheck(r.name, [&r] { (void)OpenScreen(r.id); });
  OpenAndCheck("d010_period_attendance", [] {
    Period p;
    (void)D010_期間指定::Ask(nullptr, D010_期間指定::出面報告書, &p);
  });
  EXPECT_TRUE(svc.Texts().empty()) << svc.Texts().front();
}

TEST_F(ScreenLayout, TheMenusAndThePicker) {
  A010_初期メニュー::Display();
  A010_初期メニュー* menu = A010_初期メニュー::Current();
  ASSERT_NE(menu, nullptr);
  CheckWindow(*menu, "a010_main_menu");
  for (int index : {2, 6}) {
    menu->OnCommand1(index);
    Settle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w == menu) continue;
      CheckWindow(*w, index == 2 ? "a010_sub1" : "a010_sub2");
      w->close();
    }
  }
  menu->hide();
  OpenAndCheck("a020_building_picker", [] {
    Tou tou;
    (void)A020_棟選択::Display(tou);
  });
}

TEST_F(ScreenLayout, TheWorkLogsDialogs) {
  int kou = 0, syoku = 0;
  std::string name;
  FirstTrade(kou, syoku, name);
  OpenAndCheck("b020_new_entry", [] {
    std::string day, tenki;
    int hi = 0, lo = 0;
    (void)B020_新規入力::Display(nullptr, 1, day, tenki, hi, lo);
  });
  OpenAndCheck("b040_any_day", [] {
    std::string day;
    (void)B040_任意日編集::Display(nullptr, 1, day);
  });
  OpenAndCheck("b045_move", [] {
    std::string day = kLastDay;
    (void)B045_移動::Display(nullptr, 1, day);
  });
  OpenAndCheck("b050_daily_input", [&] {
    bool changed = false;
    (void)B050_日報入力::Display(nullptr, 0, 1, kLastDay, kou, syoku, name, "", changed);
  });
  OpenAndCheck("b060_breakdown",
               [&] { (void)B060_人工内訳::Display(nullptr, 1, syoku, name, 1, {}); });
  OpenAndCheck("b070_productivity",
               [&] { (void)B070_職種歩掛::Display(nullptr, 1, kou, syoku, name); });
  OpenAndCheck("b080_main_works", [] { (void)B080_主な作業::Display(nullptr, 1, kLastDay); });
  OpenAndCheck("b090_cumulative_deliveries",
               [&] { (void)B090_搬出入累計::Display(nullptr, 1, syoku, name, kLastDay); });
  // The day's history after two changes of the first trade.
  const AppSql::NisshiKey key{1, kLastDay, kou, syoku};
  std::vector<AppSql::CellConflict> conflicts;
  engine::Recordset row;
  ASSERT_TRUE(AppSql::SelNisshi(row, 1, kLastDay, kou, syoku, false));
  const engine::Value contractor = row.Eof() ? engine::Value() : row.Field("業者名");
  EXPECT_EQ(AppSql::SaveNisshiCells(key, {{"業者名", contractor, "東和型枠工業(株)"}}, conflicts),
            AppSql::SaveResult::Saved);
  const engine::Value vehicles = row.Eof() ? engine::Value() : row.Field("大型");
  EXPECT_EQ(AppSql::SaveNisshiCells(key, {{"大型", vehicles, vehicles.AsLong() + 2}}, conflicts),
            AppSql::SaveResult::Saved);
  OpenAndCheck("b100_history",
               [&] { (void)B100_変更履歴::Display(nullptr, 1, kLastDay, 0, 0, ""); });
  OpenAndCheck("d020_day_labour_list", [] {
    (void)D020_常傭月報::Display(dir_->path().string(),
                                 {"常傭月報_山田工業.xlsx", "常傭月報_鈴木鉄筋_2024年05月分.xlsx"});
  });
}

TEST_F(ScreenLayout, TheInstructionSheetsDialogs) {
  ASSERT_EQ(C010_作業指示書::Display(1, 1, "A棟"), 0);
  Settle();
  C010_作業指示書* sheet = C010_作業指示書::Current();
  ASSERT_NE(sheet, nullptr);
  OpenAndCheck("c020_cover_input", [sheet] { (void)C020_表紙入力::Display(sheet, Tou{1, "A棟"}); });
  OpenAndCheck("c020_sub_plan", [sheet] {
    std::string path;
    (void)C020_Sub::Display(sheet, path, 1);
  });
  OpenAndCheck("c030_safety_notes", [sheet] {
    C030_安全留意点::Display(sheet, "", sheet->x() + 400, [](const std::string&) {});
  });
  delete sheet;
}

}  // namespace
}  // namespace korva::test
