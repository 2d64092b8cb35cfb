/*
 * Shows errors in the error box and checks typed numbers against a decimal cell's places and
 * bounds before they are taken.
 */
#include "settings/f010_common.h"

#include "app/grid/grid_cell.h"
#include "common/services.h"

namespace korva::settings {

void Error(const std::string& text) {
  ShowMsg(text, MsgIcon::Error);
}

bool Acceptable(const QString& typed, int places, double min, double max) {
  const QString plain = grid::PlainNumberText(typed);
  if (plain.isEmpty()) return true;
  const qsizetype point = plain.indexOf(QLatin1Char('.'));
  // Too many digits after the point fail before the cell check: "1.23456" with 4 places has 5.
  if (point >= 0 && plain.size() - point - 1 > places) return false;
  QString stored;
  return grid::NormalizeText(grid::CellType::MakeDecimal(places, min, max), typed, &stored);
}

}  // namespace korva::settings
