#include "main/screens.h"

#include "instruction/c010_instruction_screen.h"
#include "settings/f010_initial_settings.h"
#include "worklog/b010_worklog_screen.h"

namespace korva {

void RegisterScreens() {
  B010_作業日誌::Register();
  C010_作業指示書::Register();
  F010_初期設定::Register();
}

}  // namespace korva
