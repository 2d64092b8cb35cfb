/*
 * Lists the non-empty workbook names it is given and opens the current one under folder_ through
 * Svc().ShellOpen, by the 開く button or by a double-click. Display creates the dialog on the heap,
 * modeless and with WA_DeleteOnClose, so 閉じる's close() also frees it.
 */
#include "reportui/d020_day_labour_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/widgets/dialog_habits.h"
#include "common/app_common.h"
#include "common/services.h"
#include "data/engine/errinfo.h"

namespace korva {

D020_常傭月報::D020_常傭月報(std::string FilePath, const std::vector<std::string>& xlbookname,
                             QWidget* parent)
    : QDialog(parent), folder_(std::move(FilePath)) {
  setObjectName(QStringLiteral("D020_常傭月報"));
  setWindowTitle(QStringLiteral("常傭月報"));
  auto* label = new QLabel(QStringLiteral("新しく作成した常傭月報のファイル"), this);
  List1_ = new QListWidget(this);
  List1_->setObjectName(QStringLiteral("List1"));
  List1_->setMinimumSize(360, 220);
  // Empty names are skipped, so List1_'s rows need not line up with xlbookname's indexes;
  // Command1_Click builds the path from the item's text, not from its row.
  for (const std::string& name : xlbookname) {
    if (name.empty()) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(name), List1_);
    item->setToolTip(item->text());
  }
  // Preselects the first file so that 開く opens a workbook without a click on the list.
  if (List1_->count() > 0) List1_->setCurrentRow(0);

  Command1_ = new QPushButton(QStringLiteral("開く"), this);
  Command1_->setObjectName(QStringLiteral("Command1"));
  Command2_ = new QPushButton(QStringLiteral("閉じる"), this);
  Command2_->setObjectName(QStringLiteral("Command2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1_);
  buttons->addWidget(Command2_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(List1_, 1);
  layout->addLayout(buttons);

  QObject::connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  QObject::connect(Command2_, &QPushButton::clicked, this, &QDialog::close);
  QObject::connect(List1_, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
  widgets::SetDialogHabits(*this, Command1_, Command2_, {List1_});
}

D020_常傭月報::~D020_常傭月報() = default;

void D020_常傭月報::Command1_Click() {
  std::filesystem::path path(folder_);
  // With no selected item, the path stays folder_ itself, and that is what ShellOpen gets.
  if (QListWidgetItem* item = List1_->currentItem(); item && item->isSelected())
    path /= item->text().toStdString();
  if (!Svc().ShellOpen(path.string())) {
    // The failure is recorded with SetErr under code 1004 before DispError reports it.
    SetErr(1004, "'" + path.string() + "' を開けません.", "D020_常傭月報");
    DispError("常傭月報を開こうとしましたが失敗しました");
  }
}

D020_常傭月報* D020_常傭月報::Display(const std::string& FilePath,
                                      const std::vector<std::string>& xlbookname, QWidget* parent) {
  auto* dialog = new D020_常傭月報(FilePath, xlbookname, parent);
  // The dialog frees itself on close, so the returned pointer must not be used after that.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  dialog->show();
  return dialog;
}

}  // namespace korva
