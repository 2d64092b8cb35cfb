// C020_表紙入力: the cover page of a building's work instruction sheet: the
// site's policies and targets, this week's safety duty, the wire colour, the
// day's deliveries and the day's events with the instructions for the
// morning meeting. One cover per building, without a date: the screen shows
// the cover last saved and saves over it when it closes or prints, and only
// when something was changed.
//
// Driven without exec() in tests: construct, Load(), edit the controls and
// grids, then Save(), Print() or close().
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "common/tou.h"
#include "data/app_sql.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace korva {

class Grid;
namespace widgets {
class ComboBox;
class ToolBar;
}  // namespace widgets

class C020_表紙入力 : public QDialog {
 public:
  // Columns of the deliveries grid spHan(0).
  static constexpr int kHanCols = 11;
  static constexpr int kHanRows = 9;
  static constexpr int kColGyousya = 1;
  static constexpr int kColDaisu = 9;
  static constexpr int kColYouju = 10;
  static constexpr int kColTantou = 11;
  // Columns of the events grid spHan(1).
  static constexpr int kGyoujiCols = 9;
  static constexpr int kGyoujiRows = 6;
  static constexpr int kColGyouji = 1;
  static constexpr int kColSiji = 9;
  // Byte width of a stored instruction (Shift-JIS).
  static constexpr int kSijiBytes = 80;

  C020_表紙入力(QWidget* parent, const Tou& tou, const std::string& 工事名称,
                const std::string& day);
  ~C020_表紙入力() override;

  // Reads the settings and management rows and shows the screen modally.
  static int Display(QWidget* parent, const Tou& tou);

  // Lists, then the building's cover. False after the error box when the
  // cover cannot be read (the screen must close).
  [[nodiscard]] bool Load();
  // Saves the cover when it was changed; false after the error box when it
  // could not be stored (nothing changed counts as saved).
  bool Save();
  // "印刷": saves, then prints the instruction workbook opened on its
  // cover. Nothing is printed when the save failed.
  void Print();
  // "平面図": the site plan picture of the building.
  void ShowSitePlan();

  // The print call; tests put their own in place of the report run.
  void SetPrinter(std::function<void(const Tou&)> printer) { printer_ = std::move(printer); }

  // The close box (through the close event): saves first; a failed save
  // asks whether to close without saving.
  void reject() override;
  // Escape: with changes not yet saved, asks whether to save (as closing
  // does), discard them or stay; without, closes. True when it closed.
  bool EscapeClose();

  bool Loaded() const { return loaded_; }
  bool Changed() const { return changed_; }

  // ---- Controls ----
  QLineEdit* txtSaftyBase() const { return saftyBase_; }
  QLineEdit* txtQualityBase(int i) const { return quality_[i]; }
  QLineEdit* txtEnviroment(int i) const { return enviroment_[i]; }
  QLineEdit* txtMonthSafty() const { return monthSafty_; }
  widgets::ComboBox* cmbDutySafty() const { return dutySafty_; }
  widgets::ComboBox* cmbCharge() const { return charge_; }
  QComboBox* cmbWire() const { return wire_; }
  Grid* spHan(int i) const { return sp_[i]; }
  QLabel* picSpLabel(int i) const { return spLabel_[i]; }
  widgets::ToolBar* Toolbar1() const { return tb_; }
  QLabel* lblKoujiName() const { return koujiName_; }
  QLabel* lblDate() const { return date_; }
  QMenu* mnedit() const { return editMenu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildGrids();
  void BuildMenus();
  void Connect();
  void OnToolbar(int button);
  void SetChanged();
  // Person lists (of the duty company, of a delivery row's contractor).
  void SetChargeList();
  void SetHanTantouList(int row);
  void SetLists();
  [[nodiscard]] bool ReadCover();
  // Shows a cover row in the boxes and grids.
  void ShowCover(const AppSql::HyoushiRow& cover);
  void ShowWire(const QString& wire);
  // Lays the two header labels over their columns.
  void PlaceLabels();
  void FitGridHeights();
  // The save before closing; false keeps the screen open.
  bool SaveBeforeClose();
  // A save went through: Escape has nothing to ask about until the next change.
  bool MarkSaved() {
    unsaved_ = false;
    return true;
  }

  Tou tou_;
  std::string 工事名称_;
  std::string day_;
  bool loaded_ = false;
  bool changed_ = false;
  bool unsaved_ = false;  // changed since the last save
  bool closing_ = false;
  // The cover row as read (or last saved) and its 版, 0 when there was none:
  // a save is guarded by it.
  AppSql::HyoushiRow seenCover_;
  int version_ = 0;
  int lastGrid_ = 0;
  std::function<void(const Tou&)> printer_;

  widgets::ToolBar* tb_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* koujiName_ = nullptr;
  QLineEdit* saftyBase_ = nullptr;
  std::array<QLineEdit*, 2> quality_{};
  std::array<QLineEdit*, 2> enviroment_{};
  QLineEdit* monthSafty_ = nullptr;
  widgets::ComboBox* dutySafty_ = nullptr;
  widgets::ComboBox* charge_ = nullptr;
  QComboBox* wire_ = nullptr;
  std::array<Grid*, 2> sp_{};
  std::array<QLabel*, 2> spLabel_{};
  QMenu* editMenu_ = nullptr;
};

}  // namespace korva
