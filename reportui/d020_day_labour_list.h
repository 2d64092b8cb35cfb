// D020_常傭月報: lists the day-labour workbooks a run has just made and opens
// the one picked. Shown without blocking the caller.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace korva {

class D020_常傭月報 : public QDialog {
 public:
  D020_常傭月報(std::string FilePath, const std::vector<std::string>& xlbookname,
                QWidget* parent = nullptr);
  ~D020_常傭月報() override;

  // Shows the list modeless; it deletes itself when closed.
  static D020_常傭月報* Display(const std::string& FilePath,
                                const std::vector<std::string>& xlbookname,
                                QWidget* parent = nullptr);

  // "開く": the selected workbook, or the folder when none is selected.
  void Command1_Click();

  QListWidget* List() const { return List1_; }
  QPushButton* OpenButton() const { return Command1_; }
  QPushButton* CloseButton() const { return Command2_; }

 private:
  std::string folder_;
  QListWidget* List1_ = nullptr;
  QPushButton* Command1_ = nullptr;
  QPushButton* Command2_ = nullptr;
};

}  // namespace korva
