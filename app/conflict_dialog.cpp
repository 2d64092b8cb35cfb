/*
 * Builds, in code and without a form, the dialog that shows a save conflict. It has a wrapped
 * heading, a read-only three-column table of field, stored value and typed value, and two buttons.
 * Each button records its choice before accepting. The choice starts at the other PC's values, so
 * Enter on the default button and Escape both end there. Each widget gets an object name, so it
 * can be found by that name.
 */
#include "app/conflict_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Cells can be selected but not edited. The tooltip repeats text that may be too long for its
// column.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setToolTip(Q(text));
  return item;
}

}  // namespace

std::string ConflictHeading(const ConflictRequest& request) {
  // An empty PC name drops the parenthesis. An empty description adds no line.
  std::string text = request.otherPc.empty()
                         ? "この行は他のPCで変更されています."
                         : "この行は他のPC（" + request.otherPc + "）で変更されています.";
  if (!request.what.empty()) text += "\n" + request.what;
  return text + "\n保存する値を選んでください.";
}

ConflictDialog::ConflictDialog(const ConflictRequest& request, QWidget* parent) : QDialog(parent) {
  setObjectName("ConflictDialog");
  setWindowTitle(Q(kAppTitle));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(Q(ConflictHeading(request)), this);
  heading->setObjectName("lblConflict");
  heading->setWordWrap(true);
  layout->addWidget(heading);

  grid_ = new QTableWidget(static_cast<int>(request.items.size()), 3, this);
  grid_->setObjectName("grdConflict");
  grid_->setHorizontalHeaderLabels({"項目", "他のPCの値", "入力した値"});
  grid_->verticalHeader()->hide();
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  for (int r = 0; r < static_cast<int>(request.items.size()); ++r) {
    const ConflictItem& item = request.items[static_cast<size_t>(r)];
    grid_->setItem(r, 0, Cell(item.field));
    grid_->setItem(r, 1, Cell(item.current));
    grid_->setItem(r, 2, Cell(item.typed));
  }
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // As tall as its rows (up to twelve, then it scrolls).
  const int rows = std::min(static_cast<int>(request.items.size()), 12);
  const int height = grid_->horizontalHeader()->sizeHint().height() +
                     rows * grid_->verticalHeader()->defaultSectionSize() +
                     2 * grid_->frameWidth();
  grid_->setMinimumHeight(height);
  if (static_cast<int>(request.items.size()) <= 12) grid_->setMaximumHeight(height);
  layout->addWidget(grid_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  mine_ = new QPushButton("入力した値で保存", this);
  mine_->setObjectName("cmdMine");
  // An auto-default button becomes the default while it has focus. Turning this off keeps Enter
  // from ever meaning 'keep mine'.
  mine_->setAutoDefault(false);
  theirs_ = new QPushButton("他のPCの値を使う", this);
  theirs_->setObjectName("cmdTheirs");
  theirs_->setDefault(true);
  buttons->addWidget(mine_);
  buttons->addWidget(theirs_);
  layout->addLayout(buttons);

  connect(mine_, &QPushButton::clicked, this, [this] {
    choice_ = ConflictChoice::KeepMine;
    accept();
  });
  connect(theirs_, &QPushButton::clicked, this, [this] {
    choice_ = ConflictChoice::TakeTheirs;
    accept();
  });
  // Escape (reject) leaves choice_ at the other PC's values.
  resize(560, sizeHint().height());
}

}  // namespace korva
