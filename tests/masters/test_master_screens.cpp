// The five screens opened as the menus open them, the work-content screen's
// phrases per trade, and the screens as they look.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include "common/screen_router.h"
#include "data/demo_site.h"
#include "master_fixture.h"
#include "masters/f020_trades.h"
#include "masters/f030_contractors.h"
#include "masters/f040_work_contents.h"
#include "masters/f050_safety_notes.h"
#include "masters/f060_supplements.h"
#include "support/shots.h"

namespace korva::test {
namespace {

using Screens = MasterTest;

// Runs `act` on the modal screen as soon as it shows.
void WhenShown(std::function<void(masters::MasterScreen&)> act) {
  QTimer::singleShot(0, [act] {
    auto* screen = dynamic_cast<masters::MasterScreen*>(QApplication::activeModalWidget());
    ASSERT_NE(screen, nullptr);
    act(*screen);
  });
}

TEST_F(Screens, TheMenusOpenEveryScreen) {
  F020_職種::Register();
  F030_業者::Register();
  F040_作業内容::Register();
  F060_作業内容補足::Register();
  F050_安全留意点::Register();
  const struct {
    ScreenId id;
    const char* caption;
    const char* grid;
    int visibleCols;
  } screens[] = {{ScreenId::職種, "職種", "spSyoku", 1},
                 {ScreenId::業者, "業者", "spGyou", 5},
                 {ScreenId::作業内容, "作業内容", "spSagyou", 1},
                 {ScreenId::作業内容補足, "部位", "spHosoku", 1},
                 {ScreenId::安全留意点, "安全留意点", "spSafty", 1}};
  for (const auto& s : screens) {
    bool seen = false;
    WhenShown([&](masters::MasterScreen& screen) {
      seen = true;
      EXPECT_EQ(screen.windowTitle(), QString::fromUtf8(s.caption));
      EXPECT_TRUE(screen.isModal());
      Grid* grid = screen.findChild<Grid*>(QString::fromUtf8(s.grid));
      ASSERT_NE(grid, nullptr);
      EXPECT_EQ(&screen.Sheet(), grid);
      int visible = 0;
      for (int c = 1; c <= grid->MaxCols(); ++c) {
        grid->SetCol(c);
        visible += grid->ColHidden() ? 0 : 1;
      }
      EXPECT_EQ(visible, s.visibleCols);
      EXPECT_FALSE(grid->RowHeadersShow());
      EXPECT_EQ(grid->ColHeadersShow(), s.id == ScreenId::業者);
      EXPECT_TRUE(MasterDb.InTransaction());
      screen.mnuFileClose()->trigger();
    });
    EXPECT_TRUE(OpenScreen(s.id));
    EXPECT_TRUE(seen) << s.caption;
    EXPECT_FALSE(MasterDb.InTransaction());
  }
  EXPECT_TRUE(services.Messages().empty());
  for (ScreenId id : {ScreenId::職種, ScreenId::業者, ScreenId::作業内容, ScreenId::作業内容補足,
                      ScreenId::安全留意点})
    RegisterScreen(id, {});
}

TEST_F(Screens, TheContractorsScreenTellsWhetherTheChangesWereKept) {
  for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
    WhenShown([&](masters::MasterScreen& screen) {
      auto& form = static_cast<F030_業者&>(screen);
      Type(*form.spGyou(), 1, 1, answer == MsgAnswer::Yes ? "A建設" : "B工業");
      services.QueueAnswer(answer);
      form.close();
    });
    EXPECT_EQ(F030_業者::Display(), answer == MsgAnswer::Yes);
  }
  WhenShown([](masters::MasterScreen& screen) { screen.close(); });
  EXPECT_FALSE(F030_業者::Display());  // nothing changed, nothing to refresh
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 1);
}

