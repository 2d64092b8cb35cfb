#include "reports/xlsx/formula_results.h"

#include <string_view>

#include "reports/xlsx/workbook.h"

namespace korva::xlsx {

namespace {

// A formula cell whose result is stored.
bool HasResult(pugi::xml_node cell) {
  return cell.child("f") && cell.child("v");
}

}  // namespace

void DropFormulaResults(Workbook& wb) {
  for (const auto& sheet : wb.Sheets()) {
    if (!wb.Pkg().MayHold(sheet->Part(), "<f")) continue;
    // Only rows whose text holds a formula are looked at; the rows of a
    // large sheet kept as text stay so.
    const bool dropped = sheet->EachRow("<f", [](pugi::xml_node row) {
      bool any = false;
      for (pugi::xml_node cell : row.children("c")) {
        if (!HasResult(cell)) continue;
        any = true;
        cell.remove_child("v");
        // The type told what the result was (text, truth value, error).
        const std::string_view type = cell.attribute("t").value();
        if (type == "str" || type == "b" || type == "e" || type == "n") cell.remove_attribute("t");
      }
      return any;
    });
    if (dropped) sheet->Touch();
  }
}

}  // namespace korva::xlsx
