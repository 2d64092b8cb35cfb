// A010_初期メニュー: the main menu. One per process; screens that hide it
// show it again through Display.
#pragma once

#include <QWidget>
#include <memory>

class QPushButton;

namespace Ui {
class A010_初期メニュー;
}

namespace korva {

class A010_初期メニュー : public QWidget {
 public:
  A010_初期メニュー();
  ~A010_初期メニュー() override;

  // Shows the menu modeless, creating it when it is not open.
  static void Display();
  // The open menu, or null.
  static A010_初期メニュー* Current();

  // Buttons 0-7 as they always were; 8 is the man-day chart, placed under
  // the search.
  static constexpr int kCommands = 9;
  QPushButton* Command1(int index) const;
  void OnCommand1(int index);

 protected:
  // The menu remembers where it was, so that it comes back there.
  void hideEvent(QHideEvent* event) override;

 private:
  // Where a sub-menu appears: right of the frame, level with the lower edge
  // of the button that opened it.
  QPoint SubMenuPlace(int index) const;

  std::unique_ptr<Ui::A010_初期メニュー> ui_;
};

}  // namespace korva
