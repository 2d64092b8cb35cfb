/*
 * Lists the safety notes master as fixed-pitch "ID note" entries and preselects the entry that
 * matches the text handed in. On OK or a double-click, it accepts the dialog and then passes the
 * picked entry to the Pick callback. Display builds the dialog, loads it, places it beside the
 * caller and runs it modally.
 */
#include "instruction/c030_safety_notes.h"

#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/screen_texts.h"
#include "app/widgets/dialog_habits.h"
#include "common/messages.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"

namespace korva {

// The incoming text is trimmed once here, so Load compares it with notes and entries that are
// trimmed the same way.
C030_安全留意点::C030_安全留意点(QWidget* parent, const std::string& text, Pick pick)
    : QDialog(parent), text_(TrimUnicodeSpaces(text)), pick_(std::move(pick)) {
  setObjectName("C030_安全留意点");
  setWindowTitle("安全留意点");
  auto* main = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("List1");
  list_->setMinimumSize(420, 300);
  // Fixed-pitch, so that the padded IDs line up.
  QFont fixed = list_->font();
  // The families are tried in order. The style hint lets the font system fall back to any
  // monospace face when none of them is installed.
  fixed.setFamilies({"Noto Sans Mono CJK JP", "MS Gothic", "monospace"});
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFixedPitch(true);
  list_->setFont(fixed);
  main->addWidget(list_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("Command1");
  cancel_ = new QPushButton("ｷｬﾝｾﾙ", this);
  cancel_->setObjectName("Command2");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  main->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Confirm(); });
  widgets::SetDialogHabits(*this, ok_, cancel_);
}

C030_安全留意点::~C030_安全留意点() = default;

std::string C030_安全留意点::Entry(long id, const std::string& note) {
  std::string code = std::to_string(id);
  // The note is trimmed so that a built entry can equal the trimmed text given to the constructor.
  return PadString(code, 2, true) + " " + TrimUnicodeSpaces(note);
}

bool C030_安全留意点::Load() {
  engine::Recordset rs;
  if (!AppSql::SelAnzen(rs, 0)) {
    screen::ShowError(msg::TableReadFailed("安全留意点"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::string note = TrimUnicodeSpaces(rs.Text("安全留意点"));
    const std::string entry = Entry(static_cast<long>(rs.Long("ID")), note);
    auto* item = new QListWidgetItem(QString::fromStdString(entry), list_);
    // The button cell hands over the entry last picked there (or a note).
    if (!text_.empty() && (note == text_ || TrimUnicodeSpaces(entry) == text_)) {
      // Only the first matching row becomes current; later matches are listed but not selected. An
      // empty text selects nothing.
      if (list_->currentItem() == nullptr) list_->setCurrentItem(item);
    }
  }
  // Scrolls the preselected entry into view. With no match, the list stays at its top.
  if (list_->currentItem() != nullptr) list_->scrollToItem(list_->currentItem());
  return true;
}

void C030_安全留意点::Confirm() {
  const QListWidgetItem* item = list_->currentItem();
  // A current item that is no longer selected counts as no choice, and the dialog stays open.
  if (item == nullptr || !item->isSelected()) return;
  const std::string entry = item->text().toStdString();
  accept();
  // The callback runs after accept(), so the picker has already closed. It receives the full entry
  // text, ID included.
  if (pick_) pick_(entry);
}

void C030_安全留意点::Display(QWidget* parent, const std::string& text, int left, Pick pick) {
  C030_安全留意点 dialog(parent, text, std::move(pick));
  // The dialog is placed only when the list loaded and a left edge was given; otherwise Qt's
  // default position is kept.
  if (dialog.Load() && left >= 0) {
    // adjustSize gives the dialog its final height before it is centred against the parent.
    dialog.adjustSize();
    int top = 0;
    if (parent != nullptr)
      top = parent->mapToGlobal(QPoint(0, 0)).y() + (parent->height() - dialog.height()) / 2;
    // Centres vertically on the parent and clamps at the top. A parent at y 100 that is 600 high,
    // with a 400-high picker, gives top 200. A 300-high parent at y 0 with a 500-high picker gives
    // -100, clamped to 0.
    dialog.move(left, std::max(0, top));
  }
  dialog.exec();
}

}  // namespace korva
