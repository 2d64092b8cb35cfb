// A tab control whose tabs can be hidden one by one. Tabs count from 0 in
// the order they were added; a hidden tab keeps its index.
#pragma once

#include <QTabWidget>

namespace korva::widgets {

class TabControl final : public QTabWidget {
  Q_OBJECT

 public:
  explicit TabControl(QWidget* parent = nullptr);

  void SetTabHidden(int tab, bool hidden);
  bool IsTabHidden(int tab) const;
  int CurrentTab() const { return currentIndex(); }
  void SetCurrentTab(int tab);

 signals:
  void TabChanged(int tab);
};

}  // namespace korva::widgets
