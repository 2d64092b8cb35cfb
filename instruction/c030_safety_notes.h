// C030_安全留意点: the safety-notes picker of the instruction sheet. Lists
// the notes of the master (newest first) as "ID note", the ID padded to two
// places; the picked entry goes to the button cell that opened the picker,
// which writes its code and note into the row and saves the block.
//
// Driven without exec() in tests: construct, Load(), pick in List1, then
// cmdOK / Command2 or a double-click.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QListWidget;
class QPushButton;

namespace korva {

class C030_安全留意点 : public QDialog {
 public:
  // What a pick does with the entry (written into the instruction grid).
  using Pick = std::function<void(const std::string& entry)>;

  C030_安全留意点(QWidget* parent, const std::string& text, Pick pick);
  ~C030_安全留意点() override;

  // Shows the picker modally, its left edge at `left` (global x; none when
  // negative).
  static void Display(QWidget* parent, const std::string& text, int left, Pick pick);

  // The entry of a note: the ID padded to two places, a blank, the note.
  static std::string Entry(long id, const std::string& note);

  // Fills the list and selects the entries that match the given text; false
  // after the error box when the notes cannot be read.
  bool Load();
  // "OK" and the double-click: hands the current entry on and closes. No
  // entry chosen: nothing happens.
  void Confirm();

  QListWidget* List1() const { return list_; }
  QPushButton* Command1() const { return ok_; }
  QPushButton* Command2() const { return cancel_; }

 private:
  std::string text_;
  Pick pick_;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace korva
