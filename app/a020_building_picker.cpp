/*
 * Lets the clerk pick a building from the building table. Display builds the picker on the stack
 * and calls Load, which fills the list with one item per named row and keeps that row's 棟区分 as
 * item data. It then runs the picker modally. OK and a double click both go through Confirm, which
 * copies the current item into the result before accepting.
 */
#include "app/a020_building_picker.h"

#include "app/widgets/dialog_habits.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "ui_a020_building_picker.h"

namespace korva {

A020_棟選択::A020_棟選択(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::A020_棟選択>()) {
  ui_->setupUi(this);
  QObject::connect(ui_->cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
  QObject::connect(ui_->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  QObject::connect(ui_->lstTou, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });
  widgets::SetDialogHabits(*this, ui_->cmdOK, ui_->cmdCancel, {ui_->lstTou});
}

A020_棟選択::~A020_棟選択() = default;

QListWidget* A020_棟選択::List() const {
  return ui_->lstTou;
}
QPushButton* A020_棟選択::OkButton() const {
  return ui_->cmdOK;
}
QPushButton* A020_棟選択::CancelButton() const {
  return ui_->cmdCancel;
}

bool A020_棟選択::Load() {
  engine::Recordset rs;
  if (!AppSql::SelTou(rs)) {
    ShowMsg(msg::TableReadFailed("棟名"), MsgIcon::Error);
    return false;
  }
  ui_->lstTou->clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    // A building without a name is nothing the clerk could choose.
    const QString name = QString::fromStdString(rs.Text("棟名")).trimmed();
    if (name.isEmpty()) continue;
    auto* item = new QListWidgetItem(name, ui_->lstTou);
    item->setData(Qt::UserRole, static_cast<int>(rs.Long("棟区分")));
  }
  // With no named buildings the list stays empty and OK is disabled, so only Cancel can close the
  // dialog.
  if (ui_->lstTou->count() > 0) ui_->lstTou->setCurrentRow(0);
  ui_->cmdOK->setEnabled(ui_->lstTou->count() > 0);
  return true;
}

void A020_棟選択::Confirm() {
  QListWidgetItem* item = ui_->lstTou->currentItem();
  // With no current item, Confirm does nothing and the dialog stays open.
  if (item == nullptr) return;
  // The row's own number, so a gap in the numbering cannot shift the choice.
  result_.棟区分 = item->data(Qt::UserRole).toInt();
  result_.棟名 = item->text().toStdString();
  accept();
}

bool A020_棟選択::Display(Tou& result, QWidget* parent) {
  A020_棟選択 picker(parent);
  // A failed read has already shown its message, and the dialog is never shown then.
  if (!picker.Load()) return false;
  if (picker.exec() != QDialog::Accepted) return false;
  result = picker.Result();
  return true;
}

}  // namespace korva
