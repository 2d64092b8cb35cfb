// A020_棟選択: asks for the building section the work log or the instruction
// sheet works on.
#pragma once

#include <QDialog>
#include <memory>

#include "common/tou.h"

class QListWidget;
class QPushButton;

namespace Ui {
class A020_棟選択;
}

namespace korva {

class A020_棟選択 : public QDialog {
 public:
  explicit A020_棟選択(QWidget* parent = nullptr);
  ~A020_棟選択() override;

  // Shows the picker modally. True and `result` filled when confirmed with
  // OK; false (and `result` unchanged) on cancel or when the buildings cannot
  // be read.
  static bool Display(Tou& result, QWidget* parent = nullptr);

  // Fills the list from the building table; shows the message and returns
  // false when it cannot be read.
  bool Load();
  const Tou& Result() const { return result_; }
  QListWidget* List() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

 private:
  void Confirm();

  std::unique_ptr<Ui::A020_棟選択> ui_;
  Tou result_;
};

}  // namespace korva
