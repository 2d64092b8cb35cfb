// Date texts, era years and byte-width text handling for Japanese text, and
// the workbook extension fixed at start-up.
#pragma once

#include <string>
#include <string_view>

namespace korva {

// The workbook extension of every template and output file: ".xlsx" or ".xls".
extern std::string XlsExt;
// The extension for a spreadsheet version text: ".xlsx" above version 11.
std::string XlsExtFor(std::string_view version);

// "Version 1.0.1": the program version as the splash and the menu show it.
std::string VersionText();

// The leading number of a text: blanks skipped, then an optional sign, digits
// and decimals; 0 when the text does not start with a number.
double LeadingNumber(std::string_view text);

// Date and era conversions:
//   0: "2005/03/01" -> "2005年 3月 1日" (one blank before a one-digit month or day)
//   1: "2018..."    -> "30"   (common-era year to Heisei year)
//   5: "30..."      -> "2018" (Heisei year to common-era year)
// Unreadable numbers count 0; the result is trimmed of blanks.
std::string DateEdit(const std::string& text, int mode);
// The mode-0 text with the weekday: "2005年 3月 1日（火）".
std::string DayLabel(const std::string& day);

// Pads the text with blanks to `width` Shift-JIS bytes (before it when `left`),
// stores the result in `text` and returns it. Longer texts stay unchanged.
std::string PadString(std::string& text, int width, bool left);
// Splits the text at `width` Shift-JIS bytes; a double-byte character that
// would be split goes whole into `rest`. A character Shift-JIS cannot hold
// counts one byte.
void CutString(const std::string& text, int width, std::string& head, std::string& rest);

}  // namespace korva
