// The one place through which the work instruction screen reaches the
// screens and the report it calls. Each function shows its dialog modally
// over `parent`.
#pragma once

#include <string>

#include "common/tou.h"

class QWidget;

namespace korva::instruction {

// Prints the building's instruction sheet. `coverFirst` is the value of
// flg_Hyoushi for the run: true when the print was started from the cover
// page, false from the instruction screen's own commands.
void PrintInstruction(QWidget* parent, const Tou& tou, bool coverFirst);
// The cover page input of the building.
void ShowCoverPage(QWidget* parent, const Tou& tou);
// The safety-notes picker for the button cell (col, row) of the instruction
// grid; `text` is the value that button cell holds (the entry last picked
// there). The picker writes the picked entry through
// C010_作業指示書::SetPickedAnzen.
void ShowSafetyNotes(QWidget* parent, const std::string& text, int col, int row);
// The contractors master. True when it was shown (the persons may have
// changed, so the caller refills its lists).
bool ShowContractors(QWidget* parent);

}  // namespace korva::instruction
