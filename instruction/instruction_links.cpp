#include "instruction/instruction_links.h"

#include "common/screen_router.h"
#include "common/services.h"

namespace korva::instruction {

namespace {

void NotReady() {
  ShowMsg("この機能は準備中です.", MsgIcon::Information);
}

}  // namespace

// Printing calls the instruction sheet report once it lands: it sets
// flg_Hyoushi to `coverFirst` and runs 帳票_作業指示書's OutputReport.
void PrintInstruction(QWidget*, const Tou&, bool) {
  NotReady();
}

void ShowCoverPage(QWidget*, const Tou&) {
  NotReady();
}

void ShowSafetyNotes(QWidget*, const std::string&, int, int) {
  NotReady();
}

// The contractors master opens through the menus' router; it is modal, so
// it has closed when OpenScreen returns.
bool ShowContractors(QWidget*) {
  return OpenScreen(ScreenId::業者);
}

}  // namespace korva::instruction
