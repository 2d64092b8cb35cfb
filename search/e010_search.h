// E010_検索: for one trade, on which days, with which contractor and with how
// many man-days chosen kinds of work were done, and their total. The work
// contents offered are those ever entered for the trade; floor, supplement
// and building narrow the search.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace Ui {
class E010_検索;
}

namespace korva {

class Grid;

class E010_検索 : public QDialog {
 public:
  explicit E010_検索(QWidget* parent = nullptr);
  ~E010_検索() override;

  // Shows the screen modally; always 0.
  static int Display(QWidget* parent = nullptr);
  // Registers the screen with the main menu's router.
  static void Register();

  // The opening steps: false after the message when the screen must close.
  bool Load();
  // Refills the trade list with the trades of the work type; false after
  // the message when they cannot be read.
  bool SetSyokushu(int 工種CD);
  // "入力済みﾃﾞｰﾀよりｾｯﾄ": the work contents entered for the chosen trade;
  // false after the message when the log cannot be read (the screen closes).
  bool SetNaiyou();
  // "検索実行": fills the result grid and the total.
  void Search();

  // Codes of the chosen entries; 0 when nothing is chosen.
  int SelectedKousyu() const;
  int SelectedSyokushu() const;
  // The building the search keeps: "-1" every building, else its number.
  std::string SelectedTou() const;

  QComboBox* cmbKou() const;
  QComboBox* cmbSyo() const;
  QListWidget* List4() const;
  QListWidget* List5() const;
  QComboBox* cmdTou() const;
  QLabel* lblTou() const;
  QListWidget* lstWork() const;
  Grid* spSyoku() const;
  QLineEdit* txtTotal() const;
  QPushButton* cmdSet() const;
  QPushButton* cmdOK() const;
  QPushButton* cmdCancel() const;
  QMenu* CopyMenu() const { return mn_; }

  // The content list shows each entry's floor and supplement beside its
  // content, each in a column of its own: the entry's item holds them in
  // these roles (its text stays the content).
  static constexpr int kFloorRole = Qt::UserRole + 1;
  static constexpr int kPartRole = Qt::UserRole + 2;
  // Left edges, in the list's pixels, of the floor and supplement columns.
  int FloorLeft() const;
  int PartLeft() const;

  // Floor, supplement and content (trimmed) of the content list's entries.
  const std::vector<std::string>& List1() const { return list1_; }
  const std::vector<std::string>& List2() const { return list2_; }
  const std::vector<std::string>& List3() const { return list3_; }

 private:
  [[nodiscard]] bool FillKousyu();
  [[nodiscard]] bool FillKai();
  [[nodiscard]] bool FillHosoku();
  // The settings row and, for a site kept per building, the building list.
  [[nodiscard]] bool FillTou();
  void ClearChoices();

  std::unique_ptr<Ui::E010_検索> ui_;
  QMenu* mn_ = nullptr;
  class EntryColumns;
  EntryColumns* columns_ = nullptr;
  // Element k + 1 holds the code of list entry k; element 0 holds 0.
  std::vector<int> kouCodes_{0};
  std::vector<int> syoCodes_{0};
  // 棟区分 of the building list's entries from entry 1 on.
  std::vector<int> touCodes_;
  std::vector<std::string> list1_, list2_, list3_;
  bool filling_ = false;
  bool perBuilding_ = false;
};

}  // namespace korva
