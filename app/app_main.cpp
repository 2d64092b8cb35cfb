#include "app/app_main.h"

#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "app/a000_splash.h"
#include "app/a010_main_menu.h"
#include "app/qt_services.h"
#include "app/single_instance.h"
#include "common/app_paths.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/start_up.h"
#include "settings/f015_connection.h"

namespace korva {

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
    if (splash.Display()) {
      A010_初期メニュー::Display();
      StartDailyBackup();  // after the menu shows, beside it
      code = QApplication::exec();
    }
  }
  SetSvc(nullptr);
  return code;
}

}  // namespace korva
