#include "instruction/instruction_links.h"

#include <QLabel>
#include <QPointer>

#include "common/screen_router.h"
#include "common/services.h"
#include "instruction/c010_instruction_screen.h"
#include "instruction/c020_cover_input.h"
#include "instruction/c030_safety_notes.h"
#include "reports/instruction_report.h"

namespace korva::instruction {

// The instruction sheet report opens the finished workbook (or its PDF)
// through the service interface.
void PrintInstruction(QWidget*, const Tou& tou, bool coverFirst) {
  reports::ReportOptions options;
  if (!reports::AskPdf(options)) return;
  (void)帳票_作業指示書::PrintSijisyo(tou, coverFirst, options);
}

void ShowCoverPage(QWidget* parent, const Tou& tou) {
  (void)C020_表紙入力::Display(parent, tou);
}

// The picker opens with its left edge at the instruction screen's label
// `zahyou`; the picked entry goes to the button cell through the screen.
void ShowSafetyNotes(QWidget* parent, const std::string& text, int col, int row) {
  QPointer<C010_作業指示書> screen = C010_作業指示書::Current();
  if (auto* s = dynamic_cast<C010_作業指示書*>(parent)) screen = s;
  int left = -1;
  if (parent != nullptr)
    if (const auto* zahyou = parent->findChild<QLabel*>("zahyou"))
      left = zahyou->mapToGlobal(QPoint(0, 0)).x();
  C030_安全留意点::Display(parent, text, left, [screen, col, row](const std::string& entry) {
    if (screen) screen->SetPickedAnzen(col, row, entry);
  });
}

// The contractors master opens through the menus' router; it is modal, so
// it has closed when OpenScreen returns.
bool ShowContractors(QWidget*) {
  return OpenScreen(ScreenId::業者);
}

}  // namespace korva::instruction
