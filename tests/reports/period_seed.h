// Log rows for the period reports' tests.
#pragma once

#include <string>

#include "data/app_sql.h"

namespace korva::test {

// A row of the log with its man-days in the first entry.
inline AppSql::NisshiRow LogRow(int building, const char* day, int kou, int syoku,
                                const char* ninku, const char* contractor = "") {
  AppSql::NisshiRow r;
  r.棟区分 = building;
  r.日付 = day;
  r.工種CD = kou;
  r.職種CD = syoku;
  r.業者名 = contractor;
  r.人工合計 = *engine::Currency::Parse(ninku);
  r.入力[0].人工 = r.人工合計;
  return r;
}

}  // namespace korva::test
