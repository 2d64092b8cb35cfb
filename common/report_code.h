// The cell codes that tie a trade to a row of a site's report workbook: one
// letter naming the report, then the item's number ("C100" is the attendance
// report's number 100). Settings and reports read them the same way.
#pragma once

#include <string_view>

namespace korva {

// The whole number after the code's letter, or -1 when the code is blank,
// has no digits after its letter or has anything else there.
int ReportCodeNumber(std::string_view code);

}  // namespace korva
