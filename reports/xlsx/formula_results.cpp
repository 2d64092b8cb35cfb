#include "reports/xlsx/formula_results.h"

#include <algorithm>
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
    pugi::xml_document* doc = sheet->Doc();
    if (doc == nullptr) continue;
    const auto rows = doc->child("worksheet").child("sheetData").children("row");
    const bool any = std::any_of(rows.begin(), rows.end(), [](pugi::xml_node row) {
      return std::any_of(row.children("c").begin(), row.children("c").end(), HasResult);
    });
    if (!any) continue;
    sheet->Touch();
    for (pugi::xml_node row : doc->child("worksheet").child("sheetData").children("row")) {
      for (pugi::xml_node cell : row.children("c")) {
        if (!HasResult(cell)) continue;
        cell.remove_child("v");
        // The type told what the result was (text, truth value, error).
        const std::string_view type = cell.attribute("t").value();
        if (type == "str" || type == "b" || type == "e" || type == "n") cell.remove_attribute("t");
      }
    }
  }
}

}  // namespace korva::xlsx
