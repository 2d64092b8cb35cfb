// The pop-up sub-menus' common behaviour: a borderless window without
// caption or taskbar entry holding a column of item labels. The item under
// the pointer is highlighted; the window closes when it loses the focus, and
// a click closes it first and then performs the item's action. From the
// keyboard: Up and Down move the highlight over the shown items, Enter or
// Space chooses the highlighted one, Escape closes.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace korva {

class PopupMenu : public QWidget {
 public:
  using Action = std::function<void(int index)>;

  explicit PopupMenu(QWidget* parent = nullptr);

  // Items in index order, and what a click on one does.
  void SetItems(std::vector<QLabel*> items, Action act);
  // The highlighted item, -1 for none.
  int Highlighted() const { return highlighted_; }
  void Highlight(int index);
  // Closes the window, then runs the item's action.
  void Choose(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Items shown inside the window (a hidden item, or one placed below the
  // window's edge, is no choice).
  bool IsShown(int index) const;

  std::vector<QLabel*> items_;
  Action act_;
  int highlighted_ = -1;
};

}  // namespace korva
