// The busy pointer while a step works, restored on every path out of it.
// `Done()` restores it early, before a message box the step still shows;
// the guard then leaves it alone.
#pragma once

#include "common/app_common.h"

namespace korva {

class Hourglass {
 public:
  Hourglass() { SetHourglass(1); }
  ~Hourglass() { Done(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

  void Done() {
    if (!on_) return;
    on_ = false;
    SetHourglass(0);
  }

 private:
  bool on_ = true;
};

}  // namespace korva
