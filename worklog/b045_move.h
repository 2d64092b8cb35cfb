// B045_移動: moves the shown day's work log rows to another day (the fixed
// staff's rows stay, and are copied when the destination is empty).
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class B045_移動;
}

namespace korva {
namespace worklog {
class DayBoxes;
}

class B045_移動 : public QDialog {
 public:
  B045_移動(QWidget* parent, int 棟区分, const std::string& source);
  ~B045_移動() override;

  // Shows the dialog modally. `day` is the source day going in and the day
  // moved to coming out; -1 after a move, else 0.
  static int Display(QWidget* parent, int 棟区分, std::string& day);
  // Validates and moves; -1 when the data were moved (Day() is the
  // destination). Closed() tells that the dialog should close without a move.
  int DataCheck();
  const std::string& Day() const { return day_; }
  bool Closed() const { return closed_; }
  // Controls by name: lblMessage, lblSaki, imYear, imMonth, imDay, lblWeek,
  // Calendar1, cmdOK, cmdCancel.

 private:
  enum class Moved { Done, Failed, DestinationFilled };
  // The move in one transaction holding the source and destination days;
  // refused (and said so) while another PC shows either. DestinationFilled:
  // the destination has rows now that it had none when asked.
  Moved Move(const std::string& to, bool overwrite);
  bool MoveRows(const std::string& to, bool overwrite);

  std::unique_ptr<Ui::B045_移動> ui_;
  worklog::DayBoxes* boxes_;
  int tou_;
  std::string source_;
  std::string day_;
  bool closed_ = false;
};

}  // namespace korva
