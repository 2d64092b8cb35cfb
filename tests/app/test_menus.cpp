// The main menu, its pop-up sub-menus and the building picker.
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/a010_main_menu.h"
#include "app/a010_sub_menus.h"
#include "app/a020_building_picker.h"
#include "app/qt_services.h"
#include "common/screen_router.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "data/syokushu_upgrade.h"
#include "reportui/d010_period.h"
#include "reportui/period_reports.h"
#include "shell_fixture.h"
#include "support/shots.h"

namespace korva {
namespace {

template <typename T>
T* OpenTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden top-level windows are skipped, so a popup that has closed but is not yet deleted
    // counts as gone.
    if (auto* t = dynamic_cast<T*>(w); t != nullptr && t->isVisible()) return t;
  }
  return nullptr;
}

// Sends a left-button release at the widget's centre with no press before it; the sub-menu tests
// rely on the release alone to choose an item. For a 100×20 label the point is (50, 10), and the
// global position is mapped from that same point so both agree.
void Release(QWidget* w) {
  QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Before each test, opens a site and shows the main menu. It also keeps a list of every screen
// opener it hooked so that TearDown can remove them again.
class Menus : public test::ShellFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, then OpenSite, so that the menu built by Display can already
    // name the open site in its caption.
    ShellFixture::SetUp();
    OpenSite();
    A010_初期メニュー::Display();
    menu = A010_初期メニュー::Current();
  }
  void TearDown() override {
    // Each screen hooked through Track, or pushed onto opened by hand, is unregistered so later
    // tests get the normal opener back.
    for (ScreenId id : opened)
      RegisterScreen(id, nullptr);
    if (menu != nullptr) menu->close();
    // Runs pending deleteLater calls now, so popups and the menu closed during the test are
    // destroyed before the base fixture tears down its databases.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellFixture::TearDown();
  }
  // Records the opening of the screen instead of opening it.
  void Track(ScreenId id) {
    opened.push_back(id);
    // The registered opener only records the id, so a test can check which screens were asked for,
    // and in what order, without any screen appearing.
    RegisterScreen(id, [this, id] { calls.push_back(id); });
  }

  // Null only if Current returned nothing; TearDown checks for that before closing.
  A010_初期メニュー* menu = nullptr;
  std::vector<ScreenId> opened;
  std::vector<ScreenId> calls;
};

TEST_F(Menus, MainMenuButtonsCarryTheirCaptionsAndTooltips) {
  // One caption and tooltip per command, in Command1 index order; the loop reads kCommands rows,
  // so the table must have at least that many.
  const char* expected[][2] = {{"作業日報入力", "作業日報の入力及び印刷"},
                               {"作業指示入力", "作業指示書の入力及び印刷"},
                               {"帳票", "各種帳票の印刷及びﾌｧｲﾙ出力"},
                               {"検索", "ﾃﾞｰﾀの検索"},
                               {"終了", "ｼｽﾃﾑの終了"},
                               {"初期設定", "インストール直後の初期設定"},
                               {"ﾏｽﾀﾒﾝﾃ", "各種ﾏｽﾀｰのﾒﾝﾃﾅﾝﾝｽ"},
                               {"接続先", "接続先の変更"},
                               {"人工グラフ", "人工の推移をｸﾞﾗﾌで表示"}};
  ASSERT_NE(menu, nullptr);
  // The caption ends with " - " and the name of the open site.
  EXPECT_EQ(menu->windowTitle().toStdString(), "初期メニュー - 本町");  // and the open site
  for (int i = 0; i < A010_初期メニュー::kCommands; ++i) {
    EXPECT_EQ(menu->Command1(i)->text().toStdString(), expected[i][0]);
    EXPECT_EQ(menu->Command1(i)->toolTip().toStdString(), expected[i][1]);
  }
  // Only a substring of the version label is checked; findChild gives nullptr if no label has that
  // object name.
  EXPECT_NE(menu->findChild<QLabel*>("lblVersion")->text().toStdString().find("Version 1.0.1"),
            std::string::npos);
  test::KeepShot(*menu, "a010_main_menu.png");
}

