// The busy pointer while a step works, restored on every path out of it.
#pragma once

#include "common/app_common.h"

namespace korva {

class Hourglass {
 public:
  Hourglass() { SetHourglass(1); }
  ~Hourglass() { SetHourglass(0); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace korva
