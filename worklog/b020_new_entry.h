// B020_新規入力: the day of a new work log (tomorrow proposed), with the
// day's weather and temperatures.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class B020_新規入力;
}

namespace korva {
namespace widgets {
class DateBox;
}

class B020_新規入力 : public QDialog {
 public:
  B020_新規入力(QWidget* parent, int 棟区分);
  ~B020_新規入力() override;

  // Shows the dialog modally; -1 after OK (outputs written), else 0.
  static int Display(QWidget* parent, int 棟区分, std::string& day, std::string& 天候,
                     int& 最高気温, int& 最低気温);
  // Validates; -1 when OK may close the dialog (the outputs are then set).
  int DataCheck();

  const std::string& Day() const { return day_; }
  const std::string& Tenki() const { return tenki_; }
  int KionHi() const { return hi_; }
  int KionLo() const { return lo_; }
  // The controls are found by their names: imYear, imMonth, imDay, lblWeek,
  // Calendar1, cmbTenki, imMaxKion, imMinKion, cmdOK, cmdCancel.

 private:
  void BoxChanged(widgets::DateBox* from);

  std::unique_ptr<Ui::B020_新規入力> ui_;
  std::string day_;
  std::string tenki_;
  int hi_ = 0;
  int lo_ = 0;
  bool syncing_ = false;
};

}  // namespace korva
