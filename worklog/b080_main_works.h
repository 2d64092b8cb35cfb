// B080_主な作業: the day's three main works, weather and temperatures, kept
// on the day-information row (11, 65) of the building's day.
//
// Driven without exec() in tests: construct, Load(), fill the controls,
// Confirm() (what OK does), then Result().
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QPushButton;

namespace Ui {
class B080_主な作業;
}

namespace korva::widgets {
class ComboBox;
class NumberBox;
}  // namespace korva::widgets

namespace korva {

class B080_主な作業 : public QDialog {
 public:
  B080_主な作業(QWidget* parent, int 棟区分, const std::string& day);
  ~B080_主な作業() override;

  // Shows the dialog modally: -1 when the main works were saved, else 0.
  static int Display(QWidget* parent, int 棟区分, const std::string& day);

  // Makes the day the last recorded day and fills the dialog; false after
  // an error box when the log cannot be read (the dialog must close).
  bool Load();
  // What OK does: clears the daily-report-entered flag, saves and closes
  // with -1; a failed save keeps the dialog open.
  void Confirm();

  int Result() const { return result_; }
  bool RowExists() const { return exists_; }
  widgets::ComboBox* cmbSagyou(int i) const { return sagyou_[i]; }
  QComboBox* cmbTenki() const;
  widgets::NumberBox* imMax() const;
  widgets::NumberBox* imMin() const;
  QPushButton* cmdOK() const;
  QPushButton* cmdClose() const;

 private:
  [[nodiscard]] bool FillWorks();
  [[nodiscard]] bool ShowRow();
  void ShowTenki(const std::string& tenki);
  [[nodiscard]] bool DataUpdate();

  std::unique_ptr<Ui::B080_主な作業> ui_;
  std::array<widgets::ComboBox*, 3> sagyou_{};
  int 棟区分_;
  std::string day_;
  bool exists_ = false;
  int result_ = 0;
};

}  // namespace korva