TEST_F(Menus, ScreensOpenThroughTheRouterOrShowANotice) {
  // Only commands 3 and 8 get hooked openers; command 7 has none, and the expected outcome for it
  // is one notice text in svc, not a call.
  Track(ScreenId::検索);
  Track(ScreenId::人工グラフ);
  menu->Command1(3)->click();
  menu->Command1(8)->click();
  // calls keeps the click order.
  EXPECT_EQ(calls, (std::vector<ScreenId>{ScreenId::検索, ScreenId::人工グラフ}));
  menu->Command1(7)->click();
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"この機能は準備中です."});
}

TEST_F(Menus, WorkLogHidesTheMenuAndTheMenuComesBackWhenItIsNotThere) {
  // Nothing is registered for 作業日誌 yet, so the click ends in a notice and the menu must be shown
  // again afterwards.
  menu->Command1(0)->click();
  EXPECT_TRUE(menu->isVisible());  // notice shown, menu back
  bool hiddenWhileOpen = false;
  // Pushed by hand because this opener is custom rather than Track's recorder, yet TearDown must
  // still remove it.
  opened.push_back(ScreenId::作業日誌);
  // The opener records whether the menu was hidden at the moment the screen was opened.
  RegisterScreen(ScreenId::作業日誌, [&] { hiddenWhileOpen = !menu->isVisible(); });
  menu->Command1(0)->click();
  EXPECT_TRUE(hiddenWhileOpen);
  // Display brings the hidden menu back.
  A010_初期メニュー::Display();
  EXPECT_TRUE(menu->isVisible());
}

TEST_F(Menus, SubMenusAppearBesideTheirButtonsAndActAfterClosing) {
  Track(ScreenId::作業集計表);
  Track(ScreenId::業者);
  menu->Command1(2)->click();
  // The sub-menu is its own top-level window, so it is found by type after the click.
  auto* sub1 = OpenTopLevel<A010_Sub1>();
  ASSERT_NE(sub1, nullptr);
  QWidget* upper = menu->Command1(2)->parentWidget();
  // The popup's left edge lines up with the global x of the right edge of the button's parent.
  EXPECT_EQ(sub1->pos().x(), upper->mapToGlobal(QPoint(upper->width(), 0)).x());
  // Its top sits 25 pixels below the top of the clicked button, in global coordinates.
  EXPECT_EQ(sub1->pos().y(), menu->Command1(2)->mapToGlobal(QPoint(0, 25)).y());
  auto* item0 = sub1->findChild<QLabel*>("lblItem_0");
  bool openWhenActing = true;
  // Replacing Track's recorder keeps the recording and adds a check on whether the popup is still
  // shown when the screen opens.
  RegisterScreen(ScreenId::作業集計表, [&] {
    calls.push_back(ScreenId::作業集計表);
    openWhenActing = OpenTopLevel<A010_Sub1>() != nullptr;
  });
  Release(item0);
  EXPECT_EQ(calls, std::vector<ScreenId>{ScreenId::作業集計表});
  // False here means the popup closed before the chosen screen was opened.
  EXPECT_FALSE(openWhenActing);

  menu->Command1(6)->click();
  auto* sub2 = OpenTopLevel<A010_Sub2>();
  ASSERT_NE(sub2, nullptr);
  // Item 1 of the second sub-menu leads to 業者.
  Release(sub2->findChild<QLabel*>("lblItem_1"));
  EXPECT_EQ(calls.back(), ScreenId::業者);
}

