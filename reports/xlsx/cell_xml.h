// The XML of rows and cells inside a worksheet's sheetData.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "data/engine/value.h"

namespace korva::xlsx {

using SharedStringFn = std::function<std::string(size_t)>;

int RowNumber(pugi::xml_node row);
int CellColumn(pugi::xml_node cell);
pugi::xml_node FindCell(pugi::xml_node row, int col);
// The cell, created in column order when missing, with `style` (may be empty).
pugi::xml_node EnsureCell(pugi::xml_node row, int col, const std::string& style);
// Inserts a row element in row order; the row must not exist yet.
pugi::xml_node InsertRowNode(pugi::xml_node sheetData, int row);
// Gives a row element and its cells the row number `row`.
void RenumberRow(pugi::xml_node rowNode, int row);

// Plain text of a shared string item or inline string: runs joined, phonetic
// guides left out.
std::string PlainText(pugi::xml_node item);
// The shared string index a cell's value holds; kNoSharedString when the
// text is not a plain decimal number.
inline constexpr size_t kNoSharedString = static_cast<size_t>(-1);
size_t SharedIndex(std::string_view text);
engine::Value ReadCell(pugi::xml_node cell, const SharedStringFn& shared);
// Writes a value into a cell at (row, col), keeping its style; returns false
// when the cell already showed that value and was left alone.
bool WriteCell(pugi::xml_node cell, const engine::Value& value, int row, int col,
               const SharedStringFn& shared);
// Formulas shared between cells become one plain formula per cell, so rows
// can be written, moved and copied one by one.
void UnshareFormulas(pugi::xml_node sheetData);

}  // namespace korva::xlsx
