/*
 * Tab widget whose index-taking calls ignore out-of-range indices; TabChanged relays
 * currentChanged.
 */
#include "app/widgets/tab_control.h"

namespace korva::widgets {

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, &TabControl::TabChanged);
}

void TabControl::SetTabHidden(int tab, bool hidden) {
  if (tab >= 0 && tab < count()) setTabVisible(tab, !hidden);
}

bool TabControl::IsTabHidden(int tab) const {
  return tab >= 0 && tab < count() && !isTabVisible(tab);
}

void TabControl::SetCurrentTab(int tab) {
  // A hidden tab cannot be made current; the call is then ignored.
  if (tab >= 0 && tab < count() && isTabVisible(tab)) setCurrentIndex(tab);
}

}  // namespace korva::widgets
