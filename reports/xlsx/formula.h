// Formula texts: R1C1 references turned into A1 for the cell written, and
// A1 references moved when rows are inserted, rows are pasted elsewhere or a
// sheet is renamed. Texts inside string literals are never touched.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korva::xlsx {

// One corner of a reference. row is 0 for a whole-column reference ("A:C"),
// col is 0 for a whole-row reference ("5:7").
struct RefPart {
  std::string sheet;  // unquoted sheet name; empty when the reference has none
  int row = 0;
  int col = 0;
  bool rowAbs = false;
  bool colAbs = false;
};

// Visits every corner of every A1 reference; the visitor may change it. A
// visitor that returns false turns the whole reference into #REF!.
using RefVisitor = std::function<bool(RefPart&)>;
std::string EditRefs(std::string_view formula, const RefVisitor& visit);

// "=SUM(R[-66]C:R[-1]C)" written to C73 gives "=SUM(C7:C72)". A formula
// without any reference that can only be R1C1 is taken as A1 and returned as
// it is; references that leave the sheet become #REF!.
std::string R1C1ToA1(std::string_view formula, int row, int col);

// References into `sheet` at or below row `at` move down by `count` rows.
// `ownSheet` is the sheet holding the formula (references without a sheet
// name point into it).
std::string ShiftRows(std::string_view formula, std::string_view ownSheet, std::string_view sheet,
                      int at, int count);

// Relative references move by (rows, cols), as when a cell is pasted that far
// away; absolute parts stay.
std::string OffsetRelative(std::string_view formula, int rows, int cols);

std::string RenameSheet(std::string_view formula, std::string_view from, std::string_view to);

// Sheet name as it appears in a formula: quoted when it needs to be.
std::string SheetPrefix(std::string_view name);

bool SameSheetName(std::string_view a, std::string_view b);

}  // namespace korva::xlsx
