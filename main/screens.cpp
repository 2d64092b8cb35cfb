#include "main/screens.h"

#include "settings/f015_connection.h"
#include "worklog/b010_worklog_screen.h"

namespace korva {

void RegisterScreens() {
  B010_作業日誌::Register();
  F015_接続先::Register();
}

}  // namespace korva
