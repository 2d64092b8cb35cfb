#include "main/screens.h"

#include "settings/f010_initial_settings.h"
#include "worklog/b010_worklog_screen.h"

namespace korva {

void RegisterScreens() {
  B010_作業日誌::Register();
  F010_初期設定::Register();
}

}  // namespace korva
