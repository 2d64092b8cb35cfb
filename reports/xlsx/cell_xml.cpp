/*
 * Reads and edits the row and cell elements of a worksheet's sheetData with pugixml, placing each
 * by its r attribute. Lookups and inserts assume rows ascend by number and cells by column, and
 * they keep that order when adding elements. ReadCell turns a cell's t attribute and its v or
 * inline text into an engine Value, with shared strings resolved by the caller's callback.
 * WriteCell writes numbers, inline strings or formulas, never shared strings.
 */
#include "reports/xlsx/cell_xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "reports/xlsx/cell_ref.h"
#include "reports/xlsx/formula.h"

namespace korva::xlsx {

using engine::Value;

int RowNumber(pugi::xml_node row) {
  return row.attribute("r").as_int();
}

int CellColumn(pugi::xml_node cell) {
  const auto pos = ParseA1(cell.attribute("r").value());
  return pos ? pos->col : 0;
}

pugi::xml_node FindCell(pugi::xml_node row, int col) {
  for (auto c : row.children("c")) {
    const int at = CellColumn(c);
    if (at == col) return c;
    // Cells are in column order, so the scan stops at the first cell past col.
    if (at > col) break;
  }
  return {};
}

pugi::xml_node EnsureCell(pugi::xml_node row, int col, const std::string& style) {
  pugi::xml_node after;
  for (auto c : row.children("c")) {
    const int at = CellColumn(c);
    if (at == col) return c;
    if (at > col) break;
    after = c;
  }
  // after ends as the last cell left of col; when there is none, the new cell goes first in the
  // row.
  auto cell = after ? row.insert_child_after("c", after) : row.prepend_child("c");
  cell.append_attribute("r") = A1(RowNumber(row), col).c_str();
  // Style index "0" is what a cell without s already has, so it is not written.
  if (!style.empty() && style != "0") cell.append_attribute("s") = style.c_str();
  return cell;
}

pugi::xml_node InsertRowNode(pugi::xml_node sheetData, int row) {
  for (auto r : sheetData.children("row")) {
    if (RowNumber(r) > row) {
      auto node = sheetData.insert_child_before("row", r);
      node.append_attribute("r") = row;
      return node;
    }
  }
  auto node = sheetData.append_child("row");
  node.append_attribute("r") = row;
  return node;
}

void RenumberRow(pugi::xml_node rowNode, int row) {
  rowNode.attribute("r").set_value(row);
  const std::string number = std::to_string(row);
  for (auto c : rowNode.children("c")) {
    auto r = c.attribute("r");
    const auto pos = ParseA1(r.value());
    // The column letters are kept and only the row digits change: "C5" renumbered to 7 becomes
    // "C7".
    r.set_value((ColumnName(pos ? pos->col : 0) + number).c_str());
  }
}

std::string PlainText(pugi::xml_node item) {
  std::string text;
  for (auto child : item.children()) {
    const std::string_view name = child.name();
    if (name == "t") text += child.text().get();
    // Only t directly under the item and t under each r run are read; other children add nothing.
    if (name == "r") text += child.child("t").text().get();
  }
  return text;
}

size_t SharedIndex(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  size_t index = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole trimmed text must be digits: " 12 " gives 12, while "", "12a" or "-1" give
  // kNoSharedString, which the shared callback then receives.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? index
                                                                                : kNoSharedString;
}

Value ReadCell(pugi::xml_node cell, const SharedStringFn& shared) {
  const std::string_view type = cell.attribute("t").value();
  const char* v = cell.child("v").text().get();
  if (type == "s") return shared(SharedIndex(v));
  if (type == "inlineStr") return PlainText(cell.child("is"));
  if (type == "str" || type == "e" || type == "d") return std::string(v);
  if (type == "b") return Value(std::string_view(v) == "1" ? 1 : 0);
  // A cell with no t attribute holds a number; an empty v reads as empty, and text that strtod
  // cannot parse reads as 0.
  if (*v == '\0') return Value();
  return Value(std::strtod(v, nullptr));
}

namespace {

// A text that is nothing but a decimal number ("12", "-3.5") is stored as a
// number, as a spreadsheet does with typed-in figures.
bool IsPlainNumber(const std::string& t) {
  size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
  size_t digits = 0, dots = 0;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++digits;
    } else if (t[i] == '.' && dots == 0) {
      ++dots;
    } else {
      return false;
    }
  }
  // At most 15 digits, the precision a double keeps, so a 16-digit code stays text; "-", "1e5" and
  // "+1" are text, while "12." and ".5" are numbers.
  return digits > 0 && digits <= 15;
}

