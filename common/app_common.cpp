/*
 * Implements the shared helpers: the busy pointer goes through the service object, ValueTable
 * helpers work element by element over each dimension's inclusive bounds, and the error texts are
 * built from the recorded failure.
 */
#include "common/app_common.h"

#include "common/services.h"
#include "data/engine/errinfo.h"

namespace korva {

void SetHourglass(int on) {
  Svc().SetBusy(on != 0);
}

void ClearArray(ValueTable& table) {
  // Loops run from LBound to UBound inclusive, so a dimension whose upper bound lies below its
  // lower bound leaves the table unchanged.
  for (long i = table.LBound(1); i <= table.UBound(1); ++i) {
    for (long j = table.LBound(2); j <= table.UBound(2); ++j)
      table(i, j) = engine::Value();
  }
}

bool CopyArray(const ValueTable& source, ValueTable& target, long rowOffset, long columnOffset) {
  // Maps source (i, j) into the target: with rowOffset 3, source row 1 lands on target row 3.
  auto at = [&](long i, long j) { return std::pair{rowOffset + i - 1, columnOffset + j - 1}; };
  // Only the two corner cells are checked, and before any write, so a failure leaves the target
  // untouched; an empty source skips the check and copies nothing.
  if (source.UBound(1) >= source.LBound(1) && source.UBound(2) >= source.LBound(2)) {
    auto [r0, c0] = at(source.LBound(1), source.LBound(2));
    auto [r1, c1] = at(source.UBound(1), source.UBound(2));
    if (!target.Contains(r0, c0) || !target.Contains(r1, c1)) return false;
  }
  for (long i = source.LBound(1); i <= source.UBound(1); ++i) {
    for (long j = source.LBound(2); j <= source.UBound(2); ++j) {
      auto [r, c] = at(i, j);
      target(r, c) = source(i, j);
    }
  }
  return true;
}

void TransArray(const ValueTable& source, ValueTable& target) {
  // Built apart and moved in at the end, so source and target may be the same table.
  ValueTable result(source.LBound(2), source.UBound(2), source.LBound(1), source.UBound(1));
  for (long i = source.LBound(1); i <= source.UBound(1); ++i) {
    for (long j = source.LBound(2); j <= source.UBound(2); ++j)
      result(j, i) = source(i, j);
  }
  target = std::move(result);
}

std::string DispErrorText(const std::string& text) {
  const ErrInfo& e = Err();
  if (e.number != 0) {
    return text + "\r\rError #" + std::to_string(e.number) + "\r " + e.description +
           "\r (Source: " + e.source + ")\r";
  }
  // With no recorded failure and no text, the fixed text is returned.
  return text.empty() ? "VB NO ERROR" : text;
}

void DispError(const std::string& text) {
  std::string message = DispErrorText(text);
  // Cleared after the text is built, since that text reads the very failure being cleared.
  ClearErr();
  ShowMsg(message, MsgIcon::Error);
}

}  // namespace korva
