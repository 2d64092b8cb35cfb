#include "app/app_main.h"

#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <filesystem>
#include <string>

#include "app/a000_splash.h"
#include "app/a010_main_menu.h"
#include "app/qt_services.h"
#include "app/single_instance.h"
#include "common/app_paths.h"
#include "common/screen_router.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_state.h"
#include "data/daily_backup.h"
#include "data/site_backup.h"
#include "data/start_up.h"

namespace korva {

namespace {

// The day's backup beside the screens: a failure is told on the main thread,
// and the program waits for a running backup before it ends.
void StartDailyBackupBeside() {
  static bool hooked = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!hooked && app != nullptr) {
    hooked = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { WaitForBackgroundBackup(); });
  }
  StartDailyBackup([app](const std::string& message) {
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app, [message] { ShowMsg(message, MsgIcon::Warning); }, Qt::QueuedConnection);
  });
}

}  // namespace

bool CheckProductFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    ShowMsg("製品フォルダが見つかりません.\r" + folder, MsgIcon::Error);
    return false;
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    ShowMsg("製品フォルダに書き込めません.\r" + folder, MsgIcon::Warning);
  }
  return true;
}

bool OfferConnectionScreen() {
  if (Svc().MsgBox("作業所を開けませんでした.\r"
                   "接続先の画面で作業所を選び直すか、バックアップから復元できます.\r"
                   "接続先の画面を開きますか？",
                   MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
    return false;
  (void)OpenScreen(ScreenId::接続先);
  return DataDb.IsOpen() && MasterDb.IsOpen();
}

int Main(const std::function<void()>& registerScreens, std::chrono::milliseconds splashMinimum) {
  XlsExt = XlsExtFor(SpreadsheetVersion());
  QtServices services;
  SetSvc(&services);
  (void)InstallJapaneseTranslations();
  int code = 1;
  SingleInstance instance;
  if (instance.ActivateRunning()) {
    code = 0;  // the running program comes forward; this one ends quietly
  } else if (CheckProductFolder(ProductFolder())) {
    instance.OnActivate(ActivateForemostWindow);
    if (registerScreens) registerScreens();
    A000_スプラッシュ splash(splashMinimum);
    // A site that does not open can be chosen again or restored before the
    // program gives up.
    if (splash.Display() || OfferConnectionScreen()) {
      A010_初期メニュー::Display();
      StartDailyBackupBeside();  // after the menu shows
      code = QApplication::exec();
    }
  }
  SetSvc(nullptr);
  return code;
}

}  // namespace korva
