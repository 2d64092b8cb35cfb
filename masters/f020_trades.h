// F020_職種: the trades of one work type, by trade code. The report cells of
// each trade ride along in hidden columns and are written back unchanged.
#pragma once

#include <memory>
#include <vector>

#include "masters/master_screen.h"

namespace Ui {
class F020_職種;
}

class QComboBox;

namespace korva {

class F020_職種 : public masters::MasterScreen {
 public:
  explicit F020_職種(QWidget* parent = nullptr);
  ~F020_職種() override;

  // Shows the screen modally.
  static void Display(QWidget* parent = nullptr);
  static void Register();

  // Fills the grid with the trades of a work type; false after the read
  // message.
  bool SetSyokushu(int 工種CD);
  // Saves a grid row (0 = the active row); true when stored.
  bool UpdateSyokushu(int row = 0);

  Grid* spSyoku() const;
  QComboBox* cmbKou() const;

 protected:
  void BeforeLoad() override;
  bool Open() override;
  bool List() override;
  std::function<bool()> InserterOf(int row) override;
  masters::MasterWrite WriteOf(int row, long key) const override;
  bool UpdateRowOf(int row, long key) override;
  bool DeleteRowOf(int row, long key) override;
  void AfterNewRow(int row) override;

 private:
  int ListedKou() const;

  std::unique_ptr<Ui::F020_職種> ui_;
  std::vector<int> kou_;  // 工種CD of each selector entry
};

}  // namespace korva
