// F060_作業内容補足: the supplement phrases (the parts of the building, shown as 部位),
// newest first.
#pragma once

#include <memory>

#include "masters/master_screen.h"

namespace Ui {
class F060_作業内容補足;
}

namespace korva {

class F060_作業内容補足 : public masters::MasterScreen {
 public:
  explicit F060_作業内容補足(QWidget* parent = nullptr);
  ~F060_作業内容補足() override;

  // Shows the screen modally.
  static void Display(QWidget* parent = nullptr);
  static void Register();

  // Fills the grid from 補足; false after the read message.
  bool SetHosoku();
  // Saves a grid row (0 = the active row); true when stored.
  bool UpdateHosoku(int row = 0);

  Grid* spHosoku() const;

 protected:
  bool Open() override;
  bool List() override;
  std::function<bool()> InserterOf(int row) override;
  masters::MasterWrite WriteOf(int row, long key) const override;
  bool UpdateRowOf(int row, long key) override;
  bool DeleteRowOf(int row, long key) override;
  bool ClosesOnListFailure() const override { return true; }

 private:
  std::unique_ptr<Ui::F060_作業内容補足> ui_;
};

}  // namespace korva
