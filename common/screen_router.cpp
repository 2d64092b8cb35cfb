/*
 * Keeps one process-wide map from screen to opener: RegisterScreen fills or clears an entry,
 * OpenScreen runs the opener it finds or shows the not-ready notice, and Links hands every caller
 * the same link set.
 */
#include "common/screen_router.h"

#include <map>

#include "common/services.h"

namespace korva {

namespace {

std::map<ScreenId, ScreenOpener>& Openers() {
  static std::map<ScreenId, ScreenOpener> openers;
  return openers;
}

}  // namespace

void RegisterScreen(ScreenId id, ScreenOpener opener) {
  if (opener) {
    Openers()[id] = std::move(opener);
  } else {
    Openers().erase(id);
  }
}

bool OpenScreen(ScreenId id) {
  auto it = Openers().find(id);
  if (it == Openers().end()) {
    ShowNotReady();
    return false;
  }
  ScreenOpener open = it->second;  // the screen may re-register while open
  open();
  return true;
}

void ShowNotReady() {
  ShowMsg("この機能は準備中です.", MsgIcon::Information);
}

ScreenLinks& Links() {
  static ScreenLinks links;
  return links;
}

}  // namespace korva
