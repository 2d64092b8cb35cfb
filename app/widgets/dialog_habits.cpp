/*
 * Applies the dialogs' common behaviour. SetDialogHabits keeps a title bar with only the system
 * menu and close button, makes every push button auto-default with one default button, and routes
 * Escape to a cancel button through an event filter owned by the dialog. It then calls
 * FocusFirstEmpty. The other helpers shorten label text, putting the whole text in a tool tip, and
 * fit a window's opening size to the free area of its screen.
 */
#include "app/widgets/dialog_habits.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace korva::widgets {

namespace {

// Escape on the dialog presses its cancel button.
class EscapeToCancel final : public QObject {
 public:
  // Parented to the dialog, the filter is deleted with it; QPointer becomes null if the cancel
  // button is deleted first.
  EscapeToCancel(QDialog* dialog, QPushButton* cancel) : QObject(dialog), cancel_(cancel) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Only a plain Escape counts, and only while the cancel button is visible and enabled;
      // otherwise the key goes on.
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && cancel_ &&
          cancel_->isVisible() && cancel_->isEnabled()) {
        cancel_->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QPushButton> cancel_;
};

bool IsEmpty(QWidget* field) {
  if (auto* combo = qobject_cast<QComboBox*>(field)) return combo->currentText().isEmpty();
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text().isEmpty();
  // Other widget types never count as empty, so they get focus only as the first usable field.
  return false;
}

}  // namespace

void SetDialogHabits(QDialog& dialog, QPushButton* defaultButton, QPushButton* cancelButton,
                     std::initializer_list<QWidget*> fill) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Auto-default lets Enter press whichever button has focus.
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    button->setAutoDefault(true);
  if (defaultButton != nullptr) defaultButton->setDefault(true);
  if (cancelButton != nullptr) dialog.installEventFilter(new EscapeToCancel(&dialog, cancelButton));
  FocusFirstEmpty(fill);
}

void FocusFirstEmpty(std::initializer_list<QWidget*> fill) {
  QWidget* first = nullptr;
  for (QWidget* field : fill) {
    // Null, hidden and disabled fields are skipped.
    if (field == nullptr || field->isHidden() || !field->isEnabled()) continue;
    if (first == nullptr) first = field;
    if (IsEmpty(field)) {
      field->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  // When every usable field holds text, focus goes to the first of them.
  if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

void SetCutText(QLabel* label, const QString& text, int width, Qt::TextElideMode mode) {
  const QString shown = label->fontMetrics().elidedText(text, mode, width);
  label->setText(shown);
  // The tool tip holds the full text only when it was shortened; otherwise it is cleared.
  label->setToolTip(shown == text ? QString() : text);
}

void FitOpeningSize(QWidget& window, const QSize& preferred) {
  // What the window system puts around the client area: the title bar and
  // the borders (before the window is shown its frame is not known).
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 40;
  // Uses the screen of the parent's window when there is a parent, so the window fits where it
  // opens.
  QWidget* anchor = window.parentWidget() != nullptr ? window.parentWidget()->window() : &window;
  QScreen* screen = anchor->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.resize(preferred);
    return;
  }
  const QRect free = screen->availableGeometry();
  // Only ever shrinks: with a free area of 1920x1040, a preferred 2000x1200 becomes 1904x1000,
  // while 800x600 stays as it is.
  window.resize(
      preferred.boundedTo(QSize(free.width() - kFrameWidth, free.height() - kFrameHeight)));
}

}  // namespace korva::widgets
