// The dialog of a save that found its row changed by another PC: per field
// the value stored now and the value typed here; the clerk keeps either.
// Nothing is written while it is open. Enter and Escape both take the other
// PC's values (the safe answer: nothing stored is overwritten by a key
// pressed out of habit); keeping one's own needs its button.
#pragma once

#include <QDialog>

#include "common/services.h"

class QPushButton;
class QTableWidget;

namespace korva {

class ConflictDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ConflictDialog(const ConflictRequest& request, QWidget* parent = nullptr);
  ConflictChoice Choice() const { return choice_; }

 private:
  ConflictChoice choice_ = ConflictChoice::TakeTheirs;
  QTableWidget* grid_ = nullptr;
  QPushButton* mine_ = nullptr;
  QPushButton* theirs_ = nullptr;
};

// The heading of the dialog: "この行は他のPC（事務所2）で変更されています." and
// the row in words.
std::string ConflictHeading(const ConflictRequest& request);

}  // namespace korva
