/*
 * Converts between column numbers, column letters and A1 cell or block references; parsing gives 0
 * or nullopt for text outside the kMaxRows by kMaxCols grid.
 */
#include "reports/xlsx/cell_ref.h"

namespace korva::xlsx {

namespace {

// References are ASCII; these tests do not consult the locale.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string ColumnName(int col) {
  std::string name;
  // Bijective base 26 with no zero digit, letters added right to left: 28 gives rest 1 ('B') and
  // leaves 1, which gives 'A', so "AB". Zero or negative gives an empty name.
  while (col > 0) {
    const int rest = (col - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rest));
    col = (col - 1) / 26;
  }
  return name;
}

int ColumnNumber(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    if (!IsLetter(c)) return 0;
    // Clearing bit 0x20 upper-cases an ASCII letter, so "xfd" and "XFD" both give 24*676 + 6*26 +
    // 4 = 16384, the last column.
    n = n * 26 + ((c & ~0x20) - 'A' + 1);
  }
  return n <= kMaxCols ? n : 0;
}

std::string A1(int row, int col) {
  return ColumnName(col) + std::to_string(row);
}

std::optional<CellPos> ParseA1(std::string_view ref) {
  size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  const size_t letters = i;
  while (i < ref.size() && IsLetter(ref[i]))
    ++i;
  const int col = ColumnNumber(ref.substr(letters, i - letters));
  if (i < ref.size() && ref[i] == '$') ++i;
  const size_t digits = i;
  long row = 0;
  // Reading stops once row passes kMaxRows, so the long cannot overflow; the unread digits then
  // fail the end-of-text check below.
  while (i < ref.size() && IsDigit(ref[i]) && row <= kMaxRows) {
    row = row * 10 + (ref[i] - '0');
    ++i;
  }
  if (col == 0 || i == digits || i != ref.size() || row < 1 || row > kMaxRows) return std::nullopt;
  return CellPos{static_cast<int>(row), col};
}

std::optional<Rect> ParseRect(std::string_view ref) {
  const size_t colon = ref.find(':');
  const auto a = ParseA1(ref.substr(0, colon));
  const auto b = colon == std::string_view::npos ? a : ParseA1(ref.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return Rect{std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
              std::max(a->col, b->col)};
}

std::string RectText(const Rect& r) {
  std::string text = A1(r.top, r.left);
  if (r.top != r.bottom || r.left != r.right) text += ":" + A1(r.bottom, r.right);
  return text;
}

}  // namespace korva::xlsx
