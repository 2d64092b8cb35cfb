// The screens the menus open, by name, and the typed links by which one
// screen opens another. A screen registers how it is opened when it lands;
// until then the menus show a short notice instead.
#pragma once

#include <functional>
#include <string>
#include <utility>

class QWidget;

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
// The notice "この機能は準備中です." of a screen that is not there.
void ShowNotReady();

// Typed links between screens: a screen that opens another screen's dialog
// goes through its link, which the composition root (main/screens.cpp) fills,
// so that no screen includes another screen's folder. The dialogs return -1
// when the user confirmed, 0 otherwise.
struct ScreenLinks {
  // B050_日報入力 of one trade, opened from the instruction sheet (mode 1);
  // `changed` is set when anything but the floors changed.
  std::function<int(QWidget* parent, int mode, int 棟区分, const std::string& day, int 工種CD,
                    int 職種CD, const std::string& 職種名, const std::string& person,
                    bool& changed)>
      dailyInput;
  // E020_人工グラフ of the building section up to the day, from the work log.
  std::function<int(QWidget* parent, int 棟区分, const std::string& day)> manDayChart;
  // C010_作業指示書 opened from the work log (mode 1); false when it is not
  // available.
  std::function<bool(int mode, int 棟区分, const std::string& 棟名)> instructionSheet;
};

// The program's links; empty until the composition root fills them.
ScreenLinks& Links();

// Follows a link: its result, or `none` after the notice "準備中" when the
// link is empty.
template <typename R, typename... Params, typename... Args>
R FollowLink(const std::function<R(Params...)>& link, R none, Args&&... args) {
  if (!link) {
    ShowNotReady();
    return none;
  }
  return link(std::forward<Args>(args)...);
}

}  // namespace korva
