// The rows of a large worksheet kept as the XML text they were read as.
//
// A site's own workbook may hold a sheet of a million rows of which a report
// writes a few dozen cells. Parsing the whole sheetData into a tree costs
// about fourteen times its text; instead the sheet is parsed without its
// rows, each row is found in the text (its position and number noted), and
// only the rows a report reads or writes are parsed into the tree. Saving
// writes the parsed rows from the tree and every other row as its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace korva::xlsx {

// Gives a row element and its cells the positions they stand at when the
// file leaves them out: the row is `number`; a cell without a reference
// follows the cell before it (the first is in column A).
void NumberRow(pugi::xml_node row, int number);
// The same for every row of a sheet: a row without a number follows the row
// before it (the first is row 1).
void NumberPositions(pugi::xml_node sheetData);

// Sheets whose rows take at least this many bytes of text are held this way;
// smaller ones are parsed whole. Tests lower it to run small sheets through
// the row text.
size_t RowTextFrom();
void SetRowTextFrom(size_t bytes);

class SheetRows {
 public:
  // Takes `text` (a worksheet part) when its rows can be held as text: the
  // part without its rows is parsed into `doc`. False, with `text` and `doc`
  // left alone, when the part is better parsed whole (small, not UTF-8, rows
  // out of order, anything the row finder does not know) or is damaged, in
  // which case parsing it whole reports the damage.
  bool Load(std::string& text, pugi::xml_document& doc, unsigned options);

  // A row numbered outside the sheet (the sheet reads as damaged).
  bool OutOfRange() const { return outOfRange_; }
  // Whether some row held as text has a shared formula.
  bool HoldsShared() const { return shared_; }
  // No row is left as text.
  bool Empty() const { return taken_ == slots_.size(); }

  // Parses the rows numbered first..last into sheetData, in row order among
  // the rows already there, numbered.
  void Parse(pugi::xml_node sheetData, int first, int last);
  // Parses every row left; the text goes back to `text` (the part as it was
  // read, unless rows were rewritten) and nothing is held any more.
  void ParseAll(pugi::xml_node sheetData, std::string& text);

  // The part as read (while no row was rewritten).
  const std::string& Text() const { return text_; }
  // Whether a row held as text may hold `needle`.
  bool MayHold(std::string_view needle) const;
  // Each row held as text whose text holds `needle` is parsed alone and given
  // to `fn`; the rows it changed (it returns true) keep their new text.
  // True when any row changed.
  bool Rewrite(std::string_view needle, const std::function<bool(pugi::xml_node)>& fn);

  // `docText` is the part's tree as text, its sheetData holding the parsed
  // rows between the processing instructions kBegin and kEnd. Appends the
  // part with the rows held as text put back among them in row order; false
  // when the marks are missing.
  bool Splice(std::string_view docText, std::string& out) const;
  static constexpr const char* kBegin = "korva-rows";
  static constexpr const char* kEnd = "korva-rows-end";

 private:
  enum Flags : uint32_t {
    kTaken = 1,       // parsed into the tree
    kUnnumbered = 2,  // the row or a cell has no position in the file
  };
  struct Slot {
    uint32_t off = 0;  // "<row" in text_
    uint32_t end = 0;  // after the row element; whitespace follows up to the next row
    int32_t row = 0;
    uint32_t flags = 0;
  };
  size_t SlotEnd(size_t i) const;  // where the text after slot i ends
  bool Check(std::string_view t, pugi::xml_document& scratch, size_t first, size_t last,
             int& previous);
  void AppendRow(const Slot& s, std::string& out) const;

  std::string text_;
  size_t bodyStart_ = 0, bodyEnd_ = 0;
  std::vector<Slot> slots_;
  size_t taken_ = 0;
  unsigned options_ = 0;
  bool outOfRange_ = false;
  bool shared_ = false;
  bool rewritten_ = false;
};

}  // namespace korva::xlsx
