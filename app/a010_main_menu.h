// A010_初期メニュー: the main menu. One per process; screens that hide it
// show it again through Display.
#pragma once

#include <QString>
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

  // The open site: the name of its folder under 作業所 (empty when no site
  // is open).
  static QString SiteName();
  // A window caption that names the open site: "作業日報入力 - 本町ビル"
  // (the caption alone when no site is open).
  static QString SiteCaption(const QString& caption);

  // Buttons 0-7 as they always were; 8 is the man-day chart, placed under
  // the search.
  static constexpr int kCommands = 9;
  QPushButton* Command1(int index) const;
  void OnCommand1(int index);

 protected:
  // The menu remembers where it was, so that it comes back there.
  void hideEvent(QHideEvent* event) override;
  // The caption follows the open site (the connection screen may switch it
  // while the menu is open).
  bool event(QEvent* event) override;

 private:
  // Where a sub-menu appears: right of the frame, level with the lower edge
  // of the button that opened it.
  QPoint SubMenuPlace(int index) const;
  void ShowSiteCaption();

  std::unique_ptr<Ui::A010_初期メニュー> ui_;
};

}  // namespace korva
