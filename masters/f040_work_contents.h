// F040_作業内容: the work-content phrases of one trade, under every work type
// that holds them, newest first within a work type.
#pragma once

#include <memory>
#include <vector>

#include "masters/master_screen.h"

namespace Ui {
class F040_作業内容;
}

class QComboBox;

namespace korva {

class F040_作業内容 : public masters::MasterScreen {
 public:
  explicit F040_作業内容(QWidget* parent = nullptr);
  ~F040_作業内容() override;

  // Shows the screen modally.
  static void Display(QWidget* parent = nullptr);
  static void Register();

  // Fills the grid with the phrases of a trade; false after the read
  // message.
  bool SetSagyou(int 職種CD);
  // Saves a grid row (0 = the active row); true when stored.
  bool UpdateSagyou(int row = 0);

  Grid* spSagyou() const;
  QComboBox* cmbSyo() const;

 protected:
  bool Open() override;
  bool List() override;
  std::function<bool()> InserterOf(int row) override;
  masters::MasterWrite WriteOf(int row, long key) const override;
  bool UpdateRowOf(int row, long key) override;
  bool DeleteRowOf(int row, long key) override;
  void PrepareNewRow(int row) override;

 private:
  struct Trade {
    int 工種CD;
    int 職種CD;
  };
  Trade Chosen() const;
  int KouOf(int row) const;

  std::unique_ptr<Ui::F040_作業内容> ui_;
  std::vector<Trade> trades_;  // codes of each selector entry
};

}  // namespace korva
