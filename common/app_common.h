// Helpers shared by the screens and reports: paths, the busy pointer, value
// tables and the common error box.
#pragma once

#include <string>

#include "common/app_paths.h"
#include "common/value_table.h"

namespace korva {

// Non-zero shows the busy pointer, zero restores the pointer shown before.
// Pair every "on" with one "off".
void SetHourglass(int on);

// Sets every element to the empty value.
void ClearArray(ValueTable& table);
// target(rowOffset + i - 1, columnOffset + j - 1) = source(i, j) over the
// source's bounds. Returns false and changes nothing when the target is too
// small.
[[nodiscard]] bool CopyArray(const ValueTable& source, ValueTable& target, long rowOffset,
                             long columnOffset);
// target(j, i) = source(i, j); the target takes the swapped bounds.
void TransArray(const ValueTable& source, ValueTable& target);

// The text the common error box shows for `text` and the recorded failure.
std::string DispErrorText(const std::string& text);
// The common error box: the text with the recorded failure's number,
// description and source, error icon, application title. The failure counts
// as reported afterwards and is cleared.
void DispError(const std::string& text);

}  // namespace korva
