// A building section of the site: its number 棟区分 (0 = the whole site) and
// its name.
#pragma once

#include <string>

namespace korva {

struct Tou {
  int 棟区分 = 0;
  std::string 棟名;
};

}  // namespace korva
