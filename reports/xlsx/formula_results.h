// Stored formula results of a workbook about to be saved with new values.
#pragma once

namespace korva::xlsx {

class Workbook;

// Formulas of every sheet lose their stored results, so the program that
// opens the workbook computes them all. A workbook filled in place keeps the
// user's own formulas (totals below a filled table): their stored results
// are stale, and LibreOffice shows stored results as they are, whatever the
// workbook's recalculation flag says. Sheets without a stored result stay
// untouched.
void DropFormulaResults(Workbook& wb);

}  // namespace korva::xlsx
