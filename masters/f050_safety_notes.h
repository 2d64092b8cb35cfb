// F050_安全留意点: the safety notes offered on the instruction sheet, newest
// first.
#pragma once

#include <memory>

#include "masters/master_screen.h"

namespace Ui {
class F050_安全留意点;
}

namespace korva {

class F050_安全留意点 : public masters::MasterScreen {
 public:
  explicit F050_安全留意点(QWidget* parent = nullptr);
  ~F050_安全留意点() override;

  // Shows the screen modally.
  static void Display(QWidget* parent = nullptr);
  static void Register();

  // Fills the grid from 安全留意点; false after the read message.
  bool SetSafty();
  // Saves a grid row (0 = the active row); true when stored.
  bool UpdateGyousya(int row = 0);

  Grid* spSafty() const;

 protected:
  bool Open() override;
  bool List() override;
  std::function<bool()> InserterOf(int row) override;
  masters::MasterWrite WriteOf(int row, long key) const override;
  bool UpdateRowOf(int row, long key) override;
  bool DeleteRowOf(int row, long key) override;
  bool ClosesOnListFailure() const override { return true; }

 private:
  std::unique_ptr<Ui::F050_安全留意点> ui_;
};

}  // namespace korva
