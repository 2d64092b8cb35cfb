// A010_Sub1 (reports) and A010_Sub2 (masters): the main menu's pop-up
// sub-menus.
#pragma once

#include <QPoint>
#include <memory>

#include "app/popup_menu.h"

namespace Ui {
class A010_Sub1;
class A010_Sub2;
}  // namespace Ui

namespace korva {

class A010_Sub1 : public PopupMenu {
 public:
  A010_Sub1();
  ~A010_Sub1() override;
  // Shows the sub-menu modeless with its top left corner at `at`.
  static A010_Sub1* Display(const QPoint& at);
  // The item's action, run after the sub-menu closed.
  static void Act(int index);

 private:
  std::unique_ptr<Ui::A010_Sub1> ui_;
};

class A010_Sub2 : public PopupMenu {
 public:
  A010_Sub2();
  ~A010_Sub2() override;
  static A010_Sub2* Display(const QPoint& at);
  static void Act(int index);

 private:
  std::unique_ptr<Ui::A010_Sub2> ui_;
};

}  // namespace korva
