// B050_日報入力: the day's work of one trade — the contractor and up to four
// entries (man-days, day labour, floor, part, work content, shown in the
// log). Saving writes the trade's 作業日誌 row of the day, learns typed
// contractors, parts and contents into their masters, keeps the trade's
// 連続入力 row and, when opened from the instruction screen, its 作業指示書 row.
//
// Driven without exec() in tests: construct, Load(), fill the controls
// through the accessors, Confirm() (what OK does), then Result().
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "data/app_sql.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace Ui {
class B050_日報入力;
}

namespace korva::widgets {
class ComboBox;
class NumberBox;
}  // namespace korva::widgets

namespace korva {

class B050_日報入力 : public QDialog {
 public:
  // mode 0: opened from the work log; mode 1: from the instruction screen.
  B050_日報入力(QWidget* parent, int mode, int 棟区分, const std::string& day, int 工種CD,
                int 職種CD, const std::string& 職種名, const std::string& person);
  ~B050_日報入力() override;

  // Shows the dialog modally: -1 when the entries were saved, else 0.
  // `changed` tells whether anything but the floors was changed or clicked.
  static int Display(QWidget* parent, int mode, int 棟区分, const std::string& day, int 工種CD,
                     int 職種CD, const std::string& 職種名, const std::string& person,
                     bool& changed);

  // Loading: false when a master could not be read (the dialog must close).
  bool Load();
  // Fills the lists and the controls: -1, or 0 after an error box.
  int DataDisp();
  // Saves: -1, or 0 after an error box.
  int DataUpdate();
  // Writes the hint of the control into the hint label.
  void DispMessage(QWidget* control);
  // What OK does: sets the daily-report-entered flag, saves, and closes with
  // -1 when the save succeeded.
  void Confirm();

  int Result() const { return result_; }
  bool Changed() const { return changed_; }
  bool Compact() const { return compact_; }

  widgets::ComboBox* cmbGyousya() const;
  widgets::NumberBox* imNinku(int i) const { return ninku_[i]; }
  QCheckBox* chkJyou(int i) const { return jyou_[i]; }
  widgets::ComboBox* cmbKai(int i) const { return kai_[i]; }
  widgets::ComboBox* cmbBui(int i) const { return bui_[i]; }
  widgets::ComboBox* cmbSagyou(int i) const { return sagyou_[i]; }
  QCheckBox* chkNisshi(int i) const { return nisshi_[i]; }
  QLabel* lblMessage() const;
  QPushButton* cmdOK() const;
  QPushButton* cmdCancel() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WireControls();
  void MarkChanged();
  void SetCompactLayout();
  [[nodiscard]] bool FillLists();
  [[nodiscard]] bool FindValues(engine::Recordset& values, bool& found);
  void ShowValues(const engine::Recordset& rs);
  void ShowNoValues();
  [[nodiscard]] bool LearnMasters();
  AppSql::NisshiRow CollectRow() const;
  // How a save of the day's row ended: written, the other PC's values taken
  // (nothing written), or failed after an error box.
  enum class LogSave { Saved, Taken, Failed };
  [[nodiscard]] LogSave SaveLog(AppSql::NisshiRow row);
  [[nodiscard]] bool UpdateSiji(const AppSql::NisshiRow& row);
  [[nodiscard]] bool SaveRenzoku(const AppSql::NisshiRow& row);
  bool KeepsEntries() const;

  std::unique_ptr<Ui::B050_日報入力> ui_;
  std::array<widgets::NumberBox*, 4> ninku_{};
  std::array<QCheckBox*, 4> jyou_{};
  std::array<widgets::ComboBox*, 4> kai_{};
  std::array<widgets::ComboBox*, 4> bui_{};
  std::array<widgets::ComboBox*, 4> sagyou_{};
  std::array<QCheckBox*, 4> nisshi_{};

  int mode_;
  int 棟区分_;
  std::string day_;
  int 工種CD_;
  int 職種CD_;
  std::string 職種名_;
  std::string person_;
  std::string 天候_;
  int 最高気温_ = 0;
  int 最低気温_ = 0;
  bool compact_ = false;
  bool exists_ = false;
  // The day's row as read when the dialog loaded (or last saved) and its
  // 版: 0 when there was none. A save is guarded by it.
  AppSql::NisshiRow seenRow_;
  int version_ = 0;
  bool haveValues_ = false;
  bool loaded_ = false;
  bool changed_ = false;
  int result_ = 0;
};

}  // namespace korva
