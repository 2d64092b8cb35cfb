// B070_職種歩掛: a trade's productivity — the estimated quantity of its work
// per man-day, against the overall quantity or, for the work types 4 to 8,
// the quantity of one floor. Day-labour entries are left out.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "data/engine/value.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;

namespace Ui {
class B070_職種歩掛;
}

namespace korva {

class Grid;

class B070_職種歩掛 : public QDialog {
 public:
  B070_職種歩掛(QWidget* parent, int 棟区分, int 工種CD, int 職種CD, const std::string& 職種名);
  ~B070_職種歩掛() override;

  // Shows the dialog modally; always 0 (nothing to confirm).
  static int Display(QWidget* parent, int 棟区分, int 工種CD, int 職種CD,
                     const std::string& 職種名);

  // Sets up the floor choice; false after an error box when the floors
  // cannot be read.
  bool Load();
  // The search button: fills the grid's one row.
  void Search();

  // "8.33 ㎡／人工": quantity per man-day rounded half up to two places;
  // "0㎡／人工" when the quantity or the man-days are 0.
  static std::string BugakariText(engine::Currency quantity, engine::Currency manDays,
                                  const std::string& 単位);

  bool FloorChoice() const;
  QComboBox* cmbKai() const;
  QCheckBox* chkZentai() const;
  Grid* spBugakari() const;
  QMenu* CopyMenu() const { return copyMenu_; }
  QPushButton* cmdSearch() const;
  QPushButton* cmdClose() const;

 private:
  void ShowResult(const std::string& quantity, engine::Currency manDays, const std::string& rate);

  std::unique_ptr<Ui::B070_職種歩掛> ui_;
  QMenu* copyMenu_ = nullptr;
  int 棟区分_;
  int 工種CD_;
  int 職種CD_;
};

}  // namespace korva
