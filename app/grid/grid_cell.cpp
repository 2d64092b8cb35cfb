/*
 * Turns text that is typed, pasted or written into a cell into the form the cell stores, and
 * stored text back into what the cell shows. NormalizeText picks a path by the cell kind. Number
 * kinds go through PlainNumberText and then the integer or decimal check. Edit and combo kinds go
 * through the byte and length limits. Other kinds are kept as given. TypingPattern only vets
 * partial input during an edit, and bounds wait for NormalizeText.
 */
#include "app/grid/grid_cell.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

#include "common/sjis.h"

namespace korva::grid {

namespace {

// Tolerance for floating-point error, so a rounded decimal that prints as a bound still counts as
// inside it.
constexpr double kBoundSlack = 1e-9;

bool InBounds(const CellType& t, double v) {
  return v >= t.min - kBoundSlack && v <= t.max + kBoundSlack;
}

bool NormalizeInteger(const CellType& t, const QString& plain, QString* out) {
  static const QRegularExpression kInt(QStringLiteral("^[+-]?\\d+$"));
  if (!kInt.match(plain).hasMatch()) return false;
  bool ok = false;
  // A digit string too large for qlonglong leaves ok false and is refused, not wrapped;
  // QString::number then drops signs and leading zeros ("+007" -> "7").
  const qlonglong v = plain.toLongLong(&ok);
  if (!ok || !InBounds(t, static_cast<double>(v))) return false;
  *out = QString::number(v);
  return true;
}

bool NormalizeDecimal(const CellType& t, const QString& plain, QString* out) {
  static const QRegularExpression kDec(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!kDec.match(plain).hasMatch()) return false;
  bool ok = false;
  double v = QLocale::c().toDouble(plain, &ok);
  if (!ok || !std::isfinite(v)) return false;
  const double scale = std::pow(10.0, t.places);
  // Rounds to the cell's places before the bounds check: with one place "1.25" becomes 1.3 and
  // "12" becomes 12.0, stored "12.0".
  v = std::round(v * scale) / scale;
  if (!InBounds(t, v)) return false;
  // -0.04 in a one-place cell rounds to -0.0; assigning 0 makes it print "0.0".
  if (v == 0) v = 0;  // no "-0.0"
  *out = QString::number(v, 'f', t.places);
  return true;
}

}  // namespace

CellType CellType::MakeStatic() {
  CellType t;
  t.kind = CellKind::Static;
  return t;
}

CellType CellType::MakeEdit(int maxLen) {
  CellType t;
  t.maxLen = maxLen;
  return t;
}

CellType CellType::MakeInteger(double min, double max) {
  CellType t;
  t.kind = CellKind::Integer;
  t.min = min;
  t.max = max;
  return t;
}

CellType CellType::MakeDecimal(int places, double min, double max, bool thousands) {
  CellType t;
  t.kind = CellKind::Decimal;
  // A negative place count is clamped to 0, making the cell hold whole numbers.
  t.places = places < 0 ? 0 : places;
  t.min = min;
  t.max = max;
  t.thousands = thousands;
  return t;
}

CellType CellType::MakeCombo(const QStringList& items, int maxDrop) {
  CellType t;
  t.kind = CellKind::Combo;
  t.items = items;
  t.maxDrop = maxDrop;
  return t;
}

CellType CellType::MakeButton(const QString& caption) {
  CellType t;
  t.kind = CellKind::Button;
  t.caption = caption;
  return t;
}

CellTypePtr DefaultCellType() {
  static const CellTypePtr kDefault = std::make_shared<const CellType>();
  return kDefault;
}

QString PlainNumberText(const QString& in) {
  // NFKC folds full-width digits, signs, commas and points to ASCII; U+2212 is replaced separately
  // below.
  QString s = in.normalized(QString::NormalizationForm_KC).trimmed();
  s.remove(QLatin1Char(','));
  s.replace(QChar(0x2212), QLatin1Char('-'));  // minus sign
  return s;
}

bool FitsBytes(const CellType& t, const QString& text) {
  return t.maxBytes <= 0 || SjisLen(text.toStdString()) <= static_cast<size_t>(t.maxBytes);
}

bool NormalizeText(const CellType& t, const QString& in, QString* out) {
  if (in.isEmpty()) {
    out->clear();
    return true;
  }
  switch (t.kind) {
    case CellKind::Integer:
    case CellKind::Decimal: {
      const QString plain = PlainNumberText(in);
      // Text of only blanks and separators, such as " , ", counts as an empty cell.
      if (plain.isEmpty()) {
        out->clear();
        return true;
      }
      return t.kind == CellKind::Integer ? NormalizeInteger(t, plain, out)
                                         : NormalizeDecimal(t, plain, out);
    }
    case CellKind::Edit:
    case CellKind::Combo:
      if (!FitsBytes(t, in)) return false;
      *out = t.maxLen > 0 && in.size() > t.maxLen ? in.left(t.maxLen) : in;
      return true;
    case CellKind::Static:
    case CellKind::Button:
      *out = in;
      return true;
  }
  // Reached only for a kind value outside the enumeration.
  return false;
}

const QRegularExpression& TypingPattern(bool decimals) {
  static const QRegularExpression kInteger(
      QStringLiteral("^[\\s\\x{3000}]*[+\\-\\x{FF0B}\\x{FF0D}\\x{2212}]?[0-9\\x{FF10}-\\x{FF19},"
                     "\\x{FF0C}]*[\\s\\x{3000}]*$"));
  static const QRegularExpression kDecimal(
      QStringLiteral("^[\\s\\x{3000}]*[+\\-\\x{FF0B}\\x{FF0D}\\x{2212}]?[0-9\\x{FF10}-\\x{FF19},"
                     "\\x{FF0C}]*([.\\x{FF0E}][0-9\\x{FF10}-\\x{FF19}]*)?[\\s\\x{3000}]*$"));
  return decimals ? kDecimal : kInteger;
}

int ComboItemIndex(const CellType& t, const QString& text) {
  if (t.kind != CellKind::Combo || text.isEmpty()) return -1;
  return static_cast<int>(t.items.indexOf(text));
}

QString GroupThousands(const QString& plain) {
  const bool negative = plain.startsWith(QLatin1Char('-'));
  const qsizetype start = negative ? 1 : 0;
  qsizetype point = plain.indexOf(QLatin1Char('.'));
  if (point < 0) point = plain.size();
  QString result = plain;
  // Inserting from the right keeps the lower indices valid: "1234567.5" gets a comma at 4, then at
  // 1; "-1234" gets one at 2 only, since start skips the sign.
  for (qsizetype i = point - 3; i > start; i -= 3)
    result.insert(i, QLatin1Char(','));
  return result;
}

QString DisplayText(const CellType& t, const QString& stored) {
  if (t.kind == CellKind::Decimal && t.thousands && !stored.isEmpty()) {
    return GroupThousands(stored);
  }
  return stored;
}

}  // namespace korva::grid