TEST_F(Menus, ItemUnderThePointerIsHighlightedAndClosingDoesNothing) {
  Track(ScreenId::職種);
  menu->Command1(6)->click();
  auto* sub2 = OpenTopLevel<A010_Sub2>();
  ASSERT_NE(sub2, nullptr);
  auto* item2 = sub2->findChild<QLabel*>("lblItem_2");
  auto* item3 = sub2->findChild<QLabel*>("lblItem_3");
  // One Enter event object is sent to both labels in turn.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(item2, &enter);
  // Highlighted gives the index of the item under the pointer, and that item's label is drawn with
  // a filled background.
  EXPECT_EQ(sub2->Highlighted(), 2);
  EXPECT_TRUE(item2->autoFillBackground());
  QApplication::sendEvent(item3, &enter);
  EXPECT_EQ(sub2->Highlighted(), 3);
  // Moving on to item 3 clears the fill on item 2, so only one item is filled at a time.
  EXPECT_FALSE(item2->autoFillBackground());
  sub2->close();
  // Closing the popup without choosing an item opens nothing.
  EXPECT_TRUE(calls.empty());
}

// Runs the sub-menu's "出面報告書" with the entry's own opener; true when it
// went on to ask for the period (the dialog is cancelled at once).
bool AttendanceAsksPeriod() {
  // Hooks the report's real opener, so A010_Sub1::Act(1) runs the report's own checks; the hook is
  // removed before returning.
  RegisterScreen(ScreenId::出面報告書, [] { period_reports::出面報告書(); });
  bool asked = false;
  // Polls every 5 ms for the period dialog. A modal dialog runs its own event loop, so the timer
  // still fires while Act is blocked inside it.
  QTimer cancel;
  cancel.setInterval(5);
  QObject::connect(&cancel, &QTimer::timeout, [&asked] {
    // Only a D010_期間指定 counts; any other modal widget is left alone.
    if (auto* d = dynamic_cast<D010_期間指定*>(QApplication::activeModalWidget())) {
      asked = true;
      // Cancelling the dialog lets Act return without building the report.
      d->reject();
    }
  });
  cancel.start();
  // Act is static and takes the item index, the same index as lblItem_1.
  A010_Sub1::Act(1);
  RegisterScreen(ScreenId::出面報告書, nullptr);
  return asked;
}

TEST_F(Menus, AttendanceReportNeedsTradesWithAReportCell) {
  // No 職種 row has a report cell yet, so the check stops before the period dialog and shows a
  // single warning.
  EXPECT_FALSE(AttendanceAsksPeriod());
  EXPECT_EQ(svc.Texts(),
            std::vector<std::string>{"初期設定にて出面報告書の集計項目に職種を設定してください"});
  EXPECT_EQ(svc.Messages().at(0).icon, MsgIcon::Warning);
  // Giving the first 職種 row a cell ('C5') lets the check pass. The dialog is then asked for, and
  // no further message is added to the one already recorded.
  ASSERT_TRUE(MasterDb.Execute("UPDATE [職種] SET [XL出面報告書]='C5' WHERE rowid=1"));
  EXPECT_TRUE(AttendanceAsksPeriod());
  EXPECT_EQ(svc.Texts().size(), 1u);
}

TEST_F(Menus, OldTradesTableIsUpgradedBeforeTheCheck) {
  // Swaps MasterDb for a freshly made file; passing true to CreateBlankMasterDb gives a 職種 table
  // with only 3 fields, as the assert checks.
  MasterDb.Close();
  std::string legacy = dir.File("legacy.accdb");
  ASSERT_TRUE(CreateBlankMasterDb(legacy, true));
  ASSERT_TRUE(MasterDb.Open(legacy));
  ASSERT_EQ(GetSyokushuFieldCount(), 3);
  // The cells copied from the format lines count for the check.
  EXPECT_TRUE(AttendanceAsksPeriod());
  // The check upgraded the table first, adding fields, and the cells filled in by that upgrade are
  // enough for it to pass.
  EXPECT_GT(GetSyokushuFieldCount(), 3);
}

