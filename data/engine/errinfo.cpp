#include "data/engine/errinfo.h"

namespace korva {

namespace {
ErrInfo& Slot() {
  // Each thread keeps its own: a backup running beside the screens never
  // overwrites the failure a screen is about to show.
  thread_local ErrInfo info;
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
