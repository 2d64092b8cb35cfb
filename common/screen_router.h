// The screens the menus open, by name. A screen registers how it is opened
// when it lands; until then the menus show a short notice instead.
#pragma once

#include <functional>

namespace korva {

enum class ScreenId {
  作業日誌,
  作業指示書,
  検索,
  人工グラフ,
  初期設定,
  接続先,
  作業集計表,
  出面報告書,
  常傭月報,
  工事報告書,
  任意帳票,
  完了報告書,
  職種,
  業者,
  作業内容,
  作業内容補足,
  安全留意点,
};

using ScreenOpener = std::function<void()>;

// Registers (or, with an empty opener, removes) how a screen is opened.
void RegisterScreen(ScreenId id, ScreenOpener opener);
// Opens the screen. Returns false after showing "準備中" when none is registered.
bool OpenScreen(ScreenId id);

}  // namespace korva