TEST_F(Menus, BuildingPickerOffersTheBuildings) {
  {
    // Scoped so this first picker is destroyed before any rows are inserted.
    A020_棟選択 picker;
    ASSERT_TRUE(picker.Load());
    // An empty table still loads, but OK stays disabled because there is nothing to choose.
    EXPECT_EQ(picker.List()->count(), 0);
    EXPECT_FALSE(picker.OkButton()->isEnabled());
  }
  // Buildings 1 and 3: the choice carries the building's own number, not
  // its place in the list.
  ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
  ASSERT_TRUE(AppSql::InsTou(3, "C棟"));
  A020_棟選択 picker;
  ASSERT_TRUE(picker.Load());
  ASSERT_EQ(picker.List()->count(), 2);
  EXPECT_EQ(picker.List()->currentRow(), 0);
  EXPECT_TRUE(picker.OkButton()->isEnabled());
  EXPECT_TRUE(picker.OkButton()->isDefault());
  EXPECT_EQ(picker.windowTitle().toStdString(), "棟／工区選択");
  // Row 1 holds building number 3, so the result must carry 3 and not the row index.
  picker.List()->setCurrentRow(1);
  picker.OkButton()->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.Result().棟区分, 3);
  EXPECT_EQ(picker.Result().棟名, "C棟");
}

TEST_F(Menus, BuildingPickerReportsAnUnreadableTable) {
  // With DataDb closed the building table cannot be read: Display returns false, shows the
  // read-failure text and leaves the passed Tou as it was.
  DataDb.Close();
  Tou keep{3, "C棟"};
  EXPECT_FALSE(A020_棟選択::Display(keep));
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"棟名テーブルの読込に失敗しました."});
  EXPECT_EQ(keep.棟区分, 3);
}

TEST_F(Menus, KeyboardOpensSubMenusAndChoosesTheirItems) {
  Track(ScreenId::常傭月報);
  Track(ScreenId::作業内容);
  // Enter on a focused button presses it.
  QTest::keyClick(menu->Command1(2), Qt::Key_Return);
  auto* sub1 = OpenTopLevel<A010_Sub1>();
  ASSERT_NE(sub1, nullptr);
  // Down, Down, Down wraps over the three shown items (the hidden and the
  // one below the edge are no choice); Up comes back to the third.
  for (int i = 0; i < 4; ++i)
    QTest::keyClick(sub1, Qt::Key_Down);
  EXPECT_EQ(sub1->Highlighted(), 0);
  QTest::keyClick(sub1, Qt::Key_Up);
  EXPECT_EQ(sub1->Highlighted(), 2);
  // Return chooses item 2, whose screen is 常傭月報, and closes the popup.
  QTest::keyClick(sub1, Qt::Key_Return);
  EXPECT_EQ(calls, std::vector<ScreenId>{ScreenId::常傭月報});
  EXPECT_EQ(OpenTopLevel<A010_Sub1>(), nullptr);

  // Keypad Enter presses the button just as Return does.
  QTest::keyClick(menu->Command1(6), Qt::Key_Enter, Qt::KeypadModifier);
  auto* sub2 = OpenTopLevel<A010_Sub2>();
  ASSERT_NE(sub2, nullptr);
  QTest::keyClick(sub2, Qt::Key_Down);
  QTest::keyClick(sub2, Qt::Key_Down);
  QTest::keyClick(sub2, Qt::Key_Down);
  // Three Downs followed by Space choose an item, and that item's screen is 作業内容.
  QTest::keyClick(sub2, Qt::Key_Space);
  EXPECT_EQ(calls.back(), ScreenId::作業内容);
  // Escape closes without acting.
  QTest::keyClick(menu->Command1(6), Qt::Key_Return);
  sub2 = OpenTopLevel<A010_Sub2>();
  ASSERT_NE(sub2, nullptr);
  QTest::keyClick(sub2, Qt::Key_Down);
  // Escape closes the popup even with an item highlighted, so calls stays at two.
  QTest::keyClick(sub2, Qt::Key_Escape);
  EXPECT_EQ(OpenTopLevel<A010_Sub2>(), nullptr);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Menus, MainMenuComesBackWhereItWas) {
  // The position is read back after the move because the window system may adjust it; where holds
  // the position the menu actually got.
  menu->move(321, 123);
  const QPoint where = menu->pos();
  menu->hide();
  A010_初期メニュー::Display();
  EXPECT_EQ(A010_初期メニュー::Current()->pos(), where);
  // Also when it was closed and is made anew.
  menu->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  A010_初期メニュー::Display();
  menu = A010_初期メニュー::Current();
  EXPECT_EQ(menu->pos(), where);
}

