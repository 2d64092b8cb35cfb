/*
 * Reads the decimal digits after a code's first character as one number.
 */
#include "common/report_code.h"

namespace korva {

int ReportCodeNumber(std::string_view code) {
  if (code.size() < 2) return -1;
  int number = 0;
  for (size_t i = 1; i < code.size(); ++i) {
    // The cap keeps the next step within int.
    if (code[i] < '0' || code[i] > '9' || number > 100000) return -1;
    number = number * 10 + (code[i] - '0');
  }
  return number;
}

}  // namespace korva
