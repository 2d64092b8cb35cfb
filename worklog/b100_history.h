// B100_変更履歴: the changes of the work log's shown day, newest first —
// when, from which PC, which trade, which field, the value before and after
// — for one trade when opened from its row. "この値に戻す" writes the chosen
// change's value before back into the log as an ordinary guarded save: the
// value the change left must still be the stored one, otherwise another PC
// has changed the cell since and nothing is written. The write back is
// itself a change and is listed at once.
//
// Driven without exec() in tests: construct, Load(), pick a row of the grid,
// Restore() (what the button does), Restored().
#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/app_sql_history.h"

class QLabel;
class QPushButton;

namespace Ui {
class B100_変更履歴;
}

namespace korva {

class Grid;

class B100_変更履歴 : public QDialog {
 public:
  // Grid columns.
  enum Col { kJikoku = 1, kPc, kSyokushu, kKoumoku, kMae, kYajirushi, kAto, kCols = kAto };

  // A trade code 0 lists every trade of the day; `職種名` names the trade
  // opened from.
  B100_変更履歴(QWidget* parent, int 棟区分, const std::string& day, int 工種CD, int 職種CD,
                const std::string& 職種名);
  ~B100_変更履歴() override;

  // Shows the dialog modally: -1 when a value was written back (the caller
  // reads the day again), else 0.
  static int Display(QWidget* parent, int 棟区分, const std::string& day, int 工種CD, int 職種CD,
                     const std::string& 職種名);

  // Reads the day's changes into the grid; false after an error box.
  bool Load();
  // Writes the value before of the change in the grid's active row back
  // (after a question); true when it was written.
  bool Restore();
  bool Restored() const { return restored_; }
  // The change shown in a grid row (1-based), null outside the list.
  const AppSql::RirekiRow* RowAt(int row) const;

  // The clerk's name of a column of 作業日誌 ("人工数１" for 人工1); the column
  // name itself where the screens have no caption for it.
  static std::string Caption(const std::string& column);

  Grid* spRireki() const;
  QLabel* lblDayText() const;
  QLabel* lblSyokushuName() const;
  QLabel* lblMessage() const;
  QPushButton* cmdRestore() const;
  QPushButton* cmdClose() const;

 private:
  std::string TradeName(int 工種CD, int 職種CD);
  bool CanRestore(const AppSql::RirekiRow& r) const;
  void ShowRestoreState();
  [[nodiscard]] bool WriteBack(const AppSql::RirekiRow& r);

  std::unique_ptr<Ui::B100_変更履歴> ui_;
  int 棟区分_;
  std::string day_;
  int 工種CD_;
  int 職種CD_;
  std::vector<AppSql::RirekiRow> rows_;
  std::map<std::pair<int, int>, std::string> names_;
  bool restored_ = false;
};

}  // namespace korva