// The caption names the open site (its folder under 作業所), also after
// the connection screen switched to another one while the menu was open.
TEST_F(Menus, TheCaptionNamesTheOpenSite) {
  EXPECT_EQ(menu->windowTitle(), "初期メニュー - 本町");
  // SiteCaption adds " - " and the site's folder name to any caption.
  EXPECT_EQ(A010_初期メニュー::SiteCaption("作業日報入力"), "作業日報入力 - 本町");
  // The folder name contains a space, and the caption takes the whole name.
  const std::string other = product + "/作業所/駅前 第2工区";
  std::filesystem::create_directories(other);
  ASSERT_TRUE(CreateBlankDataDb(other + "/Nippou.accdb"));
  CloseDatabases();
  // Only DataDb is reopened, on the other site's file, and the caption follows that file's folder.
  ASSERT_TRUE(DataDb.Open(other + "/Nippou.accdb"));
  QEvent activate(QEvent::WindowActivate);
  // Window activation makes the menu rebuild its title from whichever site is open now.
  QApplication::sendEvent(menu, &activate);
  EXPECT_EQ(menu->windowTitle(), "初期メニュー - 駅前 第2工区");
  CloseDatabases();
  A010_初期メニュー::Display();
  // With no database open, the caption has no site suffix.
  EXPECT_EQ(menu->windowTitle(), "初期メニュー") << "no site open";
}

// However short the text, the box is as wide as its title bar needs, so
// the window system never cuts the title ("Ko… n").
TEST(QtMessageBox, IsAsWideAsItsTitle) {
  QtServices services;
  for (const char* title : {"Korvaplan", "Korvaplan - 本町ビル新築工事 A棟 復元の結果"}) {
    int width = 0;
    // A zero-time single shot fires inside MsgBox's modal loop: it measures the box, then presses
    // Return to end the loop. A failed ASSERT there leaves only the lambda, so width stays 0 and
    // the check below fails.
    QTimer::singleShot(0, [&width] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      width = box->width();
      QTest::keyClick(box, Qt::Key_Return);
    });
    (void)services.MsgBox("復元しました.", MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok,
                          title);
    EXPECT_GE(width, TitleBarWidth(QString::fromUtf8(title))) << title;
    // The title bar needs more room than the bare title text, so the check above is stricter than
    // merely fitting the text.
    EXPECT_GT(TitleBarWidth(QString::fromUtf8(title)),
              QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(title)));
  }
}

TEST(QtMessageBox, ButtonsAreJapaneseAndTheDefaultAnswerTakesEnter) {
  QtServices services;
  QStringList captions;
  QTimer::singleShot(0, [&captions] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
      captions << b->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  // No is the default answer, so Return in the box gives No.
  const MsgAnswer answer = services.MsgBox("上書きしますか？", MsgIcon::Question,
                                           MsgButtons::YesNoCancel, MsgAnswer::No, "Korvaplan");
  EXPECT_EQ(answer, MsgAnswer::No);
  // Both lists are sorted, so button order does not matter.
  captions.sort();
  QStringList expected{QStringLiteral("はい"), QStringLiteral("いいえ"),
                       QStringLiteral("キャンセル")};
  expected.sort();
  EXPECT_EQ(captions, expected);
  // The Japanese Qt translations must install successfully.
  EXPECT_TRUE(InstallJapaneseTranslations()) << "qt6-translations-l10n (scripts/setup)";
}

}  // namespace
}  // namespace korva
