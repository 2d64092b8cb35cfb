// C010_作業指示書: the next day's work instruction sheet of one building,
// rebuilt from the work log of the last recorded day each time it opens.
// One block of five grid rows per trade with man-days on that day: the
// contractor, the planned man-days, up to four work items with their quality
// and safety items, and the person in charge. Every edit of a block is saved
// at once to 作業指示書 and back to the day's log row, and typed persons,
// quality notes and safety notes are learnt by their masters.
//
// Modeless and maximised; the main menu is hidden while it is open and shown
// again when it closes, or when the sheet cannot be built.
//
// Driven without Display in tests: BuildSheet, then construct, Load(), edit
// the grid (or call SpWork_Change and PickCombo as the grid would).
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/tou.h"
#include "data/engine/value.h"

class QAction;
class QLabel;

namespace Ui {
class C010_作業指示書;
}

namespace korva {

class Grid;
namespace widgets {
class ToolBar;
}

class C010_作業指示書 : public QMainWindow {
 public:
  // Columns of the grid SpWork.
  static constexpr int kCols = 14;
  static constexpr int kColGyousya = 1;  // contractor (block row 3), person (block row 5)
  static constexpr int kColYotei = 2;    // planned man-days (block row 5)
  static constexpr int kColSyokushu = 3;
  static constexpr int kColSagyou = 4;   // work text
  static constexpr int kColHinsitu = 5;  // quality item
  static constexpr int kColAnzenCD = 6;
  static constexpr int kColAnzen = 7;
  static constexpr int kColKousyuCD = 8;  // hidden, block row 2
  static constexpr int kColSyokushuCD = 9;
  static constexpr int kColHosoku = 10;  // hidden, block rows 2-5
  static constexpr int kColNaiyou = 11;
  static constexpr int kColTantouNo = 12;   // hidden pick memory, block row 5
  static constexpr int kColHinsituID = 13;  // hidden pick memory, block rows 2-5
  static constexpr int kColButton = 14;

  // First grid row of block k (1-based) and the block of a grid row.
  static constexpr int BlockTop(int k) { return 5 * k - 4; }
  static constexpr int BlockOf(int row) { return (row - 1) / 5 + 1; }

  explicit C010_作業指示書(QWidget* parent = nullptr);
  ~C010_作業指示書() override;

  // Builds the sheet and shows the screen. from-log 0 (the main menu): the
  // building is 0, or the one picked when the site keeps separate sheets per
  // building; from-log 1 (the work log): the given building. Returns 0.
  static int Display(int fromLog, int 棟区分, const std::string& 棟名);
  // The open screen, or null.
  static C010_作業指示書* Current();
  // Registers the screen with the main menu's router.
  static void Register();

  // Rebuilds 作業指示書 of the building from the log of the last recorded
  // day (sheet::BuildSheet) under the busy pointer. False after the error
  // box (the screen must not open). On success `day` is the sheet date (""
  // for a site without records) and `count` the number of trades taken.
  [[nodiscard]] static bool BuildSheet(const Tou& tou, std::string& day, int& count);

  // Loading: labels, lists, the blocks and their contents.
  void Load(const Tou& tou, const std::string& 工事名称, const std::string& day, int count);

  // Fills every block from 作業指示書 (false after the error box; the grid
  // keeps what it showed). The grid takes one block per row read.
  bool SetSpData();
  // Saves the block of the changed cell and learns typed entries.
  void SpWork_Change(int col, int row);
  // A pick from the list of a person or quality cell.
  void PickCombo(int col, int row);
  // Writes an entry picked in the safety-notes picker into the button cell
  // (col, row), its code and note into columns 6 and 7, and saves the block.
  void SetPickedAnzen(int col, int row, const std::string& entry);

  // ---- Commands ----
  void OnToolbar(int button);
  // The print operation; the cover page calls it with coverFirst true.
  void mnuFilePrint_Click(bool coverFirst = false);
  void mnuEditNip_Click();
  void mnuViewTitle_Click();
  void ShowContractors();
  void SafetyButton(int col, int row);
  void DeleteCell();

  // ---- State ----
  const Tou& Building() const { return tou_; }
  const std::string& SheetDate() const { return day_; }
  int TradeCount() const { return static_cast<int>(blocks_.size()); }
  // Planned man-days held for block k since the last fill.
  engine::Currency Yotei(int k) const;

  // ---- Controls ----
  Grid* SpWork() const { return sp_; }
  widgets::ToolBar* toolbar1() const { return tb_; }
  QLabel* lblKoujiName() const;
  QLabel* lblDate() const;
  QLabel* lblTitle() const;
  QAction* MenuAction(const char* name) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the screen holds for one block since the last fill.
  struct Block {
    int 工種CD = 0;
    int 職種CD = 0;
    std::string 業者名;
    engine::Currency 予定人工;
    QStringList persons;
    // The day's log row as read with the fill: its contractor, parts and
    // contents (what a save mirrors into it), guarding that save.
    bool logRow = false;
    std::map<std::string, engine::Value> log;
  };
  // A contractor of the master: its ID and its persons that are set.
  struct Gyousya {
    long id = 0;
    std::string name;
    QStringList persons;
  };

  void BuildToolbar();
  void BuildGrid();
  void ConnectActions();
  void ConnectGrid();
  void PlaceControls();
  void FitColumns();
  // Cell formats and labels of one block (the design block).
  void FormatBlock(int k);
  // Grows or shrinks the grid to `count` blocks.
  void SizeBlocks(int count);
  // Reads the quality notes and gives them to the lists of blocks
  // first..last (none for 0, 0); false after the error box.
  bool SetHinsituList(int first, int last);
  // Reads the contractors; false after the error box.
  bool ReadGyousya(std::vector<Gyousya>& out) const;
  static const Gyousya* FindGyousya(const std::vector<Gyousya>& all, const std::string& name);
  // Sets the person list of block k.
  void SetTantouList(int k, const QStringList& persons);

  // Learning steps of a change; each shows its own failure.
  void LearnTantou(int row, const std::string& gyousya);
  void LearnHinsitu(int row);
  void LearnAnzen(int row);
  bool SaveBlock(int k);
  // Reads the seen log values of every block (after a fill).
  bool ReadLogSeen();
  // Writes the block's contractor, parts and contents into the day's log
  // row, only the ones that differ from the row as seen, each guarded by
  // its seen value; a value another PC changed meanwhile asks which to
  // keep (the block then shows the stored one). False after an error box.
  bool SaveLogCells(int k);

  QString Cell(int col, int row) const;

  std::unique_ptr<Ui::C010_作業指示書> ui_;
  Grid* sp_ = nullptr;
  widgets::ToolBar* tb_ = nullptr;
  Tou tou_;
  std::string 工事名称_;
  std::string day_;
  std::vector<Block> blocks_;
  QStringList hinsitu_;  // the quality notes' texts, newest first
  bool closing_ = false;
};

}  // namespace korva