std::string NumberText(double d) {
  char buf[32];
  // With no format, to_chars gives the shortest text that reads back as the same double, so 0.1
  // becomes "0.1".
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// XML 1.0 has no place for most control characters; they are dropped.
bool XmlAllowed(char c) {
  return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

std::string XmlSafe(const std::string& t) {
  if (std::all_of(t.begin(), t.end(), XmlAllowed)) return t;
  std::string out;
  out.reserve(t.size());
  for (char c : t)
    if (XmlAllowed(c)) out += c;
  return out;
}

void Clear(pugi::xml_node cell) {
  cell.remove_attribute("t");
  cell.remove_child("f");
  cell.remove_child("v");
  cell.remove_child("is");
}

void SetNumber(pugi::xml_node cell, const std::string& number) {
  Clear(cell);
  cell.append_child("v").text().set(number.c_str());
}

void SetText(pugi::xml_node cell, const std::string& raw) {
  Clear(cell);
  const std::string text = XmlSafe(raw);
  cell.append_attribute("t") = "inlineStr";
  auto t = cell.append_child("is").append_child("t");
  // Without xml:space="preserve", readers may drop the leading or trailing whitespace.
  if (!text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                        std::isspace(static_cast<unsigned char>(text.back()))))
    t.append_attribute("xml:space") = "preserve";
  t.text().set(text.c_str());
}

void SetFormula(pugi::xml_node cell, const std::string& formula) {
  Clear(cell);
  cell.append_child("f").text().set(XmlSafe(formula).c_str());
}

// ReadCell gives Real for every stored number. Any pair other than two texts, or a stored number
// against a Real or Long, counts as changed, so dates, Currency and blanks are rewritten.
bool SameShown(const Value& old, const Value& now) {
  if (old.kind() == Value::Kind::Text && now.kind() == Value::Kind::Text)
    return old.AsText() == now.AsText();
  const bool oldNumber = old.kind() == Value::Kind::Real;
  const bool nowNumber = now.kind() == Value::Kind::Real || now.kind() == Value::Kind::Long;
  return oldNumber && nowNumber && old.AsReal() == now.AsReal();
}

}  // namespace

bool WriteCell(pugi::xml_node cell, const Value& value, int row, int col,
               const SharedStringFn& shared) {
  // Most cells of a form are empty and stay so: nothing to read or clear.
  const bool blank =
      value.IsNull() || (value.kind() == Value::Kind::Text && value.AsText().empty());
  if (blank && !cell.first_child() && !cell.attribute("t")) return false;
  const bool formulaCell = static_cast<bool>(cell.child("f"));
  // A formula cell is rewritten even when its cached v matches, since what it shows comes from the
  // formula.
  if (!formulaCell && SameShown(ReadCell(cell, shared), value)) return false;
  switch (value.kind()) {
    case Value::Kind::Long:
    case Value::Kind::Currency:
      SetNumber(cell, value.AsText());
      return true;
    case Value::Kind::Real:
      if (std::isfinite(value.AsReal())) {
        SetNumber(cell, NumberText(value.AsReal()));
      } else {
        Clear(cell);
      }
      return true;
    case Value::Kind::Date:
      // Serial day of the 1900 date system (day 25569 is 1970-01-01).
      SetNumber(cell, std::to_string(value.AsDate()->ToDayNumber() + 25569));
      return true;
    case Value::Kind::Text:
      break;
    default:
      Clear(cell);
      return true;
  }
  const std::string text = value.AsText();
  if (text.empty()) {
    Clear(cell);
  } else if (text[0] == '=' && text.size() > 1) {
    // A leading "=" with more after it marks an R1C1 formula, converted to A1 relative to this
    // cell; f holds it without the "=". A lone "=" falls through and is stored as text.
    SetFormula(cell, R1C1ToA1(text, row, col).substr(1));
  } else if (text[0] == '\'') {
    // A leading apostrophe forces text: "'0123" is stored as the text "0123", not the number 123.
    SetText(cell, text.substr(1));
  } else if (IsPlainNumber(text)) {
    SetNumber(cell, NumberText(std::strtod(text.c_str(), nullptr)));
  } else {
    SetText(cell, text);
  }
  return true;
}

void UnshareFormulas(pugi::xml_node sheetData) {
  struct Master {
    int row, col;
    std::string text;
  };
  std::map<std::string, Master> masters;
  for (auto r : sheetData.children("row")) {
    for (auto c : r.children("c")) {
      auto f = c.child("f");
      // Masters are shared formulas that carry text, keyed by si; a later master with the same si
      // replaces an earlier one.
      if (std::string_view(f.attribute("t").value()) == "shared" && *f.text().get())
        masters[f.attribute("si").value()] = {RowNumber(r), CellColumn(c), f.text().get()};
    }
  }
  for (auto r : sheetData.children("row")) {
    for (auto c : r.children("c")) {
      auto f = c.child("f");
      if (std::string_view(f.attribute("t").value()) != "shared") continue;
      auto m = masters.find(f.attribute("si").value());
      // Only dependents, which are shared formulas with empty text, get the master's formula moved
      // by their distance: a master at C2 and a dependent at C5 pass offsets of 3 rows and 0
      // columns.
      if (m != masters.end() && !*f.text().get()) {
        // Row numbers come from the file: the distance is taken in 64 bits
        // and held just beyond the sheet, where every moved reference
        // becomes #REF!.
        const long long apart = static_cast<long long>(RowNumber(r)) - m->second.row;
        const int rows =
            static_cast<int>(std::clamp<long long>(apart, -kMaxRows - 1, kMaxRows + 1));
        const std::string text =
            OffsetRelative(m->second.text, rows, CellColumn(c) - m->second.col);
        f.text().set(text.c_str());
      }
      // Every shared formula, master included, loses t, ref and si and becomes a plain formula; a
      // dependent whose si has no master is left with an empty f, which is removed.
      f.remove_attribute("t");
      f.remove_attribute("ref");
      f.remove_attribute("si");
      if (!*f.text().get()) c.remove_child(f);
    }
  }
}

}  // namespace korva::xlsx
