/*
 * Rewrites the cell references inside a formula's text and copies everything else as it is.
 * EditRefs walks the formula once. It skips string literals and a table's bracketed column names,
 * and reads an optional plain or quoted sheet name before '!'. It then hands each corner of every
 * A1 cell, row range or column range to a visitor that may change it; ShiftRows, OffsetRelative
 * and RenameSheet are such visitors. R1C1ToA1 works on its own: it first looks for a token that
 * can only be R1C1, and only then rewrites each R1C1 corner relative to the given cell. None of
 * the functions keeps state between calls.
 */
#include "reports/xlsx/formula.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "reports/xlsx/cell_ref.h"

namespace korva::xlsx {

namespace {

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above count so that UTF-8 names stay whole words, and '.' and '$' count so
  // that "$A$1" or "A1.5" is scanned as one word.
  return std::isalnum(u) || c == '_' || c == '.' || c == '$' || u >= 0x80;
}

// Copies a string literal starting at f[i] == '"' and returns the index after it.
size_t CopyLiteral(std::string_view f, size_t i, std::string& out) {
  // A doubled quote is an escaped quote and does not end the literal; an unterminated literal is
  // copied through to the end of the formula.
  const size_t start = i++;
  while (i < f.size()) {
    if (f[i] == '"') {
      if (i + 1 < f.size() && f[i + 1] == '"') {
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    ++i;
  }
  out.append(f.substr(start, i - start));
  return i;
}

// Copies the bracketed part of a structured reference starting at
// f[i] == '[' ("Table1[Q1]", "Table1[[#This Row],[Q1]]") and returns the
// index after its closing bracket. An apostrophe escapes the character
// after it. Column names in it are texts, never cell references.
size_t CopyBracketed(std::string_view f, size_t i, std::string& out) {
  const size_t start = i;
  int depth = 0;
  for (; i < f.size(); ++i) {
    if (f[i] == '\'') {
      ++i;
    } else if (f[i] == '[') {
      ++depth;
    } else if (f[i] == ']' && --depth == 0) {
      ++i;
      break;
    }
  }
  // An apostrophe as the last character moves i past the end, and the clamp keeps the copied
  // length within the text; an unbalanced bracket copies the rest of the formula.
  i = std::min(i, f.size());
  out.append(f.substr(start, i - start));
  return i;
}

enum class PartKind { Cell, Column, Row };

struct Corner {
  PartKind kind;
  RefPart part;
  // Index just after the corner's text.
  size_t end;
};

// Reads an optional '$', column letters, a second '$' and row digits: "$B7" gives an absolute
// column B and a relative row 7, kind Cell. Without letters the first '$' marks the row, as in
// "$5"; letters with a trailing '$' but no digits ("B$") are refused.
std::optional<Corner> ParseCorner(std::string_view f, size_t i) {
  Corner c{PartKind::Cell, {}, i};
  size_t p = i;
  bool firstDollar = false;
  if (p < f.size() && f[p] == '$') {
    firstDollar = true;
    ++p;
  }
  const size_t lettersAt = p;
  while (p < f.size() && std::isalpha(static_cast<unsigned char>(f[p])))
    ++p;
  const size_t letters = p - lettersAt;
  bool secondDollar = false;
  if (letters > 0 && p < f.size() && f[p] == '$') {
    secondDollar = true;
    ++p;
  }
  const size_t digitsAt = p;
  long row = 0;
  // The loop stops once row exceeds kMaxRows so long digit runs cannot overflow; that row is
  // refused below, and any digits left over fail the end check in ParseRef.
  while (p < f.size() && std::isdigit(static_cast<unsigned char>(f[p])) && row <= kMaxRows) {
    row = row * 10 + (f[p] - '0');
    ++p;
  }
  const size_t digits = p - digitsAt;
  if (letters > 0) {
    c.part.col = ColumnNumber(f.substr(lettersAt, letters));
    c.part.colAbs = firstDollar;
    if (c.part.col == 0) return std::nullopt;
  }
  if (digits > 0) {
    if (row < 1 || row > kMaxRows) return std::nullopt;
    c.part.row = static_cast<int>(row);
    c.part.rowAbs = letters > 0 ? secondDollar : firstDollar;
  }
  if (letters > 0 && digits > 0) {
    c.kind = PartKind::Cell;
  } else if (letters > 0 && !secondDollar) {
    c.kind = PartKind::Column;
  } else if (digits > 0) {
    c.kind = PartKind::Row;
  } else {
    return std::nullopt;
  }
  c.end = p;
  return c;
}

std::string CornerText(const RefPart& p) {
  std::string t;
  if (p.col > 0) t += (p.colAbs ? "$" : "") + ColumnName(p.col);
  if (p.row > 0) t += (p.rowAbs ? "$" : "") + std::to_string(p.row);
  return t;
}

bool EndsReference(std::string_view f, size_t end) {
  // A reference must not run on into a longer word, a call such as LOG10( or a sheet name before
  // '!'.
  return end >= f.size() || (!IsWordChar(f[end]) && f[end] != '(' && f[end] != '!');
}

// A reference (one corner or two joined by ':') starting at i; nullopt when
// the text there is not one.
struct Ref {
  Corner a;
  std::optional<Corner> b;
  size_t end;
};

// A range needs two corners of the same kind ("A1:B2", "A:C", "5:7"). Failing that, only a single
// cell counts, so a bare 5 or SUM is never a row or a column, and "A1:B" yields just A1.
std::optional<Ref> ParseRef(std::string_view f, size_t i) {
  auto a = ParseCorner(f, i);
  if (!a) return std::nullopt;
  if (a->end < f.size() && f[a->end] == ':') {
    auto b = ParseCorner(f, a->end + 1);
    if (b && b->kind == a->kind && EndsReference(f, b->end)) return Ref{*a, b, b->end};
  }
  if (a->kind != PartKind::Cell || !EndsReference(f, a->end)) return std::nullopt;
  return Ref{*a, std::nullopt, a->end};
}

// Emits the reference after the visitor has seen it.
void EmitRef(Ref ref, const std::string& sheet, bool hadSheet, const RefVisitor& visit,
             std::string& out) {
  ref.a.part.sheet = sheet;
  bool ok = visit(ref.a.part);
  if (ref.b) {
    ref.b->part.sheet = sheet;
    // The second corner is visited even when the first failed, since its visit comes before && ok.
    ok = visit(ref.b->part) && ok;
  }
  // A failure replaces the whole reference, sheet prefix included.
  if (!ok) {
    out += "#REF!";
    return;
  }
  // The prefix comes from the first corner's sheet, possibly renamed by the visitor, and
  // SheetPrefix quotes it again as needed.
  if (hadSheet) out += SheetPrefix(ref.a.part.sheet) + "!";
  out += CornerText(ref.a.part);
  if (ref.b) out += ":" + CornerText(ref.b->part);
}

// A quoted sheet name at f[i] == '\''; returns the name and the index after
// the closing quote, or nullopt.
std::optional<std::pair<std::string, size_t>> QuotedName(std::string_view f, size_t i) {
  // Two apostrophes stand for one; with no closing quote the result is nullopt.
  std::string name;
  for (size_t p = i + 1; p < f.size(); ++p) {
    if (f[p] != '\'') {
      name += f[p];
    } else if (p + 1 < f.size() && f[p + 1] == '\'') {
      name += '\'';
      ++p;
    } else {
      return std::make_pair(name, p + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

bool SameSheetName(std::string_view a, std::string_view b) {
  // Names of different byte lengths never match; otherwise bytes compare through std::tolower,
  // ignoring letter case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string SheetPrefix(std::string_view name) {
  // A name stays bare only when it starts with a non-digit, holds just letters, digits and '_',
  // and ParseA1 does not accept it. Anything else, an empty name included, is quoted with
  // apostrophes doubled: O'Brien gives 'O''Brien'.
  bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') plain = false;
  }
  if (plain && !ParseA1(name)) return std::string(name);
  std::string quoted = "'";
  for (char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string EditRefs(std::string_view f, const RefVisitor& visit) {
  std::string out;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"') {
      i = CopyLiteral(f, i, out);
      continue;
    }
    const bool wordStart = i == 0 || !IsWordChar(f[i - 1]);
    // A '[' right after a word opens a structured reference; it is copied untouched so its column
    // names are never read as cells.
    if (c == '[' && !wordStart) {
      i = CopyBracketed(f, i, out);
      continue;
    }
    // A quoted name counts only when '!' and a reference follow; otherwise the apostrophe is
    // copied as plain text.
    if (c == '\'' && wordStart) {
      const auto q = QuotedName(f, i);
      if (q && q->second < f.size() && f[q->second] == '!') {
        if (auto ref = ParseRef(f, q->second + 1)) {
          EmitRef(*ref, q->first, true, visit, out);
          i = ref->end;
          continue;
        }
      }
    } else if (IsWordChar(c) && wordStart) {
      // The whole word is scanned first: with '!' after it, it is a sheet name, otherwise any
      // reference must start at the word start. A word that is neither is copied in one piece, so
      // LOG10 before '(' stays as it is.
      size_t j = i;
      while (j < f.size() && IsWordChar(f[j]))
        ++j;
      if (j < f.size() && f[j] == '!') {
        if (auto ref = ParseRef(f, j + 1)) {
          EmitRef(*ref, std::string(f.substr(i, j - i)), true, visit, out);
          i = ref->end;
          continue;
        }
      } else if (auto ref = ParseRef(f, i)) {
        EmitRef(*ref, "", false, visit, out);
        i = ref->end;
        continue;
      }
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

// One R1C1 corner: "R[-1]C", "R5C3", "RC[2]", "R2" (a row), "C[1]" (a column).
struct R1C1Part {
  bool hasRow = false, hasCol = false;
  bool rowAbs = false, colAbs = false;
  long row = 0, col = 0;
  bool bracket = false;
  size_t end = 0;
};

// Reads the number after R or C: "[n]" relative, "n" absolute, nothing = 0 relative.
bool ReadOffset(std::string_view f, size_t& p, long& value, bool& abs, bool& bracket) {
  // "[-3]" gives -3 relative, "5" gives 5 absolute, nothing gives 0 relative. Empty brackets, a
  // missing ']' and an absolute 0 are refused; the digit loops stop near kMaxRows, and any digits
  // left over then fail the ']' or end check.
  value = 0;
  abs = false;
  if (p < f.size() && f[p] == '[') {
    size_t q = p + 1;
    const bool neg = q < f.size() && f[q] == '-';
    if (neg) ++q;
    const size_t digits = q;
    while (q < f.size() && std::isdigit(static_cast<unsigned char>(f[q])) && value < kMaxRows)
      value = value * 10 + (f[q++] - '0');
    if (q == digits || q >= f.size() || f[q] != ']') return false;
    if (neg) value = -value;
    bracket = true;
    p = q + 1;
    return true;
  }
  while (p < f.size() && std::isdigit(static_cast<unsigned char>(f[p])) && value <= kMaxRows) {
    value = value * 10 + (f[p++] - '0');
    abs = true;
  }
  return !abs || value > 0;
}

std::optional<R1C1Part> ParseR1C1(std::string_view f, size_t i) {
  R1C1Part r;
  size_t p = i;
  // Either letter case is accepted; "RC" with no numbers is the cell itself.
  if (p < f.size() && (f[p] == 'R' || f[p] == 'r')) {
    ++p;
    r.hasRow = true;
    if (!ReadOffset(f, p, r.row, r.rowAbs, r.bracket)) return std::nullopt;
  }
  const size_t afterRow = p;
  if (p < f.size() && (f[p] == 'C' || f[p] == 'c')) {
    ++p;
    r.hasCol = true;
    if (!ReadOffset(f, p, r.col, r.colAbs, r.bracket)) return std::nullopt;
  }
  if (!r.hasRow && !r.hasCol) return std::nullopt;
  // A lone "R" or "C" without a number is a name, not a reference.
  if (r.hasRow != r.hasCol && p == i + 1) return std::nullopt;
  if (r.hasRow && !r.hasCol && afterRow == i + 1) return std::nullopt;
  // As with A1 references, a token running into a word, a call or a sheet name is not a reference.
  if (p < f.size() && (IsWordChar(f[p]) || f[p] == '(' || f[p] == '!')) return std::nullopt;
  r.end = p;
  return r;
}

bool OnlyR1C1(std::string_view token) {
  // A token without brackets counts only when ParseA1 rejects it, so text that ParseA1 accepts
  // never switches the formula to R1C1.
  return token.find('[') != std::string_view::npos || !ParseA1(token);
}

// Converts one R1C1 corner; empty text when it leaves the sheet.
std::string R1C1Corner(const R1C1Part& r, int row, int col) {
  // Relative parts add to the cell written: R[-66]C at row 73, column 3 gives row 7, column 3.
  // Only absolute parts get '$'.
  const long absRow = r.rowAbs ? r.row : row + r.row;
  const long absCol = r.colAbs ? r.col : col + r.col;
  std::string t;
  if (r.hasCol) {
    if (absCol < 1 || absCol > kMaxCols) return {};
    t += (r.colAbs ? "$" : "") + ColumnName(static_cast<int>(absCol));
  }
  if (r.hasRow) {
    if (absRow < 1 || absRow > kMaxRows) return {};
    t += (r.rowAbs ? "$" : "") + std::to_string(absRow);
  }
  return t;
}

}  // namespace

std::string R1C1ToA1(std::string_view f, int row, int col) {
  // First pass: is there any reference that can only be read as R1C1?
  bool r1c1 = false;
  for (size_t i = 0; i < f.size() && !r1c1; ++i) {
    if (f[i] == '"') {
      std::string skip;
      // Minus one because the loop's ++i then lands just after the literal.
      i = CopyLiteral(f, i, skip) - 1;
      continue;
    }
    if (i > 0 && IsWordChar(f[i - 1])) continue;
    if (auto r = ParseR1C1(f, i)) r1c1 = OnlyR1C1(f.substr(i, r->end - i));
  }
  if (!r1c1) return std::string(f);
  std::string out;
  size_t i = 0;
  while (i < f.size()) {
    if (f[i] == '"') {
      i = CopyLiteral(f, i, out);
      continue;
    }
    // Unlike the first pass, a position right after ']' is not a token start either.
    const bool wordStart = i == 0 || (!IsWordChar(f[i - 1]) && f[i - 1] != ']');
    const auto r = wordStart ? ParseR1C1(f, i) : std::nullopt;
    if (!r) {
      out += f[i++];
      continue;
    }
    std::string text = R1C1Corner(*r, row, col);
    // A corner off the sheet becomes #REF! by itself; in a range the other corner is still
    // converted.
    if (text.empty()) {
      text = "#REF!";
    } else if (r->hasRow != r->hasCol) {
      // A whole row or column stands alone as "5:5" unless it is one end of a range.
      const bool inRange = (r->end < f.size() && f[r->end] == ':') || (i > 0 && f[i - 1] == ':');
      // A lone R2 becomes "$2:$2", while R2:R4 stays a range, "$2:$4".
      if (!inRange) text += ":" + text;
    }
    out += text;
    i = r->end;
  }
  return out;
}

std::string ShiftRows(std::string_view formula, std::string_view ownSheet, std::string_view sheet,
                      int at, int count) {
  return EditRefs(formula, [&](RefPart& p) {
    // A reference without a sheet name belongs to ownSheet. Whole-column corners have row 0 and
    // stay for any at of 1 or more. With at 5 and count 2, A5 becomes A7 and A4 stays; a row
    // pushed past kMaxRows makes the reference #REF!.
    const std::string_view target = p.sheet.empty() ? ownSheet : std::string_view(p.sheet);
    if (!SameSheetName(target, sheet) || p.row < at) return true;
    p.row += count;
    return p.row <= kMaxRows;
  });
}

std::string OffsetRelative(std::string_view formula, int rows, int cols) {
  return EditRefs(formula, [&](RefPart& p) {
    // A whole-row or whole-column axis stays 0. With rows 2 and cols 1, A1 becomes B3 and $A1
    // becomes $A3; A1 moved up a row reaches row 0 and gives #REF!.
    const bool hadRow = p.row > 0, hadCol = p.col > 0;
    // In 64 bits: the distance may come from row numbers in the file.
    const long long row = p.row + (hadRow && !p.rowAbs ? static_cast<long long>(rows) : 0);
    const long long col = p.col + (hadCol && !p.colAbs ? static_cast<long long>(cols) : 0);
    if ((hadRow && (row < 1 || row > kMaxRows)) || (hadCol && (col < 1 || col > kMaxCols)))
      return false;
    p.row = static_cast<int>(row);
    p.col = static_cast<int>(col);
    return true;
  });
}

std::string RenameSheet(std::string_view formula, std::string_view from, std::string_view to) {
  return EditRefs(formula, [&](RefPart& p) {
    // An unqualified reference has an empty sheet and matches only an empty `from`; EmitRef quotes
    // the new name as needed.
    if (SameSheetName(p.sheet, from)) p.sheet = std::string(to);
    return true;
  });
}

}  // namespace korva::xlsx
