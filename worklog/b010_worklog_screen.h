// B010_作業日誌: the work log screen. One day of the building section's log:
// a row per trade of the work-log format with the day's and the cumulative
// man-days, contractor and work done (log mode), or the day's vehicles,
// temperatures and memo lines (materials mode). Modeless and maximised; the
// main menu is hidden while it is open and comes back when it closes (or the
// work instruction screen opens, see Closing).
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/tou.h"
#include "data/day_lock.h"
#include "data/engine/recordset.h"

class QAction;
class QLabel;
class QMenu;

namespace Ui {
class B010_作業日誌;
}

namespace korva {

class Grid;
class WorklogRefresh;
namespace widgets {
class ToolBar;
}

class B010_作業日誌 : public QMainWindow {
 public:
  // Grid rows with a meaning of their own.
  static constexpr int kRowKanryou = 65;  // 完了工事: the trades outside the format
  static constexpr int kRowTenki = 66;    // the day-information trade (11, 65)
  static constexpr int kRowKionLabel = 53;
  static constexpr int kRowKion = 54;
  static constexpr int kRows = 66;
  static constexpr int kCols = 13;

  explicit B010_作業日誌(QWidget* parent = nullptr);
  ~B010_作業日誌() override;

  // Opens the screen for the site (building picker first when the site has
  // building sections). The screen is modeless; always returns 0.
  static int Display();
  // The open screen, or null.
  static B010_作業日誌* Current();
  // Registers the screen with the main menu's router.
  static void Register();

  // Loading for one building section: false when the screen cannot show a
  // day (it then closes and the main menu comes back).
  bool Load(const Tou& tou, const std::string& siteName);

  // ---- Day display ----
  bool SetSyoshiki();
  void ClearNisshi();
  // -1 when the day has records, 0 when it has none.
  int DispNisshi(const std::string& day);
  void ChangeMode(bool sizai);
  void SetActiveCell(int row, int col);
  void SetSizaiLabel();

  // ---- Commands ----
  void OnToolbar(int button);
  void MainWorks();
  void PrintNisshi();
  void Productivity();
  void NewDay();
  void AnyDay();
  void MoveDay();
  int NewNisshi();
  int CheckNinku() const;
  void DeleteNisshi(int 棟区分, const std::string& day);
  // Saves the active cell of materials mode (SaveCell).
  int UpdateSizai();
  // Saves one materials cell (a vehicle count, a temperature, a memo line):
  // only its column, guarded by the value the cell showed when it was read.
  // Another PC's change of the same cell asks which value to keep. -1 when
  // saved, else 0.
  int SaveCell(int col, int row);
  // Takes the stored values of the editable cells as the values the user
  // sees (after the day's rows were read and shown; null: the day has none).
  void RememberSeen(engine::Recordset* rs);
  // Reads one row again: its stored values become the seen ones; with
  // `show`, its materials cells show them (grid row `row` for vehicles).
  bool ReadSeenRow(int kou, int syoku, bool show = false, int row = 0);
  // The seen values of a trade's row are gone with the row.
  void ForgetSeen(int kou, int syoku) { seen_.erase({kou, syoku}); }
  // Reads the shown day again (weather, temperatures and rows), keeping the
  // active cell; false when the day could not be read.
  bool ReadDayAgain();
  // After a reconnect: the shown day is held again on the new session.
  void RenewShownDay();
  // On a server site: the listener that shows other PCs' changes and
  // reconnects (null on a site kept in files).
  WorklogRefresh* Refresher() const { return refresh_; }
  void DailyInput(int row);
  void Breakdown(int row);
  void Deliveries(int row);
  void EraseTrades();
  // The changes of the shown day (row 0: of every trade, else of the row's
  // trade); the day is read again when a value was written back.
  void History(int row);

  // ---- State ----
  int 棟区分() const { return tou_.棟区分; }
  const std::string& ShownDay() const { return day_; }
  const std::string& 天候() const { return tenki_; }
  int 最高気温() const { return kionHi_; }
  int 最低気温() const { return kionLo_; }
  bool DayChanged() const { return dayChanged_; }
  bool GoOn() const { return goOn_; }
  bool SizaiMode() const { return sizai_; }

  // ---- Controls (for the screen's own code and its tests) ----
  Grid* SpWork() const { return sp_; }
  Grid* Totals() const { return ss_; }
  widgets::ToolBar* Toolbar1() const { return tb_; }
  QLabel* TitleLabel() const;
  QLabel* SiteLabel() const;
  QLabel* DateLabel() const;
  QWidget* SizaiBand() const;
  QAction* MenuAction(const char* name) const;
  QMenu* Popup() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildToolbar();
  void BuildGrid();
  void BuildTotals();
  void ConnectActions();
  void ConnectGrid();
  // Cumulative man-days up to the shown day: per trade (every building for
  // building 0) and of the building's trades outside the format.
  struct Ruikei {
    std::map<std::pair<int, int>, engine::Currency> trades;
    std::optional<engine::Currency> kanryou;
  };
  Ruikei ReadRuikei(const std::string& day) const;
  // One grid row of DispNisshi; `rs` holds the day's rows (null: none).
  void FillRow(int row, engine::Recordset* rs, const Ruikei& ruikei, engine::Currency& dayTotal,
               engine::Currency& cumTotal);
  // Row 65: the day's and the cumulative man-days of the trades outside the
  // format, and the day's vehicles.
  void FillKanryou(engine::Recordset* rs, const Ruikei& ruikei, engine::Currency& dayTotal,
                   engine::Currency& cumTotal);
  void PlaceControls();
  // The totals box over the day and cumulative columns.
  void PlaceTotals();
  // The leaving steps that new day, any-day edit and data move take first.
  void LeaveDay();
  // The day's rows deleted as an empty day, in one transaction holding the
  // day alone: refused (and said so) while another PC shows it, left alone
  // when it holds work after all (typed on another PC since it was shown).
  bool DeleteEmptyDay(int 棟区分, const std::string& day);
  // True when the day's rows hold man-days of a listed trade other than the
  // fixed staff, as the database has them now (CheckNinku reads the grid).
  bool DayHasWork(int 棟区分, const std::string& day) const;
  // Any-day edit steps from 管理情報 on: the chosen day becomes the shown day.
  void TakeUpDay(const std::string& day);
  void RightClick(int col, int row);
  void Closing();
  // The trade row and column a materials cell saves into.
  struct CellColumn {
    int kou = 0, syoku = 0;
    std::string column;
  };
  std::optional<CellColumn> ColumnOfCell(int col, int row) const;

  std::unique_ptr<Ui::B010_作業日誌> ui_;
  Grid* sp_ = nullptr;
  Grid* ss_ = nullptr;
  widgets::ToolBar* tb_ = nullptr;
  Tou tou_;
  std::string siteName_;
  std::string day_;
  // The format's trades with rows of their own, read with the format; the
  // completed works total every other trade.
  std::vector<std::pair<int, int>> joken_;
  std::string tenki_;
  int kionHi_ = 0;
  int kionLo_ = 0;
  bool sizai_ = false;
  bool dayChanged_ = false;
  bool goOn_ = false;
  bool loaded_ = false;
  bool closing_ = false;
  // The shown day, held in common with the other PCs that show it.
  daylock::ShownDay shownDay_;
  // Per trade row of the shown day: the stored values of its materials
  // columns as last read or saved (a row missing here was not there).
  std::map<std::pair<int, int>, std::map<std::string, engine::Value>> seen_;
  WorklogRefresh* refresh_ = nullptr;
};

}  // namespace korva
