#include "main/screens.h"

#include "worklog/b010_worklog_screen.h"

namespace korva {

void RegisterScreens() {
  B010_作業日誌::Register();
}

}  // namespace korva
