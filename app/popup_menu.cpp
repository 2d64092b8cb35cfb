/*
 * Runs a frameless popup whose item labels are watched through an event filter. SetItems takes the
 * labels and the action, and Highlight recolours them so that only the highlighted one fills its
 * background. Pointer events in eventFilter and keys in keyPressEvent both end in Choose, which
 * closes the window before calling the action with the item's index. The highlighted index lives
 * in highlighted_, with -1 for none, and is shared by all three paths.
 */
#include "app/popup_menu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace korva {

PopupMenu::PopupMenu(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  // With WA_DeleteOnClose, close() also schedules the widget's deletion, so members can't be used
  // after Choose closes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
}

void PopupMenu::SetItems(std::vector<QLabel*> items, Action act) {
  items_ = std::move(items);
  act_ = std::move(act);
  for (QLabel* item : items_) {
    // The popup filters its own labels' events, so eventFilter sees enter, move and release on
    // each item.
    item->installEventFilter(this);
    item->setAttribute(Qt::WA_Hover);
  }
  // Starts with no highlight and paints each new label in the plain colours.
  Highlight(-1);
}

void PopupMenu::Highlight(int index) {
  highlighted_ = index;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    QLabel* item = items_[static_cast<size_t>(i)];
    QPalette pal = item->palette();
    bool on = i == index;
    // Every label gets the Highlight colour as its window colour, but only the highlighted one
    // fills its background, so only it shows that colour.
    item->setAutoFillBackground(on);
    pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText,
                 palette().color(on ? QPalette::HighlightedText : QPalette::ButtonText));
    item->setPalette(pal);
  }
}

void PopupMenu::Choose(int index) {
  Action act = act_;  // the window is gone once closed
  close();
  if (act) act(index);
}

bool PopupMenu::IsShown(int index) const {
  const QLabel* item = items_[static_cast<size_t>(index)];
  // A label partly past the window's edge is not counted, nor is a hidden one.
  return !item->isHidden() && rect().contains(item->geometry());
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(items_.size());
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
      const int step = event->key() == Qt::Key_Down ? 1 : -1;
      int i = highlighted_;
      for (int n = 0; n < count; ++n) {
        // From no highlight, Down starts at 0 and Up at the last item; otherwise the index wraps.
        // With 3 items, going Down from 2 gives (2+1+3)%3 = 0, and going Up from 0 gives (0-1+3)%3
        // = 2. The loop tries at most count items, so if none is shown the highlight stays.
        i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
        if (IsShown(i)) {
          Highlight(i);
          break;
        }
      }
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // With no shown highlighted item, the key is swallowed and nothing is chosen.
      if (highlighted_ >= 0 && IsShown(highlighted_)) Choose(highlighted_);
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    if (watched != items_[static_cast<size_t>(i)]) continue;
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
      // Repeated moves over the same item skip recolouring all labels.
      if (highlighted_ != i) Highlight(i);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      Choose(i);
      // The release is consumed, since the popup has already closed.
      return true;
    }
  }
  // Events of other objects, and other event types on the items, pass on unchanged.
  return QWidget::eventFilter(watched, event);
}

void PopupMenu::paintEvent(QPaintEvent*) {
  // Light top and left edges, dark bottom and right edges, two pixels each.
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(0, 0, w, 2, palette().color(QPalette::Light));
  p.fillRect(0, 0, 2, h, palette().color(QPalette::Light));
  p.fillRect(0, h - 2, w, 2, QColor(64, 64, 64));
  p.fillRect(w - 2, 0, 2, h, QColor(64, 64, 64));
}

}  // namespace korva
