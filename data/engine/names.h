// Column and table names are compared without regard to character width:
// full-width digits reach the column spelled with half-width digits.
#pragma once

#include <string>

namespace korva::engine {

// Replaces full-width digits (０-９) by ASCII digits. SQL texts pass through
// it too: every value is a bound parameter, so a statement's text holds only
// keywords and names.
std::string NormalizeName(const std::string& name);

// Compares two names the way the engine resolves them: width of digits and
// ASCII letter case do not matter.
bool SameName(const std::string& a, const std::string& b);

// A name as an SQL identifier in double quotes (quotes inside doubled).
std::string QuoteName(const std::string& name);

// A text as an SQL string literal in single quotes (quotes inside doubled),
// for the statements that cannot bind a value (DDL, trigger bodies).
std::string QuoteText(const std::string& text);

}  // namespace korva::engine
