#include "instruction/instruction_links.h"

#include "common/screen_router.h"
#include "common/services.h"
#include "reports/instruction_report.h"

namespace korva::instruction {

namespace {

void NotReady() {
  ShowMsg("この機能は準備中です.", MsgIcon::Information);
}

}  // namespace

// The instruction sheet report opens the finished workbook (or its PDF)
// through the service interface.
void PrintInstruction(QWidget*, const Tou& tou, bool coverFirst) {
  reports::ReportOptions options;
  if (!reports::AskPdf(options)) return;
  (void)帳票_作業指示書::PrintSijisyo(tou, coverFirst, options);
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
