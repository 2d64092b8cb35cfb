// Japanese era years of dates: 明治, 大正, 昭和, 平成 and 令和 (平成 up to
// 2019/04/30, 令和 from 2019/05/01).
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace korva::widgets {

struct EraYear {
  QString name;  // "令和"
  int year = 0;  // 1 in the era's first year
};

// The era year of a day; nullopt before 明治 or for an invalid date.
std::optional<EraYear> ToEraYear(const QDate& day);
// The common-era year of an era year; the era is named by its kanji or its
// letter (M, T, S, H, R, either case). nullopt for an unknown era or a year
// below 1. Years beyond the era's end continue its count.
std::optional<int> FromEraYear(const QString& era, int year);
// "令和01", "平成31"; the four-digit year before 明治; "" for an invalid date.
QString EraYearText(const QDate& day);

}  // namespace korva::widgets
