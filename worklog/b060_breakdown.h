// B060_人工内訳: a trade's man-days over all days, broken down by floor,
// part and work content; from the completed-works row, the total of the
// trades outside the work-log format.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "data/app_sql.h"

class QMenu;
class QPushButton;

namespace Ui {
class B060_人工内訳;
}

namespace korva {

class Grid;

class B060_人工内訳 : public QDialog {
 public:
  // The work log's row of the completed works.
  static constexpr int kKanryouRow = 65;

  // `joken`: the work log's listed trades, whose man-days the completed
  // works leave out.
  B060_人工内訳(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名, int row,
                AppSql::SyoshikiJoken joken);
  ~B060_人工内訳() override;

  // Shows the dialog modally; always 0 (nothing to confirm).
  static int Display(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名, int row,
                     const AppSql::SyoshikiJoken& joken);

  // Fills the grid; false after an error box when the log cannot be read.
  bool Load();

  Grid* spNaiyou() const;
  QMenu* CopyMenu() const { return copyMenu_; }
  QPushButton* cmdClose() const;

 private:
  [[nodiscard]] bool FillKanryou(int& rows);
  [[nodiscard]] bool FillNaiyou(int& rows);

  std::unique_ptr<Ui::B060_人工内訳> ui_;
  QMenu* copyMenu_ = nullptr;
  int 棟区分_;
  int 職種CD_;
  int row_;
  AppSql::SyoshikiJoken joken_;
};

}  // namespace korva
