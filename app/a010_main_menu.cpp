/*
 * Keeps one main menu per process behind a guarded static pointer, which Qt clears when the menu,
 * deleted on close, is destroyed. Display builds the menu when needed, puts it back where the last
 * program-requested hide left its geometry, and raises it. The caption names the open site's
 * folder and is refreshed on each activation. Nine command buttons lead to screens, to the two
 * pop-up sub-menus, or to closing the menu.
 */
#include "app/a010_main_menu.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHideEvent>
#include <QPointer>

#include "app/a010_sub_menus.h"
#include "common/screen_router.h"
#include "common/sub_main.h"
#include "data/app_state.h"
#include "ui_a010_main_menu.h"

namespace korva {

namespace {

// QPointer turns null once the menu, which has WA_DeleteOnClose, is deleted, so the next Display
// builds a new one.
QPointer<A010_初期メニュー>& Instance() {
  static QPointer<A010_初期メニュー> menu;
  return menu;
}

// Where the menu stood when it was last hidden or closed (its saved
// geometry).
QByteArray& LastPlace() {
  static QByteArray place;
  return place;
}

}  // namespace

A010_初期メニュー::A010_初期メニュー() : ui_(std::make_unique<Ui::A010_初期メニュー>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  ui_->lblVersion->setText(QString::fromStdString(VersionText()));
  for (int i = 0; i < kCommands; ++i) {
    QObject::connect(Command1(i), &QPushButton::clicked, this, [this, i] { OnCommand1(i); });
  }
}

A010_初期メニュー::~A010_初期メニュー() = default;

void A010_初期メニュー::Display() {
  if (Instance().isNull()) Instance() = new A010_初期メニュー();
  A010_初期メニュー* menu = Instance();
  menu->ShowSiteCaption();
  // Only a hidden menu is moved, so a visible one stays where the user has it. A menu never hidden
  // before has no saved geometry and is placed by the window system.
  if (!menu->isVisible() && !LastPlace().isEmpty()) {
    // Frame and all, on the screen it stood on (or onto the nearest screen
    // when that one is gone); a window shown again is otherwise placed by
    // the window system anew, at the screen's corner.
    menu->restoreGeometry(LastPlace());
    // Marks the position as explicitly set, so that the show below keeps the restored place.
    menu->setAttribute(Qt::WA_Moved);
  }
  menu->show();
  menu->raise();
  menu->activateWindow();
}

void A010_初期メニュー::hideEvent(QHideEvent* event) {
  // Spontaneous hides come from the window system, for example minimizing. Only hides the program
  // asks for, through hide or close, record the place.
  if (!event->spontaneous()) LastPlace() = saveGeometry();
  QWidget::hideEvent(event);
}

bool A010_初期メニュー::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) ShowSiteCaption();
  return QWidget::event(event);
}

QString A010_初期メニュー::SiteName() {
  // An open data database gives its own path; before it opens, the configured path is used.
  // Example: a path ending in 作業所/本町ビル/ followed by the file name yields 本町ビル, the name of the
  // file's folder.
  const std::string path = DataDb.IsOpen() ? DataDb.Path() : DataDbPath;
  if (path.empty()) return {};
  return QFileInfo(QString::fromStdString(path)).dir().dirName();
}

QString A010_初期メニュー::SiteCaption(const QString& caption) {
  const QString site = SiteName();
  return site.isEmpty() ? caption : caption + QStringLiteral(" - ") + site;
}

void A010_初期メニュー::ShowSiteCaption() {
  setWindowTitle(SiteCaption(QStringLiteral("初期メニュー")));
}

A010_初期メニュー* A010_初期メニュー::Current() {
  return Instance().data();
}

QPushButton* A010_初期メニュー::Command1(int index) const {
  QPushButton* buttons[] = {ui_->Command1_0, ui_->Command1_1, ui_->Command1_2,
                            ui_->Command1_3, ui_->Command1_4, ui_->Command1_5,
                            ui_->Command1_6, ui_->Command1_7, ui_->Command1_8};
  // An index outside 0..8 gives null. SubMenuPlace uses the result at once and is only called with
  // 2 and 6.
  return index >= 0 && index < kCommands ? buttons[index] : nullptr;
}

QPoint A010_初期メニュー::SubMenuPlace(int index) const {
  QPushButton* button = Command1(index);
  QWidget* frame = button->parentWidget();
  return QPoint(frame->mapToGlobal(QPoint(frame->width(), 0)).x(),
                button->mapToGlobal(QPoint(0, button->height())).y());
}

void A010_初期メニュー::OnCommand1(int index) {
  switch (index) {
    case 0:
      // The work log shows the menu again when it closes.
      hide();
      // The menu is hidden first. If the work log does not open, the menu is shown again, so the
      // user is not left with no window.
      if (!OpenScreen(ScreenId::作業日誌)) Display();
      break;
    case 1:
      (void)OpenScreen(ScreenId::作業指示書);
      break;
    case 2:
      A010_Sub1::Display(SubMenuPlace(2));
      break;
    case 3:
      (void)OpenScreen(ScreenId::検索);
      break;
    case 4:
      // Closing deletes the menu because of WA_DeleteOnClose, and Current then returns null.
      close();
      break;
    case 5:
      (void)OpenScreen(ScreenId::初期設定);
      break;
    case 6:
      A010_Sub2::Display(SubMenuPlace(6));
      break;
    case 7:
      (void)OpenScreen(ScreenId::接続先);
      break;
    case 8:
      (void)OpenScreen(ScreenId::人工グラフ);
      break;
    default:
      break;
  }
}

}  // namespace korva
