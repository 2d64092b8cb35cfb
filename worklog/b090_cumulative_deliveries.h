// B090_搬出入累計: a trade's vehicle counts of material deliveries summed up
// to and including the shown day.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QMenu;
class QPushButton;

namespace Ui {
class B090_搬出入累計;
}

namespace korva {

class Grid;

class B090_搬出入累計 : public QDialog {
 public:
  B090_搬出入累計(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                  const std::string& day);
  ~B090_搬出入累計() override;

  // Shows the dialog modally; always 0 (nothing to confirm).
  static int Display(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                     const std::string& day);

  // Fills the grid; false after an error box when the log cannot be read.
  bool Load();

  Grid* spSyaryou() const;
  QMenu* CopyMenu() const { return copyMenu_; }
  QPushButton* cmdClose() const;

 private:
  std::unique_ptr<Ui::B090_搬出入累計> ui_;
  QMenu* copyMenu_ = nullptr;
  int 棟区分_;
  int 職種CD_;
  std::string day_;
};

}  // namespace korva
