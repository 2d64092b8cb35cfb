/*
 * Converts dates to and from Japanese era years using one table of era start days. Because the
 * table runs newest first, ToEraYear takes the first era whose start is on or before the day;
 * FromEraYear matches an era by kanji or letter; EraYearText formats ToEraYear's result.
 */
#include "app/widgets/era.h"

#include <array>

namespace korva::widgets {

namespace {

struct Era {
  const char* name;
  char letter;
  int year, month, day;  // first day
};

// Newest first.
constexpr std::array<Era, 5> kEras = {{
    {"令和", 'R', 2019, 5, 1},
    {"平成", 'H', 1989, 1, 8},
    {"昭和", 'S', 1926, 12, 25},
    {"大正", 'T', 1912, 7, 30},
    {"明治", 'M', 1868, 9, 8},
}};

}  // namespace

std::optional<EraYear> ToEraYear(const QDate& day) {
  if (!day.isValid()) return std::nullopt;
  for (const Era& era : kEras) {
    // Example: 1989-01-07 misses 平成 (from 1989-01-08) and matches 昭和, so 1989 - 1926 + 1 = 64.
    if (day >= QDate(era.year, era.month, era.day)) {
      return EraYear{QString::fromUtf8(era.name), day.year() - era.year + 1};
    }
  }
  return std::nullopt;
}

std::optional<int> FromEraYear(const QString& era, int year) {
  if (year < 1) return std::nullopt;
  for (const Era& e : kEras) {
    // Example: "h" with 31 upper-cases to 'H' and gives 1989 + 31 - 1 = 2019.
    const bool byLetter = era.size() == 1 && era.at(0).toUpper() == QLatin1Char(e.letter);
    if (byLetter || era == QString::fromUtf8(e.name)) return e.year + year - 1;
  }
  return std::nullopt;
}

QString EraYearText(const QDate& day) {
  if (!day.isValid()) return {};
  const auto era = ToEraYear(day);
  if (!era) return QString::number(day.year());
  // The year is padded to at least two digits: 2019-05-01 gives "令和01".
  return era->name + QStringLiteral("%1").arg(era->year, 2, 10, QLatin1Char('0'));
}

}  // namespace korva::widgets