TEST_F(Screens, WorkContentsListATradeUnderEveryWorkType) {
  // Phrases of 鳶工 (trade 1) under its own work type and under another.
  ASSERT_TRUE(AppSql::InsSagyou(1, 1, "足場組立"));
  ASSERT_TRUE(AppSql::InsSagyou(1, 1, "足場解体"));
  ASSERT_TRUE(AppSql::InsSagyou(5, 1, "鉄骨建方"));
  ASSERT_TRUE(AppSql::InsSagyou(1, 2, "仮設配線"));
  F040_作業内容 form;
  Show(form);
  Grid& sp = *form.spSagyou();
  EXPECT_EQ(form.cmbSyo()->currentText(), QStringLiteral("鳶工"));
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"足場解体", "足場組立", "鉄骨建方"}));
  // A new phrase goes to the chosen trade's work type, first within it.
  sp.SetActiveCell(1, 3);
  form.mnuEdit()->trigger();
  Type(sp, 1, 3, "朝顔設置");
  EXPECT_EQ(Column(sp, 1),
            (std::vector<std::string>{"朝顔設置", "足場解体", "足場組立", "鉄骨建方"}));
  // Enter moved on to 鉄骨建方, and the cursor stays on it after the re-list.
  EXPECT_EQ(sp.ActiveRow(), 4);
  EXPECT_EQ(Count(MasterDb,
                  "SELECT COUNT(*) FROM [作業内容] WHERE [工種CD]=1 AND [職種CD]=1 AND "
                  "[内容]='朝顔設置'"),
            1);
  // The phrase under the other work type is renamed and deleted there.
  Type(sp, 1, 4, "鉄骨建方（柱）");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業内容] WHERE [工種CD]=5 AND [内容]=?",
                  {"鉄骨建方（柱）"}),
            1);
  sp.SetActiveCell(1, 4);
  form.mnuEditDel()->trigger();
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業内容] WHERE [工種CD]=5"), 0);
  // Another trade, with no phrases: one empty row for a first one.
  form.cmbSyo()->setCurrentIndex(4);  // 土工 (work type 2)
  EXPECT_EQ(Column(sp, 1), std::vector<std::string>{""});
  Type(sp, 1, 1, "床付け");
  EXPECT_EQ(Count(MasterDb,
                  "SELECT COUNT(*) FROM [作業内容] WHERE [工種CD]=2 AND [職種CD]=5 AND "
                  "[内容]='床付け'"),
            1);
  services.QueueAnswer(MsgAnswer::No);
  form.mnuFileClose()->trigger();
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [作業内容]"), 4);
}

TEST_F(Screens, TheWidestColumnTakesTheSpareWidth) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  const double before = sp.ColWidth(1);
  form.resize(form.width() + 200, form.height());
  RunEvents();
  EXPECT_GT(sp.ColWidth(1), before + 10);
  EXPECT_DOUBLE_EQ(sp.ColWidth(2), 12);
}

TEST_F(Screens, ACutOffTextShowsWholeInAToolTip) {
  const std::string longName = "株式会社ながいながい名前の建設工業所東日本支店第二工事部";
  ASSERT_TRUE(AppSql::InsGyousya("短い", longName, "", "", ""));
  F030_業者 form;
  Show(form);
  auto* view = qobject_cast<QAbstractItemView*>(form.spGyou()->focusProxy());
  ASSERT_NE(view, nullptr);
  auto tipAt = [&](int col) {
    const QPoint at = view->visualRect(view->model()->index(0, col - 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(1), QString());  // fits its column
  EXPECT_EQ(tipAt(2), QString::fromStdString(longName));
}

// Each screen filled from the demo site, rendered. With KORVA_SHOT_DIR set
// the pictures are written there to be looked at.
class MasterScreenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions options;
    options.months = 1;
    options.lastDay = "2024/05/31";
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options));
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  static void Keep(masters::MasterScreen& screen, const char* name) {
    ASSERT_TRUE(screen.Load());
    screen.show();
    QCoreApplication::processEvents();
    KeepShot(screen, name);
    screen.close();
  }

  TempDir dir;
  ScriptedServices services;
};

TEST_F(MasterScreenshots, Screens) {
  F020_職種 trades;
  Keep(trades, "f020_trades.png");
  F030_業者 contractors;
  Keep(contractors, "f030_contractors.png");
  F040_作業内容 contents;
  Keep(contents, "f040_work_contents.png");
  F060_作業内容補足 supplements;
  Keep(supplements, "f060_supplements.png");
  F050_安全留意点 safety;
  Keep(safety, "f050_safety_notes.png");
}

}  // namespace
}  // namespace korva::test
