// F010_初期設定: the site's settings screen. The project overview (name,
// floors, buildings), the work-log format, the trades assigned to the rows of
// the report workbooks and the estimated quantities per trade, building and
// floor. Changes stay in the screen; one save writes them when the screen
// closes by "閉じる" or the window's close box: the data file's part (the
// settings row, the buildings, the quantities) in one transaction, then the
// master file's part (the work-log format, the trades' report cells) in
// another. Escape asks first whether to save, discard or stay when something
// was changed. Quantities are also written when their selection changes,
// and "関連付けのｸﾘｱ" writes at once.
//
// The frame, load, save, overview and format grid live in
// f010_initial_settings.cpp, the report-item tabs in f010_report_items.cpp and
// the quantities tab in f010_quantities.cpp.
//
// Driven without exec() in tests: construct, Load(), work the controls (found
// by their object names), then TryClose() (what "閉じる" and the close box
// do) or EscapeClose() (what Escape does).
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/app_sql.h"

class QComboBox;
class QKeyEvent;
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
  // The size the screen opens with: on a 1366×768 laptop it fits with its
  // window frame above the task bar, every tab's rows, headers and buttons
  // in view.
  static constexpr int kOpenWidth = 820;
  static constexpr int kOpenHeight = 600;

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
  // Each file's part is written whole or not at all; DataKept() tells
  // whether the data file's part was written before the master's failed.
  bool Save();
  bool DataKept() const { return dataKept_; }
  // What "閉じる" and the close box do: save, and close when it succeeded or
  // the user chose to close without saving. True when the screen closed.
  bool TryClose();
  // What Escape does: with changes, ask whether to save (as closing does),
  // discard them or stay; without, close. True when the screen closed.
  bool EscapeClose();
  // Something differs from what was loaded or last saved.
  bool Changed() const;

  // ---- Overview and format ----
  // Building mode changed (also run by the load); false after a failed read.
  bool OptionChanged();
  void TouChanged(int row);
  bool SyoshikiFill(int 工種CD);
  // The work type chosen above the format grid (its position in 工種 order).
  void KousyuSelected(int index);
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
  QComboBox* cmbKousyu() const;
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
  void keyPressEvent(QKeyEvent* event) override;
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
    std::array<std::string, kReports> saved;  // as loaded or last saved
    bool changed = false;
    int version = 0;  // 版 as loaded or last saved
  };
  struct Building {
    std::string name;
    std::string saved;  // as loaded or last saved ("" for a new row)
    bool changed = false;
    bool stored = false;  // the row of 棟名 exists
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
  // The settings row as the screen shows it.
  AppSql::SyokiSettei FromScreen() const;
  // The data file's part and the master file's part of the save.
  bool SaveData();
  bool SaveMaster();
  bool SaveSyoshiki();
  bool SaveSyokushu();
  bool SaveTou();
  // The save on a server site: one short transaction over the whole site,
  // checked first against what another PC changed since the screen loaded.
  bool SaveOnServer();
  // Asks about what another PC changed meanwhile; false: keep the screen
  // open. `theirs` is set when the other PC's values are to stay.
  bool AskOverwrite(const std::vector<std::string>& changed, bool& theirs);
  // The row versions as stored now (after a save).
  void NoteVersions();
  // Ends an edit still open in a grid, so that its change counts.
  void FinishEdits();
  std::string StartDate() const;
  // False (and the stored value shown again) when the box's typed text is
  // refused; the status line then says what is allowed.
  bool CheckTyped(widgets::NumberBox* box);
  // The status line; `about` names the field the text explains, so that the
  // text goes once that field takes a correct value (Corrected).
  void Status(const QString& text, const QObject* about = nullptr);
  void Corrected(const QObject* about);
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
  bool dataKept_ = false;
  bool saveCancelled_ = false;  // the clerk chose to stay in the screen
  int setteiVersion_ = 0;       // 版 of the settings row as loaded or saved
  const QObject* statusAbout_ = nullptr;
  AppSql::SyokiSettei settei_;
  AppSql::SyokiSettei shownSettei_;  // as shown after loading or last saved
  std::string startLoaded_;
  std::array<QString, 3> startShown_;
  std::vector<Line> lines_;   // as loaded, in format order
  std::vector<Line> format_;  // the hidden format table that the save writes
  std::vector<Line> savedFormat_;
  std::vector<Trade> trades_;  // master order
  std::vector<int> groups_;
  int group_ = 0;
  std::vector<int> groupTrades_;  // trade codes of the format grid's drop-down
  std::vector<Building> tou_;     // by building number; index 0 unused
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
