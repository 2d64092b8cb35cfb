/*
 * Gives one worksheet of a Workbook its reading, writing, row insertion, row copying, renaming,
 * hiding and row breaks, working on the sheet's XML part in the workbook's Package. Each operation
 * passes through Alive, then Head, Doc or RowsOf, which check the sheet's rows once and return the
 * parsed document; Doc is used where the whole part must be parsed. Changes go through Touch,
 * which splits shared formulas before the part's first change and marks the workbook unsaved.
 * InsertRows drives row moves: ShiftOwnRows renumbers this sheet, Workbook::ShiftReferences shifts
 * other sheets and names, then PasteRows inserts rows captured by SnapshotRows.
 */
#include "reports/xlsx/worksheet.h"

#include <algorithm>

#include "data/engine/errinfo.h"
#include "reports/xlsx/application.h"
#include "reports/xlsx/cell_xml.h"
#include "reports/xlsx/formula.h"
#include "reports/xlsx/workbook.h"
#include "reports/xlsx/xml_util.h"

namespace korva::xlsx {

namespace {

// Characters are counted by UTF-8 lead bytes, so 31 three-byte characters (93 bytes) are allowed.
// front and back are read only once the count is at least 1, so an empty name never reaches them.
bool NameAllowed(const std::string& name) {
  size_t chars = 0;
  for (unsigned char c : name) {
    if ((c & 0xC0) != 0x80) ++chars;
    if (std::string_view(":\\/?*[]").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return chars >= 1 && chars <= 31 && name.front() != '\'' && name.back() != '\'';
}

// Rows at or below `at` move down by `count`; a range reaching across `at`
// grows.
Rect ShiftRect(Rect r, int at, int count) {
  // For example, with at 5 and count 2: rows 3–6 become 3–8, 5–5 becomes 7–7, and 1–4 is
  // unchanged.
  if (r.top >= at) r.top += count;
  if (r.bottom >= at) r.bottom += count;
  return r;
}

// False when no number in the formula reaches `at`: then none of its
// references can lie at or below that row, and shifting leaves it as it is.
bool MayReach(std::string_view formula, int at) {
  long n = 0;
  for (char c : formula) {
    if (c >= '0' && c <= '9') {
      // The run is capped at kMaxRows+1, so long digit runs cannot overflow. Digits inside names
      // or strings also count, so true can be wrong but false never is: "A12+B3" with at 20 gives
      // false.
      n = std::min<long>(n * 10 + (c - '0'), kMaxRows + 1L);
      if (n >= at) return true;
    } else {
      n = 0;
    }
  }
  return false;
}

// True when every reference of the list lies above `at` (or is not one), so
// shifting would give the same list back.
bool AllAbove(std::string_view list, int at) {
  if (!MayReach(list, at)) return true;
  for (size_t pos = 0; pos < list.size();) {
    // Lists are space-separated, as in "A1:B2 D10"; pieces that do not parse as a reference are
    // ignored.
    const size_t end = std::min(list.find(' ', pos), list.size());
    const auto r = ParseRect(list.substr(pos, end - pos));
    pos = end + 1;
    if (r && r->bottom >= at) return false;
  }
  return true;
}

std::string ShiftRefList(const std::string& list, int at, int count) {
  std::string out;
  for (size_t pos = 0; pos < list.size();) {
    const size_t end = std::min(list.find(' ', pos), list.size());
    const std::string piece = list.substr(pos, end - pos);
    pos = end + 1;
    // Empty pieces from repeated spaces are dropped, and unparsable pieces are kept as they are.
    if (piece.empty()) continue;
    const auto r = ParseRect(piece);
    out += (out.empty() ? "" : " ") + (r ? RectText(ShiftRect(*r, at, count)) : piece);
  }
  return out;
}

void ShiftAttr(pugi::xml_node node, const char* attr, int at, int count) {
  auto a = node.attribute(attr);
  // A missing attribute is ignored, and a list entirely above `at` keeps its exact text.
  if (a && !AllAbove(a.value(), at)) a.set_value(ShiftRefList(a.value(), at, count).c_str());
}

std::string StyleOf(pugi::xml_node sheet, pugi::xml_node row, int col) {
  // A custom-formatted row's style wins; otherwise the col range covering the column gives the
  // style. For example, col min 2, max 4, style 5 gives "5" for column 3; no match gives an empty
  // string.
  if (row && row.attribute("customFormat").as_bool()) return row.attribute("s").value();
  for (auto c : sheet.child("cols").children("col")) {
    if (c.attribute("min").as_int() <= col && col <= c.attribute("max").as_int())
      return c.attribute("style").value();
  }
  return {};
}

// Row numbers come from the file; numbers beyond the sheet would overflow
// the arithmetic of inserting and copying rows.
bool RowsInRange(pugi::xml_node sheetData) {
  for (auto row : sheetData.children("row")) {
    const int rn = RowNumber(row);
    if (rn < 0 || rn > kMaxRows) return false;
  }
  return true;
}

// The cells of a row in columns left..right, indexed from left; one pass
// over the row instead of a search per cell.
std::vector<pugi::xml_node> RowCells(pugi::xml_node row, int left, int right) {
  // The early break relies on cells being in ascending column order. A duplicate keeps the first
  // cell found, and right < left gives an empty vector.
  std::vector<pugi::xml_node> cells(static_cast<size_t>(std::max(right - left + 1, 0)));
  for (auto c : row.children("c")) {
    const int cn = CellColumn(c);
    if (cn > right) break;
    if (cn >= left && !cells[cn - left]) cells[cn - left] = c;
  }
  return cells;
}

template <typename Fn>
void ForEachFormula(pugi::xml_node sheetData, Fn fn) {
  for (auto r : sheetData.children("row"))
    for (auto c : r.children("c"))
      if (auto f = c.child("f")) fn(f);
}

}  // namespace

// entry_ is the workbook's <sheet> node; the name and visibility are read from it on each call.
Worksheet::Worksheet(Workbook* book, std::string part, pugi::xml_node entry)
    : book_(book), part_(std::move(part)), entry_(entry) {}

bool Worksheet::Alive() const {
  // Refused once the sheet has been deleted or its workbook closed.
  if (!deleted_ && book_->IsOpen()) return true;
  return Fail1004("シートは削除されたか, ブックが閉じられています.");
}

pugi::xml_document* Worksheet::Head() {
  if (!Alive()) return nullptr;
  Package& pkg = book_->Pkg();
  auto* doc = pkg.Sheet(part_);
  // The row check runs once per Worksheet object. Rows the Package keeps as SheetRows are asked
  // whether they are out of range; otherwise unnumbered rows are numbered first, then checked.
  if (doc && !rowsChecked_) {
    auto data = doc->child("worksheet").child("sheetData");
    bool ok = static_cast<bool>(data);
    if (const SheetRows* rows = pkg.Rows(part_)) {
      ok = ok && !rows->OutOfRange();
    } else if (ok) {
      // Rows and cells the file leaves unnumbered stand where they follow.
      NumberPositions(data);
      ok = RowsInRange(data);
    }
    // A sheet without sheetData is refused too.
    if (!ok) {
      Fail1004("シート '" + Name() + "' が壊れています.");
      return nullptr;
    }
    rowsChecked_ = true;
  }
  return doc;
}

pugi::xml_document* Worksheet::Doc() {
  return Head() ? book_->Pkg().Xml(part_) : nullptr;
}

pugi::xml_document* Worksheet::RowsOf(int first, int last) {
  auto* doc = Head();
  // Only rows kept by SheetRows need this; a fully parsed part already holds every row.
  if (SheetRows* rows = doc ? book_->Pkg().Rows(part_) : nullptr)
    rows->Parse(doc->child("worksheet").child("sheetData"), first, last);
  return doc;
}

bool Worksheet::EachRow(std::string_view needle, const std::function<bool(pugi::xml_node)>& fn) {
  auto* doc = Head();
  if (!doc) return false;
  bool changed = false;
  for (auto row : doc->child("worksheet").child("sheetData").children("row"))
    changed = fn(row) || changed;
  if (SheetRows* rows = book_->Pkg().Rows(part_); rows && rows->MayHold(needle))
    changed = rows->Rewrite(needle, fn) || changed;
  return changed;
}

void Worksheet::Touch() {
  // The counter marks any cached row snapshot as stale.
  ++changes_;
  if (!book_->Pkg().Touched(part_)) {
    // Shared formulas are split once, before the first change; a sheet
    // whose rows kept as text hold some is parsed whole for it.
    const SheetRows* rows = book_->Pkg().Rows(part_);
    if (auto* doc = rows && rows->HoldsShared() ? Doc() : Head())
      UnshareFormulas(doc->child("worksheet").child("sheetData"));
    book_->Pkg().Touch(part_);
  }
  book_->Changed();
}

void Worksheet::Forget() {
  deleted_ = true;
  // Dropping the snapshot releases its document once no CopiedRows still shares it.
  snapshot_ = {};
}

std::string Worksheet::Name() const {
  return entry_.attribute("name").value();
}

bool Worksheet::SetName(const std::string& name) {
  if (!Alive()) return false;
  if (!NameAllowed(name)) return Fail1004("シート名 '" + name + "' は使えません.");
  return book_->RenameSheet(this, name);
}

bool Worksheet::Visible() const {
  const std::string_view state = entry_.attribute("state").value();
  // A missing state means visible; any other state, such as "hidden", means not visible.
  return state.empty() || state == "visible";
}

bool Worksheet::SetVisible(bool visible) {
  if (!Alive()) return false;
  if (visible == Visible()) return true;
  // The visible count is checked before the state changes, so the last visible sheet cannot be
  // hidden.
  if (!visible && book_->VisibleCount() <= 1)
    return Fail1004("ブックには表示されたシートが少なくとも 1 つ必要です.");
  entry_.remove_attribute("state");
  if (!visible) entry_.append_attribute("state") = "hidden";
  if (!visible && book_->ActiveSheet() == this) {
    // The loop does not stop, so the last visible sheet becomes active; this sheet is already
    // hidden and is never picked.
    for (const auto& s : book_->Sheets())
      if (s->Visible()) book_->SetActive(s.get());
  }
  book_->Changed();
  return true;
}

bool Worksheet::Activate() {
  if (!Alive()) return false;
  if (!Visible()) return Fail1004("非表示のシート '" + Name() + "' はアクティブにできません.");
  book_->SetActive(this);
  return true;
}

Range Worksheet::Cells(int row, int col) {
  // Coordinates outside the sheet give an empty Range.
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) return {};
  return xlsx::Range(this, Rect{row, col, row, col});
}

Range Worksheet::Range(const std::string& from, const std::string& to) {
  const auto a = ParseRect(from);
  const auto b = to.empty() ? a : ParseRect(to);
  if (!a || !b) return {};
  // Two references give their bounding rectangle: "B5" and "A2" give A2:B5. An empty `to` gives
  // `from` alone.
  return xlsx::Range(this, Rect{std::min(a->top, b->top), std::min(a->left, b->left),
                                std::max(a->bottom, b->bottom), std::max(a->right, b->right)});
}

Range Worksheet::Range(const xlsx::Range& from, const xlsx::Range& to) {
  // Both ranges must belong to this sheet; App().Range builds the result.
  if (from.Sheet() != this || to.Sheet() != this) return {};
  return Parent()->App().Range(from, to);
}

Range Worksheet::Rows(int first, int last) {
  if (first < 1 || last < first || last > kMaxRows) return {};
  // Whole rows, across columns 1 to kMaxCols, flagged as rows.
  return xlsx::Range(this, Rect{first, 1, last, kMaxCols}, true);
}

Worksheet* Worksheet::Copy(Worksheet* before) {
  if (!Alive()) return nullptr;
  // The target must be a live sheet of the same workbook.
  if (!before || before->Parent() != book_ || !before->Alive()) {
    Fail1004("シートのコピー先が正しくありません.");
    return nullptr;
  }
  return book_->CopySheet(this, before);
}

bool Worksheet::Delete() {
  if (!Alive()) return false;
  return book_->DeleteSheet(this);
}

Array Worksheet::Read(const Rect& r) {
  auto* doc = RowsOf(r.top, r.bottom);
  if (!doc) return {};
  // The right edge is clamped to kMaxCols; the array covers the whole rectangle, and cells not
  // present stay empty.
  Array out(r.bottom - r.top + 1, std::min(r.right, kMaxCols) - r.left + 1);
  // A cell naming a shared string the workbook does not have makes no
  // sense: the sheet is refused rather than read as empty.
  bool missing = false;
  const SharedStringFn shared = [this, &missing](size_t i) {
    missing = missing || i >= book_->SharedStringCount();
    return book_->SharedString(i);
  };
  // A cell given twice in a row reads as the first, the one writing finds.
  for (auto row : doc->child("worksheet").child("sheetData").children("row")) {
    const int rn = RowNumber(row);
    if (rn < r.top || rn > r.bottom) continue;
    // Cells are walked from last to first, so for a repeated column the first one written is read
    // last and wins.
    for (auto c = row.last_child(); c; c = c.previous_sibling()) {
      if (std::string_view(c.name()) != "c") continue;
      const int cn = CellColumn(c);
      if (cn >= r.left && cn <= r.right) out(rn - r.top + 1, cn - r.left + 1) = ReadCell(c, shared);
      // Checked after each cell, so reading stops at the first cell whose shared string index is
      // past the table.
      if (missing) {
        Fail1004("シート '" + Name() + "' のセル " + A1(rn, cn) +
                 " が指す文字列がブックにありません(壊れています).");
        return {};
      }
    }
  }
  return out;
}

bool Worksheet::Write(const Rect& r, const Array& values) {
  // Only as much as values holds is written: a 10-row rectangle with a 3-row array writes 3 rows.
  const int lastRow = std::min(r.bottom, r.top + values.Rows() - 1);
  const int lastCol = std::min(r.right, r.left + values.Cols() - 1);
  auto* doc = RowsOf(r.top, lastRow);
  if (!doc) return false;
  // Touch comes before the first edit so that shared formulas are split while still intact.
  Touch();
  auto sheet = doc->child("worksheet");
  auto data = sheet.child("sheetData");
  const SharedStringFn shared = [this](size_t i) { return book_->SharedString(i); };
  // The row elements of the rows written, indexed from the top row; a later
  // element with the same number wins.
  std::vector<pugi::xml_node> rows(static_cast<size_t>(std::max(lastRow - r.top + 1, 0)));
  for (auto row : data.children("row")) {
    const int rn = RowNumber(row);
    if (rn >= r.top && rn <= lastRow) rows[rn - r.top] = row;
  }
  for (int rn = r.top; rn <= lastRow; ++rn) {
    auto row = rows[rn - r.top];
    const auto cells = RowCells(row, r.left, lastCol);
    for (int cn = r.left; cn <= lastCol; ++cn) {
      const auto& v = values(rn - r.top + 1, cn - r.left + 1);
      auto cell = cells[cn - r.left];
      // Empty or null values create no cell or row, so writing blanks over an empty area leaves it
      // empty.
      if (!cell && (v.IsNull() || v.AsText().empty())) continue;
      if (!row) row = rows[rn - r.top] = InsertRowNode(data, rn);
      // A new cell takes the row's or column's style from StyleOf.
      if (!cell) cell = EnsureCell(row, cn, StyleOf(sheet, row, cn));
      // Writing a formula records that the sheet has some, so ShiftFormulas will not skip it.
      if (WriteCell(cell, v, rn, cn, shared) && formulas_ == Formulas::None && cell.child("f"))
        formulas_ = Formulas::Some;
    }
  }
  return true;
}

bool Worksheet::SnapshotRows(int first, int last, CopiedRows& into) {
  auto* doc = Doc();
  if (!doc) return false;
  auto sheet = doc->child("worksheet");
  into.source = book_;
  into.first = first;
  into.last = last;
  Snapshot& s = snapshot_;
  // The snapshot is reused while the sheet has not changed and the same rows are asked for;
  // otherwise it is rebuilt from the fully parsed part.
  if (!s.rows || s.changes != changes_ || s.first != first || s.last != last) {
    // The copied rows are never changed once taken: a paste copies them again.
    s = Snapshot{changes_, first, last, std::make_shared<pugi::xml_document>(), {}};
    auto holder = s.rows->append_child("rows");
    for (auto row : sheet.child("sheetData").children("row")) {
      const int rn = RowNumber(row);
      if (rn >= first && rn <= last) holder.append_copy(row);
    }
    for (auto m : sheet.child("mergeCells").children("mergeCell")) {
      const auto r = ParseRect(m.attribute("ref").value());
      // Only merges lying wholly within the rows are kept.
      if (r && r->top >= first && r->bottom <= last) s.merges.push_back(*r);
    }
  }
  into.rows = s.rows;
  into.merges = s.merges;
  return true;
}

bool Worksheet::ShiftOwnRows(int at, int count) {
  // Doc is not checked here; InsertRows calls it first and returns before this on failure.
  auto sheet = Doc()->child("worksheet");
  auto data = sheet.child("sheetData");
  // The last row element is taken as the highest row, so the limit is checked before any row
  // moves.
  if (auto last = data.last_child(); last && RowNumber(last) + count > kMaxRows)
    return Fail1004("行を挿入するとシートの最終行を超えます.");
  // Renumbering goes bottom-up and stops at the first row above `at`: with at 5 and count 2, row 5
  // becomes 7 and row 4 stays.
  for (auto row = data.last_child(); row; row = row.previous_sibling()) {
    if (RowNumber(row) < at) break;
    RenumberRow(row, RowNumber(row) + count);
  }
  ShiftFormulas(Name(), at, count);
  for (auto m : sheet.child("mergeCells").children("mergeCell"))
    ShiftAttr(m, "ref", at, count);
  for (auto cf : sheet.children("conditionalFormatting"))
    ShiftAttr(cf, "sqref", at, count);
  for (auto dv : sheet.child("dataValidations").children("dataValidation"))
    ShiftAttr(dv, "sqref", at, count);
  for (auto h : sheet.child("hyperlinks").children("hyperlink"))
    ShiftAttr(h, "ref", at, count);
  ShiftAttr(sheet.child("dimension"), "ref", at, count);
  for (auto brk : sheet.child("rowBreaks").children("brk")) {
    // A break's id is the row just above it, so breaks with id at or past `at` move. as_llong
    // keeps the addition from overflowing int.
    if (brk.attribute("id").as_int() >= at)
      brk.attribute("id").set_value(brk.attribute("id").as_llong() + count);
  }
  return true;
}

void Worksheet::ShiftFormulas(const std::string& sheet, int at, int count) {
  auto* doc = book_->Pkg().Xml(part_);
  // A sheet known to hold no formulas is skipped without walking its rows.
  if (!doc || formulas_ == Formulas::None) return;
  const std::string own = Name();
  bool changed = false, any = false;
  ForEachFormula(doc->child("worksheet").child("sheetData"), [&](pugi::xml_node f) {
    any = true;
    // The ref range of a shared or array formula is shifted only on the sheet whose rows move.
    if (SameSheetName(own, sheet)) ShiftAttr(f, "ref", at, count);
    const std::string_view before = f.text().get();
    if (!MayReach(before, at)) return;
    const std::string after = ShiftRows(before, own, sheet, at, count);
    if (after != before) {
      f.text().set(after.c_str());
      changed = true;
    }
  });
  // Finding no formula records None, so later shifts skip the sheet.
  formulas_ = any ? Formulas::Some : Formulas::None;
  if (changed) Touch();
}

void Worksheet::PasteRows(int at, const CopiedRows& rows) {
  auto sheet = Doc()->child("worksheet");
  auto data = sheet.child("sheetData");
  // For example, rows 3–4 pasted at 10 give delta 7: row 3 becomes 10. Relative references in
  // formulas move down by the same 7 rows.
  const int delta = at - rows.first;
  const bool otherBook = rows.source != book_;
  // The copied rows come in ascending order, so the search for the place of
  // each goes on from where the one before it went in. Rows are mostly
  // pasted at the end of the sheet: the first place is looked for from the
  // last row up.
  auto first = rows.rows->child("rows").child("row");
  auto next = data.last_child();
  if (first) {
    const int rn = RowNumber(first) + delta;
    // Finds, from the bottom, the first row numbered at or after the first pasted row, which
    // becomes the insertion point. InsertRows has already shifted rows to open the gap.
    while (next && !(RowNumber(next) < rn))
      next = next.previous_sibling();
    next = next ? next.next_sibling() : data.first_child();
  }
  for (auto src : rows.rows->child("rows").children("row")) {
    const int rn = RowNumber(src) + delta;
    while (next && RowNumber(next) < rn)
      next = next.next_sibling();
    auto row = next ? data.insert_copy_before(src, next) : data.append_copy(src);
    RenumberRow(row, rn);
    for (auto c : row.children("c")) {
      if (auto f = c.child("f")) {
        f.text().set(OffsetRelative(f.text().get(), delta, 0).c_str());
        formulas_ = Formulas::Some;
      }
      // A shared string index belongs to the source workbook's table, so such cells become inline
      // strings holding the text.
      if (otherBook && std::string_view(c.attribute("t").value()) == "s") {
        const auto text = rows.source->SharedString(SharedIndex(c.child("v").text().get()));
        c.remove_child("v");
        c.attribute("t").set_value("inlineStr");
        c.append_child("is").append_child("t").text().set(text.c_str());
      }
    }
  }
  if (rows.merges.empty()) return;
  auto merges = ChildInOrder(sheet, "mergeCells", kWorksheetOrder);
  for (auto r : rows.merges) {
    r.top += delta;
    r.bottom += delta;
    merges.append_child("mergeCell").append_attribute("ref") = RectText(r).c_str();
  }
  // The merge count is recounted after the additions rather than updated.
  merges.remove_attribute("count");
  merges.append_attribute("count") = static_cast<int>(
      std::distance(merges.children("mergeCell").begin(), merges.children("mergeCell").end()));
}

bool Worksheet::InsertRows(int at, int count, const CopiedRows* rows) {
  if (!Doc()) return false;
  // Every check, including parsing each other sheet that may name this one and whether the source
  // workbook is still open, comes before Touch, so a refusal changes nothing.
  if (at + count - 1 > kMaxRows) return Fail1004("行を挿入するとシートの最終行を超えます.");
  // Formulas of other sheets that point here move too: a sheet among them
  // that makes no sense refuses the insert before anything has changed.
  for (const auto& s : book_->Sheets()) {
    if (s.get() != this && book_->Pkg().MayHold(s->Part(), Name()) && !s->Doc()) return false;
  }
  if (rows && rows->source != book_ && !rows->source->IsOpen())
    return Fail1004("コピー元のブックが閉じられています.");
  Touch();
  // ShiftOwnRows checks its limit before moving any row, so a refusal there leaves the rows in
  // place.
  if (!ShiftOwnRows(at, count)) return false;
  book_->ShiftReferences(this, at, count);
  if (rows) PasteRows(at, *rows);
  return true;
}

bool Worksheet::AddRowBreak(int row) {
  auto* doc = Head();
  if (!doc) return false;
  if (row < 2 || row > kMaxRows) return Fail1004("改ページの位置が正しくありません.");
  Touch();
  auto breaks = ChildInOrder(doc->child("worksheet"), "rowBreaks", kWorksheetOrder);
  pugi::xml_node after;
  for (auto brk : breaks.children("brk")) {
    const int id = brk.attribute("id").as_int();
    // A break is stored under the row above it: a break before row 10 has id 9. An existing break
    // is only marked manual, and the counts are not rewritten.
    if (id == row - 1) {
      brk.remove_attribute("man");
      brk.append_attribute("man") = 1;
      return true;
    }
    // New breaks go after the last break with a smaller id, which keeps ascending order when the
    // list already has it.
    if (id < row - 1) after = brk;
  }
  auto brk = after ? breaks.insert_child_after("brk", after) : breaks.prepend_child("brk");
  brk.append_attribute("id") = row - 1;
  brk.append_attribute("max") = kMaxCols - 1;
  brk.append_attribute("man") = 1;
  // Both counts are recomputed from the elements after each insertion.
  int total = 0, manual = 0;
  for (auto b : breaks.children("brk")) {
    ++total;
    manual += b.attribute("man").as_bool() ? 1 : 0;
  }
  breaks.remove_attribute("count");
  breaks.remove_attribute("manualBreakCount");
  breaks.append_attribute("count") = total;
  breaks.append_attribute("manualBreakCount") = manual;
  return true;
}

int Worksheet::RowBreakCount() {
  auto* doc = Head();
  if (!doc) return 0;
  // Counts every break element, manual or not.
  auto breaks = doc->child("worksheet").child("rowBreaks").children("brk");
  return static_cast<int>(std::distance(breaks.begin(), breaks.end()));
}

}  // namespace korva::xlsx
