// D010_期間指定: asks for the period (start and end day) and, when the site
// keeps its records per building, the building of a period report. The
// last confirmed period is kept in 管理情報 and prefills the dialog.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "common/tou.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korva {

namespace widgets {
class NumberBox;
}

// A confirmed period: days "yyyy/mm/dd" and the building (0 = the whole site).
struct Period {
  std::string from;
  std::string to;
  Tou tou;
};

class D010_期間指定 : public QDialog {
 public:
  // The report the period is asked for; it sets the caption.
  enum Mode : int { 期間集計 = 0, 出面報告書 = 1, 常傭月報 = 2, 工事報告書 = 3, 任意帳票 = 4 };

  explicit D010_期間指定(int nType, QWidget* parent = nullptr);
  ~D010_期間指定() override;

  // Shows the dialog modally. True on OK with the period stored in
  // 管理情報 and handed back in `out`; false (and `out` unchanged) on cancel
  // or when the dialog cannot read what it shows.
  static bool Ask(QWidget* parent, int nType, Period* out);
  static bool Display(int nType, std::string& sStartDate, std::string& sEndDate, Tou& tou,
                      QWidget* parent = nullptr);

  // Reads the stored period, the settings and the buildings; false after the
  // message when one of them cannot be read.
  bool Form_Load();
  // Forms the two days from the boxes; refuses (with a message, the focus on
  // the box) a day that is not a calendar day and a start after the end.
  bool DataCheck();
  const Period& Result() const { return result_; }

  widgets::NumberBox* Year(int i) const { return imYear_[i]; }
  widgets::NumberBox* Month(int i) const { return imMonth_[i]; }
  widgets::NumberBox* Day(int i) const { return imDay_[i]; }
  QComboBox* TouList() const { return cmbTou_; }
  QPushButton* OkButton() const { return cmdOK_; }
  QPushButton* CancelButton() const { return cmdCancel_; }

 private:
  void SetDay(int i, const std::string& day);
  void Confirm();

  std::array<widgets::NumberBox*, 2> imYear_{};
  std::array<widgets::NumberBox*, 2> imMonth_{};
  std::array<widgets::NumberBox*, 2> imDay_{};
  QLabel* lblTou_ = nullptr;
  QComboBox* cmbTou_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  bool perBuilding_ = false;
  Period result_;
};

}  // namespace korva
