/*
 * Text-only toolbar keeping entries_ and pressed_ as parallel vectors, indexed from 1, with
 * separators taking an index too. Clicks toggle a checkable action, which the handler undoes from
 * pressed_ before emitting ButtonClick. Button() maps an index to an action, or nullptr for
 * separators and bad indices, so every accessor ignores those.
 */
#include "app/widgets/tool_bar.h"

#include <QAction>

namespace korva::widgets {

ToolBar::ToolBar(QWidget* parent) : QToolBar(parent) {
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMovable(false);
}

int ToolBar::AddButton(const QString& caption, const QString& toolTip) {
  QAction* action = addAction(caption);
  action->setToolTip(toolTip);
  action->setCheckable(true);  // shows the pressed state
  entries_.push_back(action);
  pressed_.push_back(false);
  // Read after the push, so the first entry gets 1 and the tenth entry 10.
  const int index = ButtonCount();
  connect(action, &QAction::triggered, this, [this, action, index] {
    // The pressed state belongs to the program: undo the click's toggle.
    action->setChecked(pressed_[static_cast<size_t>(index - 1)]);
    emit ButtonClick(index);
  });
  return index;
}

int ToolBar::AddSeparator() {
  entries_.push_back(addSeparator());
  // pressed_ grows with every entry so that index - 1 addresses both vectors alike.
  pressed_.push_back(false);
  return ButtonCount();
}

QAction* ToolBar::Button(int index) const {
  if (index < 1 || index > ButtonCount()) return nullptr;
  QAction* action = entries_[static_cast<size_t>(index - 1)];
  return action->isSeparator() ? nullptr : action;
}

void ToolBar::SetPressed(int index, bool pressed) {
  if (QAction* action = Button(index)) {
    pressed_[static_cast<size_t>(index - 1)] = pressed;
    action->setChecked(pressed);
  }
}

bool ToolBar::IsPressed(int index) const {
  return Button(index) != nullptr && pressed_[static_cast<size_t>(index - 1)];
}

void ToolBar::SetButtonEnabled(int index, bool enabled) {
  if (QAction* action = Button(index)) action->setEnabled(enabled);
}

QString ToolBar::Caption(int index) const {
  const QAction* action = Button(index);
  return action != nullptr ? action->text() : QString();
}

QString ToolBar::ToolTip(int index) const {
  const QAction* action = Button(index);
  return action != nullptr ? action->toolTip() : QString();
}

void ToolBar::Click(int index) {
  // A disabled button is not triggered, so no ButtonClick is reported.
  if (QAction* action = Button(index); action != nullptr && action->isEnabled()) {
    action->trigger();
  }
}

}  // namespace korva::widgets
