// F010_初期設定: the site's settings screen. The project overview (name,
// floors, buildings), the work-log format, the trades assigned to the rows of
// the report workbooks and the estimated quantities per trade, building and
// floor. Changes stay in the screen; one save writes them when the screen
// closes (by "閉じる", Escape or the window's close box). Quantities are also
// written when their selection changes, and "関連付けのｸﾘｱ" writes at once.
//
// The frame, load, save, overview and format grid live in
// f010_initial_settings.cpp, the report-item tabs in f010_report_items.cpp and
// the quantities tab in f010_quantities.cpp.
//
// Driven without exec() in tests: construct, Load(), work the controls (found
// by their object names), then TryClose() (what every way of closing does).
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/app_sql.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Ui {
class F010_初期設定;
}

namespace korva {

class Grid;
namespace widgets {
class ComboBox;
class NumberBox;
class TabControl;
}  // namespace widgets

class F010_初期設定 : public QDialog {
 public:
  // Tabs of the tab control.
  enum Tab {
    kGaiyou = 0,
    kSyoshiki = 1,
    kKoujiHoukoku = 2,
    kDezura = 3,
    kKanryou = 4,
    kSekisan = 5,
    kHenkou1 = 6,
    kHenkou2 = 7
  };
  // Report index p of the report-item tabs: construction report,
  // attendance report, completion meeting (free-form report).
  static constexpr int kReports = 3;

  explicit F010_初期設定(QWidget* parent = nullptr);
  ~F010_初期設定() override;

  // Shows the screen modally; returns when it has closed.
  static void Display(QWidget* parent = nullptr);
  // Registers the screen with the main menu's router.
  static void Register();

  // ---- Load and save ----
  // The load steps; false after a failed read (its message was shown).
  bool Load();
  bool Loaded() const { return loaded_; }
  // Writes everything the screen holds; false after a failure message.
  bool Save();
  // What every way of closing does: save, and close when it succeeded or the
  // user chose to close without saving. True when the screen closed.
  bool TryClose();

  // ---- Overview and format ----
  // Building mode changed (also run by the load); false after a failed read.
  bool OptionChanged();
  void TouChanged(int row);
  bool SyoshikiFill(int 工種CD);
  void SyoshikiChanged(int row);
  void TabChanged(int tab);

  // ---- Report items (p = 0, 1, 2) ----
  void Sansyo(int p);
  // Reads the items of the tab's workbook; silent: no messages.
  void SetKoumoku(int p, bool silent);
  void KoumokuSelected(int p);
  void AddOne(int p);
  void DelOne(int p);
  void AddAll(int p);
  void DelAll(int p);
  void ClearKanren(int p);
  // "C8" for item 0 of the attendance report: the letter and base + index.
  static std::string CellCode(int p, int index);
  // The item index a cell code stands for (the whole number after the
  // letter, minus the report's base); -1 for an empty or unreadable code.
  static int ItemIndex(int p, const std::string& code);

  // ---- Quantities ----
  void SekisanSelected(bool tradeChanged);
  void SekisanLoad();
  // Saves the shown quantities (nothing in row state 0); false after a
  // failure message.
  bool SekisanSave();
  // Floor name -> floor position 1 … 40; 0 for any other text.
  static int cnvIdx(const std::string& floor);
  int RowState() const { return rowState_; }
  bool Pending() const { return pending_; }

  // ---- Controls by role (object names as in the .ui) ----
  widgets::TabControl* tabSettei() const;
  Grid* spTou() const;
  Grid* spSyoshiki() const;
  Grid* spKai() const;
  QLineEdit* txtFile(int p) const { return rep_[p].file; }
  QComboBox* cmbKoumoku(int p) const { return rep_[p].items; }
  QListWidget* lstSyokushu(int p) const { return rep_[p].free; }
  QListWidget* lstSyuukei(int p) const { return rep_[p].assigned; }
  QLabel* lblSyuukei(int p) const { return rep_[p].label; }
  QLabel* lblMessage() const;

 protected:
  // Escape and the window's close box end here too.
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A line of the work-log format (the screen's hidden format table).
  struct Line {
    int 工種CD = 0;
    int 行番 = 0;
    int 職種CD = 0;
    std::string 職種名;
  };
  // A trade of 職種 with its three report cells.
  struct Trade {
    int 工種CD = 0;
    int 職種CD = 0;
    std::string 職種名;
    std::array<std::string, kReports> cell;
    bool changed = false;
  };
  struct Building {
    std::string name;
    bool changed = false;
  };
  // The controls of one report-item tab.
  struct ReportTab {
    QLineEdit* file = nullptr;
    QLineEdit* sheet = nullptr;
    QComboBox* items = nullptr;
    QListWidget* free = nullptr;
    QListWidget* assigned = nullptr;
    QLabel* label = nullptr;
    QPushButton* add = nullptr;
    QPushButton* addAll = nullptr;
  };

  void WireControls();
  void WireReportTab(int p);
  void WireQuantities();
  void SetUpGrids();
  // Load steps 2 to 7 (also the reload after clearing assignments).
  bool LoadData();
  void ClearData();
  bool SaveSyoshiki();
  bool SaveSyokushu();
  bool SaveTou();
  std::string StartDate() const;
  // False (and the stored value shown again) when the box's typed text is
  // refused; the status line then says what is allowed.
  bool CheckTyped(widgets::NumberBox* box);
  void Status(const QString& text);
  // Report items
  void RebuildFree(int p);
  void UpdateButtons(int p);
  int SelectedItem(int p) const;
  void Assign(int p, int trade);
  void Unassign(int p, int trade);
  // Quantities
  bool RefillKai(int basement, int aboveGround);
  void RebuildTouList();
  void SetFloorMode(int 工種CD);
  void ClearQuantityView();
  void MarkPending();

  std::unique_ptr<Ui::F010_初期設定> ui_;
  std::array<ReportTab, kReports> rep_;
  bool loaded_ = false;
  bool filling_ = false;
  bool closing_ = false;
  AppSql::SyokiSettei settei_;
  std::string startLoaded_;
  std::array<QString, 3> startShown_;
  std::vector<Line> lines_;    // as loaded, in format order
  std::vector<Line> format_;   // the hidden format table that the save writes
  std::vector<Trade> trades_;  // master order
  std::vector<int> groups_;
  int group_ = 0;
  std::vector<int> groupTrades_;  // trade codes of the format grid's drop-down
  std::vector<Building> tou_;     // index 0 unused
  int touLoaded_ = 0;
  int touHighest_ = 0;
  bool touChanged_ = false;
  // Quantities state
  int selTou_ = 0;
  int selKou_ = 0;
  int selSyoku_ = 0;
  int rowState_ = 0;
  bool pending_ = false;
  AppSql::FloorQuantities stored_{};
};

}  // namespace korva
