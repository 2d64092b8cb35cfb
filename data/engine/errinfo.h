// The failure of the last operation that failed: number, description and the
// component that raised it. Data access and workbook functions record it here
// and return their failure value; the common error box shows it.
#pragma once

#include <string>

namespace korva {

struct ErrInfo {
  long number = 0;
  std::string description;
  std::string source;
};

void SetErr(long number, std::string description, std::string source);
void ClearErr();
const ErrInfo& Err();

}  // namespace korva
