// One worksheet of an open workbook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "reports/xlsx/range.h"

namespace korva::xlsx {

class Workbook;
struct CopiedRows;

class Worksheet {
 public:
  Worksheet(Workbook* book, std::string part, pugi::xml_node entry);

  Workbook* Parent() const { return book_; }
  std::string Name() const;
  // Fails (1004) for an empty name, one over 31 characters, one holding
  // : \ / ? * [ ] or one another sheet already has.
  [[nodiscard]] bool SetName(const std::string& name);
  bool Visible() const;
  // Hiding the last visible sheet fails (1004).
  [[nodiscard]] bool SetVisible(bool visible);
  // The saved workbook opens on the active sheet; a hidden sheet cannot be active.
  [[nodiscard]] bool Activate();

  xlsx::Range Cells(int row, int col);
  xlsx::Range Range(const std::string& from, const std::string& to = "");
  xlsx::Range Range(const xlsx::Range& from, const xlsx::Range& to);
  xlsx::Range Rows(int row) { return Rows(row, row); }
  xlsx::Range Rows(int first, int last);
  xlsx::HPageBreaks HPageBreaks() { return xlsx::HPageBreaks(this); }

  // A copy of the sheet placed before `before` (a sheet of the same
  // workbook), named like "作業指示書 (2)" and made the active sheet.
  [[nodiscard]] Worksheet* Copy(Worksheet* before);
  // Removes the sheet; the object stays but every later call on it fails.
  [[nodiscard]] bool Delete();

  // Used by Range, HPageBreaks and Workbook.
  bool Alive() const;
  const std::string& Part() const { return part_; }
  pugi::xml_node Entry() const { return entry_; }
  // The sheet's tree with every row parsed.
  pugi::xml_document* Doc();
  // The sheet's tree; the rows of a large sheet not yet read or written may
  // be missing from its sheetData (they are kept as text until then).
  pugi::xml_document* Head();
  // Head() with the rows first..last parsed.
  pugi::xml_document* RowsOf(int first, int last);
  // Gives `fn` every row that may hold `needle` (every parsed row, and each
  // row kept as text whose text holds it, parsed alone); true when `fn`
  // changed one (it returns true then).
  bool EachRow(std::string_view needle, const std::function<bool(pugi::xml_node)>& fn);
  void Touch();
  Array Read(const Rect& r);
  bool Write(const Rect& r, const Array& values);
  bool InsertRows(int at, int count, const CopiedRows* rows);
  bool AddRowBreak(int row);
  int RowBreakCount();
  bool SnapshotRows(int first, int last, CopiedRows& into);
  void ShiftFormulas(const std::string& sheet, int at, int count);
  void Forget();

 private:
  bool ShiftOwnRows(int at, int count);
  void PasteRows(int at, const CopiedRows& rows);
  Workbook* book_;
  std::string part_;
  pugi::xml_node entry_;
  bool deleted_ = false;
  bool rowsChecked_ = false;
  // Whether sheetData holds any formula: found out by the first walk over
  // it, set again when a formula is written or pasted. Inserting rows skips
  // the walk over a sheet without formulas.
  enum class Formulas { Unknown, None, Some } formulas_ = Formulas::Unknown;
  // Counts the changes of the sheet; the rows last copied from it are
  // handed out again while it stands still (a page copied page after page).
  unsigned changes_ = 0;
  struct Snapshot {
    unsigned changes = 0;
    int first = 0, last = 0;
    std::shared_ptr<pugi::xml_document> rows;
    std::vector<Rect> merges;
  } snapshot_;
};

}  // namespace korva::xlsx
