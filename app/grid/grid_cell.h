// Cell types of the grid and the rules that turn typed, pasted or written
// text into what a cell stores: text cut to its maximum length, whole and
// decimal numbers checked against their bounds.
#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace korva::grid {

enum class CellKind { Static, Edit, Integer, Decimal, Combo, Button };

struct CellType {
  CellKind kind = CellKind::Edit;
  int maxLen = 0;  // Edit and Combo: most characters kept; 0 = no limit
  // Edit and Combo: most Shift-JIS bytes (a full-width character counts 2)
  // of a field stored at a fixed byte width; a longer text is refused, not
  // cut. 0 = no limit.
  int maxBytes = 0;
  double min = 0;  // Integer and Decimal bounds, both inclusive
  double max = 0;
  int places = 0;          // Decimal: digits after the point
  bool thousands = false;  // Decimal: show a thousands separator
  QStringList items;       // Combo: the drop-down list
  int maxDrop = 0;         // Combo: items shown when dropped down; 0 = the style's default
  QString caption;         // Button: the caption; the cell's text is the button's value

  static CellType MakeStatic();
  static CellType MakeEdit(int maxLen = 0);
  static CellType MakeInteger(double min, double max);
  static CellType MakeDecimal(int places, double min, double max, bool thousands = false);
  static CellType MakeCombo(const QStringList& items = {}, int maxDrop = 0);
  static CellType MakeButton(const QString& caption);

  bool IsNumber() const { return kind == CellKind::Integer || kind == CellKind::Decimal; }
  // Static text and buttons are never typed into.
  bool IsTypable() const { return kind != CellKind::Static && kind != CellKind::Button; }
};

using CellTypePtr = std::shared_ptr<const CellType>;

// The default type of a new grid: edit text without a length limit.
CellTypePtr DefaultCellType();

struct Cell {
  QString text;  // stored form: numbers without separators, decimals with their places
  CellTypePtr type = DefaultCellType();
  QColor back;  // invalid = the grid's background
  int comboIndex = -1;
  bool locked = false;
};

// Stored form of `in` for a cell of type `t`; false (and `out` untouched)
// when the type refuses it. An empty text is always accepted. Numbers may be
// typed with full-width digits and with thousands separators.
bool NormalizeText(const CellType& t, const QString& in, QString* out);

// True when `text` is within the cell's Shift-JIS byte limit (or it has none).
bool FitsBytes(const CellType& t, const QString& text);

// Index of `text` in a combo cell's list; -1 for empty text or no such item.
int ComboItemIndex(const CellType& t, const QString& text);

// The text the cell shows for its stored text.
QString DisplayText(const CellType& t, const QString& stored);

// Full-width digits, signs and points folded, blanks trimmed, separators gone.
QString PlainNumberText(const QString& in);

// What a number may look like while it is typed: digits, signs, separators
// and the point, half- or full-width as the input method gives them; bounds
// are checked when the edit ends.
const QRegularExpression& TypingPattern(bool decimals);

// "1234567.5" -> "1,234,567.5".
QString GroupThousands(const QString& plain);

}  // namespace korva::grid
