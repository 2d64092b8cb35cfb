#include "data/engine/errinfo.h"

namespace korva {

namespace {
ErrInfo& Slot() {
  static ErrInfo info;
  return info;
}
}  // namespace

void SetErr(long number, std::string description, std::string source) {
  Slot() = ErrInfo{number, std::move(description), std::move(source)};
}

void ClearErr() {
  Slot() = ErrInfo{};
}

const ErrInfo& Err() {
  return Slot();
}

}  // namespace korva
