// The keyboard habits every dialog of the system has, in one call from the
// dialog's constructor:
//
//   widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel,
//                            {ui_->imDay, ui_->cmbTenki});
//
// - Enter presses the default button (OK, or the dialog's default answer),
//   also from a line box; Enter on another focused button presses that one.
// - Escape presses the cancel button (or rejects when there is none), so a
//   cancel with steps of its own runs them.
// - The title bar carries the close box only: no minimise or maximise
//   buttons.
// - The first focus goes to the first of `fill` that is still empty (a line
//   box or combo without text); when all are filled, to the first of them.
#pragma once

#include <qnamespace.h>

#include <initializer_list>

class QDialog;
class QLabel;
class QString;
class QPushButton;
class QSize;
class QWidget;

namespace korva::widgets {

void SetDialogHabits(QDialog& dialog, QPushButton* defaultButton, QPushButton* cancelButton,
                     std::initializer_list<QWidget*> fill = {});

// The focus to the first empty field of `fill` (the first field when none
// is empty); a dialog that fills its fields after construction calls it
// again once they are filled.
void FocusFirstEmpty(std::initializer_list<QWidget*> fill);

// Shows `text` in a label of a fixed width: cut with "…" when it does not fit
// `width` pixels, the whole text then as the label's tool tip. A long name
// never widens the dialog.
// ElideMiddle keeps the end of the text (a line number after a name).
void SetCutText(QLabel* label, const QString& text, int width,
                Qt::TextElideMode mode = Qt::ElideRight);

// Gives a window that opens at `preferred` a size that fits, title bar and
// borders included, into the free area of the screen it opens on (its
// parent's screen): a 1366x768 laptop gets a smaller window, a larger screen
// the preferred size.
void FitOpeningSize(QWidget& window, const QSize& preferred);

}  // namespace korva::widgets
