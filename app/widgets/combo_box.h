// An editable combo box that tells an item chosen from its list from typed
// text: ListIndex() is the chosen item, -1 once the user has typed. Picked()
// follows a choice from the list; Changed() follows every change of the text:
// by the user once the edit ends (input method composition included) or an
// item is picked, and by the program (SetText, SetListIndex).
#pragma once

#include <QComboBox>

namespace korva::widgets {

class ComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit ComboBox(QWidget* parent = nullptr);

  // The chosen item, or -1 when the text was typed or nothing is chosen.
  int ListIndex() const { return chosen_; }
  // Chooses an item (no Picked signal); -1 empties the text.
  void SetListIndex(int item);
  // True when the box has text that was not chosen from the list.
  bool IsTyped() const { return chosen_ < 0 && !currentText().trimmed().isEmpty(); }
  // Sets the text; it counts as chosen when it equals an item.
  void SetText(const QString& text);
  QString Text() const { return currentText(); }

 signals:
  void Picked(int item);
  void Changed();

 private:
  void ReportIfChanged();

  int chosen_ = -1;
  QString reported_;
  QString beforeFill_;
};

}  // namespace korva::widgets
