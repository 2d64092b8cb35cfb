// F030_業者: the contractors and up to four persons in charge of each,
// newest first. The instruction screen opens it from its toolbar and reads
// its person lists again when the user kept the changes.
#pragma once

#include <memory>

#include "masters/master_screen.h"

namespace Ui {
class F030_業者;
}

namespace korva {

class F030_業者 : public masters::MasterScreen {
 public:
  explicit F030_業者(QWidget* parent = nullptr);
  ~F030_業者() override;

  // Shows the screen modally; true when the user answered Yes and the
  // changes were stored.
  static bool Display(QWidget* parent = nullptr);
  static void Register();

  // Fills the grid from 業者; false after the read message.
  bool SetGyousya();
  // Saves a grid row (0 = the active row); true when stored.
  bool UpdateGyousya(int row = 0);

  Grid* spGyou() const;

 protected:
  bool Open() override;
  bool List() override;
  std::function<bool()> InserterOf(int row) override;
  masters::MasterWrite WriteOf(int row, long key) const override;
  bool UpdateRowOf(int row, long key) override;
  bool DeleteRowOf(int row, long key) override;
  bool ClosesOnListFailure() const override { return true; }

 private:
  std::unique_ptr<Ui::F030_業者> ui_;
};

}  // namespace korva
