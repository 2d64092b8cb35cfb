// A toolbar of text buttons with tool tips and separators. Buttons and
// separators count together from 1 in the order they were added, so button
// 9 is the ninth entry. A button's pressed state is set by the program only;
// a click never changes it. Clicks are reported by index.
#pragma once

#include <QToolBar>

#include <vector>

namespace korva::widgets {

class ToolBar final : public QToolBar {
  Q_OBJECT

 public:
  explicit ToolBar(QWidget* parent = nullptr);

  // Returns the new button's index.
  int AddButton(const QString& caption, const QString& toolTip);
  int AddSeparator();
  int ButtonCount() const { return static_cast<int>(entries_.size()); }

  void SetPressed(int index, bool pressed);
  bool IsPressed(int index) const;
  void SetButtonEnabled(int index, bool enabled);
  QString Caption(int index) const;
  QString ToolTip(int index) const;
  // Clicks a button as the user would (for the keyboard and for tests).
  void Click(int index);

 signals:
  void ButtonClick(int index);

 private:
  QAction* Button(int index) const;

  std::vector<QAction*> entries_;  // separators included
  std::vector<bool> pressed_;
};

}  // namespace korva::widgets
