// B040_任意日編集: any day that already has work log rows, to show it.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class B040_任意日編集;
}

namespace korva {
namespace worklog {
class DayBoxes;
}

class B040_任意日編集 : public QDialog {
 public:
  B040_任意日編集(QWidget* parent, int 棟区分);
  ~B040_任意日編集() override;

  // Shows the dialog modally; -1 after OK with the chosen day, else 0.
  static int Display(QWidget* parent, int 棟区分, std::string& day);
  // -1 when the chosen day has rows (it is then Day()).
  int DataCheck();
  const std::string& Day() const { return day_; }
  // Controls by name: imYear, imMonth, imDay, lblWeek, Calendar1, cmdOK, cmdCancel.

 private:
  std::unique_ptr<Ui::B040_任意日編集> ui_;
  worklog::DayBoxes* boxes_;
  int tou_;
  std::string day_;
};

}  // namespace korva
