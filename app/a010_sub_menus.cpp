/*
 * Builds the main menu's two pop-up sub-menus. ShowAt creates a menu on the heap, moves its top
 * left corner to the given point and shows it without blocking. Each constructor hands its item
 * labels and its own Act function to SetItems. Act turns an item index into a screen to open.
 */
#include "app/a010_sub_menus.h"

#include "common/screen_router.h"
#include "ui_a010_sub1.h"
#include "ui_a010_sub2.h"

namespace korva {

namespace {

template <typename Menu>
Menu* ShowAt(const QPoint& at) {
  auto* menu = new Menu();
  menu->move(at);
  menu->show();
  menu->activateWindow();
  return menu;
}

}  // namespace

A010_Sub1::A010_Sub1() : ui_(std::make_unique<Ui::A010_Sub1>()) {
  ui_->setupUi(this);
  SetItems({ui_->lblItem_0, ui_->lblItem_1, ui_->lblItem_2, ui_->lblItem_3, ui_->lblItem_4,
            ui_->lblItem_5},
           &A010_Sub1::Act);
}

A010_Sub1::~A010_Sub1() = default;

A010_Sub1* A010_Sub1::Display(const QPoint& at) {
  return ShowAt<A010_Sub1>(at);
}

void A010_Sub1::Act(int index) {
  // Each entry's opener checks what its report needs first (the trades
  // table, the attendance items), as korva-cli report does.
  static constexpr ScreenId kReports[] = {ScreenId::作業集計表, ScreenId::出面報告書,
                                          ScreenId::常傭月報,   ScreenId::工事報告書,
                                          ScreenId::任意帳票,   ScreenId::完了報告書};
  // An index outside 0..5 is ignored. The bound matches the six labels given to SetItems and the
  // six entries of kReports.
  if (index >= 0 && index < 6) (void)OpenScreen(kReports[index]);
}

A010_Sub2::A010_Sub2() : ui_(std::make_unique<Ui::A010_Sub2>()) {
  ui_->setupUi(this);
  SetItems({ui_->lblItem_0, ui_->lblItem_1, ui_->lblItem_2, ui_->lblItem_3, ui_->lblItem_4},
           &A010_Sub2::Act);
}

A010_Sub2::~A010_Sub2() = default;

A010_Sub2* A010_Sub2::Display(const QPoint& at) {
  return ShowAt<A010_Sub2>(at);
}

void A010_Sub2::Act(int index) {
  static constexpr ScreenId kMasters[] = {ScreenId::職種, ScreenId::業者, ScreenId::作業内容,
                                          ScreenId::作業内容補足, ScreenId::安全留意点};
  // Same rule for the five master labels and the five entries of kMasters.
  if (index >= 0 && index < 5) (void)OpenScreen(kMasters[index]);
}

}  // namespace korva
