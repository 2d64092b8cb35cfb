// Cell references in A1 form: column letters, row numbers and blocks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korva::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;

struct CellPos {
  int row = 0;
  int col = 0;
};

// A block of cells, corners included; top <= bottom, left <= right.
struct Rect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

std::string ColumnName(int col);                       // 1 -> "A", 27 -> "AA"
int ColumnNumber(std::string_view letters);            // "A" -> 1; 0 when not a column
std::string A1(int row, int col);                      // (5, 3) -> "C5"
std::optional<CellPos> ParseA1(std::string_view ref);  // "C5", "$C$5"
std::optional<Rect> ParseRect(std::string_view ref);   // "A1:B2" or "A1"
std::string RectText(const Rect& r);                   // "A1:B2", "A1" for one cell

}  // namespace korva::xlsx
