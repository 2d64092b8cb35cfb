/*
 * Wraps a model, a delegate and a view into a spreadsheet-like widget with 1-based addressing: row
 * or column 0 means a header, and -1 means every row or column. Property setters act on the cell
 * or block chosen by col_/row_ (and col2_/row2_ in block mode) through Addressed; most getters
 * read only the single addressed cell. Column widths are kept in characters in colChars_ and
 * turned into pixels from the width of '0' in the view's font. One fill column can stretch over
 * the viewport's spare width. User edits, pastes and deletes become Change signals queued on the
 * event loop, and while one is emitted ActiveCol and ActiveRow report the changed cell.
 */
#include "app/grid/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <map>

#include "app/grid/grid_clipboard.h"
#include "app/grid/grid_model.h"
#include "app/grid/grid_view.h"
#include "app/widgets/refusal.h"
#include "common/services.h"

namespace korva {

using grid::Cell;
using grid::CellType;
using grid::CellTypePtr;

namespace {

// Width in characters for each column the grid starts with or gains later.
constexpr double kDefaultColChars = 8.5;
// Twips are twentieths of a point, 1440 to the inch; they are converted through the widget's
// logical DPI.
constexpr double kTwipsPerInch = 1440.0;

// Resolves one addressed coordinate: -1 = 1..max, otherwise the single value.
void Widen(int value, int max, int* first, int* last) {
  // Example: a value of -1 with max 10 gives 1..10, and a value of 4 gives 4..4.
  if (value == -1) {
    *first = 1;
    *last = max;
  } else {
    *first = value;
    *last = value;
  }
}

// A block's first and last coordinate in order; either -1 = 1..max. True
// when it was widened.
bool WidenPair(int a, int b, int max, int* first, int* last) {
  // Example: a=7 and b=3 give 3..7. If either is -1 the result is 1..max, whatever the other is.
  if (a == -1 || b == -1) {
    *first = 1;
    *last = max;
    return true;
  }
  *first = std::min(a, b);
  *last = std::max(a, b);
  return false;
}

}  // namespace

Grid::Grid(QWidget* parent, int maxCols, int maxRows)
    : QWidget(parent),
      model_(new grid::GridModel(maxCols, maxRows, this)),
      delegate_(new grid::GridDelegate(model_, this, this)),
      view_(new grid::GridView(model_, delegate_, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are fixed at the font's line height plus 6 pixels, so the user cannot drag their height.
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // A minimum of 0 lets a column be set to zero characters wide.
  view_->horizontalHeader()->setMinimumSectionSize(0);
  // Index 0 is the row header. Columns 1..maxCols map to view sections 0..maxCols-1.
  colChars_.assign(static_cast<size_t>(maxCols) + 1, kDefaultColChars);
  colChars_[0] = 0;  // the row header sizes itself until given a width
  for (int c = 1; c <= maxCols; ++c)
    ApplyColWidth(c);
  ConnectView();
  // Puts the current cell at 1,1, so ActiveCol and ActiveRow are not 0 at the start.
  EnsureCurrent();
  // The viewport's resize events reach eventFilter, which refits the fill column.
  view_->viewport()->installEventFilter(this);
}

Grid::~Grid() {
  // Runs in the destructor body, while the delegate still exists and before the QWidget base
  // deletes it and the view.
  delegate_->DetachHost();
}

void Grid::ConnectView() {
  connect(view_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit Click(i.column() + 1, i.row() + 1); });
  connect(view_, &grid::GridView::RightPressed, this, [this](const QModelIndex& i) {
    if (i.isValid()) emit RightClick(i.column() + 1, i.row() + 1);
  });
  connect(view_, &grid::GridView::ButtonPressed, this,
          [this](const QModelIndex& i) { emit ButtonClicked(i.column() + 1, i.row() + 1); });
  connect(view_, &grid::GridView::KeyDown, this, &Grid::KeyDown);
  connect(model_, &grid::GridModel::CellsRewritten, view_->viewport(),
          qOverload<>(&QWidget::update));
  connect(view_, &grid::GridView::CopyKey, this, &Grid::ClipboardCopy);
  connect(view_, &grid::GridView::PasteKey, this, [this] { (void)ClipboardPaste(); });
  connect(view_, &grid::GridView::DeleteKey, this, &Grid::DeleteSelected);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { emit ScrolledSideways(LeftCol()); });
  QHeaderView* top = view_->horizontalHeader();
  connect(top, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    // Widths the program sets itself are ignored; only a user's drag is recorded. Example: a drag
    // to 85 px with '0' 10 px wide stores 8.5 characters.
    if (programResize_) return;
    const int col = logical + 1;
    colChars_[static_cast<size_t>(col)] = size / CharPixels();
    if (col == fillCol_) fillChars_ = colChars_[static_cast<size_t>(col)];
    emit ColWidthChange(col);
    // Refitting after a drag of the fill column would widen it back to the spare width whenever
    // the drag made it narrower.
    if (col != fillCol_) Refit();
  });
  QHeaderView* left = view_->verticalHeader();
  top->setContextMenuPolicy(Qt::CustomContextMenu);
  left->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(top, &QWidget::customContextMenuRequested, this, [this, top](const QPoint& p) {
    const int logical = top->logicalIndexAt(p);
    // A column header click reports row 0, and a row header click reports column 0.
    if (logical >= 0) emit RightClick(logical + 1, 0);
  });
  connect(left, &QWidget::customContextMenuRequested, this, [this, left](const QPoint& p) {
    const int logical = left->logicalIndexAt(p);
    if (logical >= 0) emit RightClick(0, logical + 1);
  });
}

void Grid::EnsureCurrent() {
  // This acts only when there is no current index and the grid has at least one cell. NoUpdate
  // moves the current index without selecting anything.
  if (!view_->currentIndex().isValid() && model_->Rows() > 0 && model_->Cols() > 0) {
    view_->selectionModel()->setCurrentIndex(model_->IndexOf(1, 1), QItemSelectionModel::NoUpdate);
  }
}

// ---------------------------------------------------------------- addressing

bool Grid::IsHeaderAddress() const {
  // Only an exact 0 counts as a header address; -1 is not one.
  return row_ == 0 || col_ == 0;
}

Grid::Span Grid::Addressed() const {
  Span s;
  if (blockMode_) {
    WidenPair(col_, col2_, model_->Cols(), &s.col, &s.col2);
    // allRows is true when the rows were widened from -1, or when the block runs from row 1 or 0
    // to the last row. Formats then also go to the column templates.
    s.allRows = WidenPair(row_, row2_, model_->Rows(), &s.row, &s.row2) ||
                (s.row <= 1 && s.row2 >= model_->Rows());
  } else {
    Widen(col_, model_->Cols(), &s.col, &s.col2);
    Widen(row_, model_->Rows(), &s.row, &s.row2);
    s.allRows = row_ == -1;
  }
  // Clamping turns a 0 into 1 and cuts the block to the grid. A single 0 thus gives row 1..0 or
  // column 1..0, which is an empty span.
  s.col = std::max(s.col, 1);
  s.row = std::max(s.row, 1);
  s.col2 = std::min(s.col2, model_->Cols());
  s.row2 = std::min(s.row2, model_->Rows());
  return s;
}

const Cell* Grid::AddressedCell() const {
  // Null for headers, for -1 and for anything outside the grid, so the getters return their
  // defaults then.
  return model_->IsCell(col_, row_) ? &model_->At(col_, row_) : nullptr;
}

template <typename Fn>
void Grid::ForEachAddressed(Fn fn) {
  const Span s = Addressed();
  if (s.Empty()) return;
  for (int r = s.row; r <= s.row2; ++r) {
    for (int c = s.col; c <= s.col2; ++c)
      fn(c, r);
  }
}

// Applies `fn(Cell&)` to the addressed cells and, for whole columns, to the
// format that new rows of those columns take.
template <typename Fn>
void Grid::ApplyFormat(Fn fn) {
  const Span s = Addressed();
  // Only the columns are checked. With whole columns addressed on a grid with no rows, the
  // templates still change.
  if (s.col2 < s.col) return;
  if (s.allRows) {
    for (int c = s.col; c <= s.col2; ++c)
      fn(model_->ColTemplate(c));
  }
  ForEachAddressed([&](int c, int r) {
    fn(model_->Edit(c, r));
    model_->Touch(c, r);
  });
}

// Changes one property of the addressed cells' types; cells that shared a
// type keep sharing the changed one.
template <typename Fn>
void Grid::ModifyType(Fn fn) {
  // Keyed by the old type, so all cells sharing one type get one shared copy. Example: ten cells
  // sharing type A and two sharing type B end up with two new types, not twelve.
  std::map<const CellType*, CellTypePtr> changed;
  ApplyFormat([&](Cell& cell) {
    CellTypePtr& slot = changed[cell.type.get()];
    if (!slot) {
      // Only a copy is changed, never the shared original, so cells outside the address keep the
      // old type.
      auto copy = std::make_shared<CellType>(*cell.type);
      fn(*copy);
      slot = std::move(copy);
    }
    cell.type = slot;
  });
}

// ---------------------------------------------------------------------- text

QString Grid::Text() const {
  if (IsHeaderAddress()) return model_->Header(col_, row_);
  return model_->IsCell(col_, row_) ? model_->Shown(col_, row_) : QString();
}

bool Grid::SetText(const QString& text) {
  // A single header cell is set directly. Otherwise the write falls through to ForEachAddressed,
  // where a 0 clamps to an empty span, and a block starting at 0 starts at 1.
  if (IsHeaderAddress() && !blockMode_ && col_ != -1 && row_ != -1) {
    model_->SetHeader(col_, row_, text);
    return true;
  }
  bool all = true;
  // Every addressed cell is written even after a failure, because WriteCell comes before &&. The
  // result is false if any write failed.
  ForEachAddressed([&](int c, int r) { all = WriteCell(c, r, text) && all; });
  return all;
}

QString Grid::GetText(int col, int row) const {
  if (row == 0 || col == 0) return model_->Header(col, row);
  return model_->IsCell(col, row) ? model_->Shown(col, row) : QString();
}

bool Grid::SetText(int col, int row, const QString& text) {
  if (row == 0 || col == 0) {
    model_->SetHeader(col, row, text);
    return true;
  }
  return model_->IsCell(col, row) && WriteCell(col, row, text);
}

QString Grid::GetValue(int col, int row) const {
  return model_->IsCell(col, row) ? model_->At(col, row).text : QString();
}

bool Grid::WriteCell(int col, int row, const QString& text) {
  // A refused write changes nothing and skips the width fit.
  if (!model_->Write(col, row, text)) return false;
  FitNumber(col, row);
  // A program write during an edit of the same cell is no user change.
  if (edit_.active && edit_.col == col && edit_.row == row) {
    edit_.original = model_->At(col, row).text;
  }
  return true;
}

// ------------------------------------------------------------------- actions

void Grid::MakeActiveCell() {
  SetActiveCell(col_, row_);
}

void Grid::SetActiveCell(int col, int row) {
  if (!model_->IsCell(col, row)) return;
  // Clears the cell a queued Change is reporting, so that ActiveCol and ActiveRow follow the view
  // again.
  changing_.reset();
  const QModelIndex index = model_->IndexOf(col, row);
  view_->setCurrentIndex(index);
  view_->scrollTo(index);
}

void Grid::FinishEditBeforeReshape() {
  // Ends any open editor before the model's shape changes, so no editor stays open over rows or
  // columns that move.
  if (view_->IsEditing()) view_->FinishEdit();
}

void Grid::InsertRow() {
  // Only a real data row qualifies; a header (0) or -1 does nothing.
  if (row_ < 1 || row_ > model_->Rows()) return;
  FinishEditBeforeReshape();
  model_->InsertRowBefore(row_);
}

void Grid::DeleteRow() {
  if (row_ < 1 || row_ > model_->Rows()) return;
  FinishEditBeforeReshape();
  model_->RemoveRow(row_);
}

void Grid::ClearText() {
  ForEachAddressed([this](int c, int r) { (void)WriteCell(c, r, QString()); });
}

void Grid::CopyBlock() {
  const Span s = Addressed();
  if (s.Empty()) return;
  std::vector<Cell> buffer;  // the source first, so overlapping copies work
  for (int r = s.row; r <= s.row2; ++r) {
    for (int c = s.col; c <= s.col2; ++c)
      buffer.push_back(model_->At(c, r));
  }
  size_t i = 0;
  for (int r = s.row; r <= s.row2; ++r) {
    for (int c = s.col; c <= s.col2; ++c, ++i) {
      // Example: the source is columns 2..3 and rows 5..6, and the destination is 3,5. It goes to
      // columns 3..4 and rows 5..6, and column 3 still gets the old column 2 from the buffer.
      // Targets outside the grid are skipped.
      const int dc = destCol_ + (c - s.col);
      const int dr = destRow_ + (r - s.row);
      if (!model_->IsCell(dc, dr)) continue;
      model_->Edit(dc, dr) = buffer[i];
      model_->Touch(dc, dr);
    }
  }
}

void Grid::ClipboardCopy() {
  std::vector<QStringList> rows;
  // The >= 1 conditions stop at once when there is no active cell (0), so nothing is copied then.
  // Hidden columns are left out of each line.
  for (int r = SelBlockRow(); r >= 1 && r <= SelBlockRow2(); ++r) {
    QStringList cells;
    for (int c = SelBlockCol(); c >= 1 && c <= SelBlockCol2(); ++c) {
      if (!view_->isColumnHidden(c - 1)) cells << model_->Shown(c, r);
    }
    rows.push_back(cells);
  }
  if (!rows.empty()) Svc().SetClipboardText(grid::ToTabText(rows).toStdString());
}

bool Grid::PasteCell(int col, int row, const QString& text,
                     std::vector<std::pair<int, int>>* changed) {
  const Cell& cell = model_->At(col, row);
  // A cell that cannot take typing is never written. It counts as pasted only when the text
  // already matches what it shows.
  if (cell.locked || !cell.type->IsTypable()) return text == model_->Shown(col, row);
  const QString before = cell.text;
  if (!WriteCell(col, row, text)) return false;
  Cell& now = model_->Edit(col, row);
  if (now.type->kind == grid::CellKind::Combo) now.comboIndex = -1;  // pasted text is no pick
  if (now.text != before) changed->emplace_back(col, row);
  // For non-number types, text that is shorter after the write means the cell cut it, which makes
  // the whole paste report false.
  const bool cut = !now.type->IsNumber() && now.text.size() < text.size();
  return !cut;
}

bool Grid::ClipboardPaste() {
  const int startCol = ActiveCol();
  const int startRow = ActiveRow();
  // Pasting starts at the active cell; with no active cell nothing is pasted.
  if (!model_->IsCell(startCol, startRow)) return false;
  FinishEditBeforeReshape();
  const auto rows = grid::FromTabText(QString::fromStdString(Svc().ClipboardText()));
  bool all = true;
  std::vector<std::pair<int, int>> changed;
  int r = startRow;
  for (const QStringList& line : rows) {
    // Lines past the last row are dropped, and the result is false.
    if (r > model_->Rows()) {
      all = false;
      break;
    }
    int c = startCol;
    for (const QString& text : line) {
      // Hidden columns are skipped, matching ClipboardCopy, which leaves them out.
      while (c <= model_->Cols() && view_->isColumnHidden(c - 1))
        ++c;
      if (c > model_->Cols()) {
        all = false;
        break;
      }
      all = PasteCell(c, r, text, &changed) && all;
      ++c;
    }
    ++r;
  }
  // Change signals are queued only after all writes, one for each cell whose text differs.
  for (const auto& [c, rr] : changed)
    QueueChange(c, rr);
  return all;
}

// ---------------------------------------------------------------------- rows

int Grid::MaxRows() const {
  return model_->Rows();
}

void Grid::SetMaxRows(int rows) {
  FinishEditBeforeReshape();
  model_->SetRows(rows);
  EnsureCurrent();
}

int Grid::MaxCols() const {
  return model_->Cols();
}

void Grid::SetMaxCols(int cols) {
  FinishEditBeforeReshape();
  const int before = model_->Cols();
  model_->SetCols(cols);
  // New columns get the default width; resize keeps the entries of the columns that remain.
  colChars_.resize(static_cast<size_t>(model_->Cols()) + 1, kDefaultColChars);
  for (int c = before + 1; c <= model_->Cols(); ++c)
    ApplyColWidth(c);
  // A fill column removed by the shrink is dropped.
  if (fillCol_ > model_->Cols()) fillCol_ = 0;
  EnsureCurrent();
  Refit();
}

int Grid::DataRowCnt() const {
  return model_->DataRowCount();
}

int Grid::ActiveRow() const {
  // While a queued Change is emitted, the changed cell is reported instead of the view's current
  // cell.
  if (changing_) return changing_->second;
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

int Grid::ActiveCol() const {
  if (changing_) return changing_->first;
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.column() + 1 : 0;
}

int Grid::SelBlockRow() const {
  const QItemSelection sel = view_->selectionModel()->selection();
  if (sel.isEmpty()) return ActiveRow();
  // These four functions give the bounding box of all selection ranges. Here it is the smallest
  // top; the others give the largest bottom, the leftmost left and the rightmost right. Starting
  // from Rows() lets any range lower the top.
  int first = model_->Rows();
  for (const QItemSelectionRange& range : sel)
    first = std::min(first, range.top() + 1);
  return first;
}

int Grid::SelBlockRow2() const {
  const QItemSelection sel = view_->selectionModel()->selection();
  if (sel.isEmpty()) return ActiveRow();
  int last = 0;
  for (const QItemSelectionRange& range : sel)
    last = std::max(last, range.bottom() + 1);
  return last;
}

int Grid::SelBlockCol() const {
  const QItemSelection sel = view_->selectionModel()->selection();
  if (sel.isEmpty()) return ActiveCol();
  int first = model_->Cols();
  for (const QItemSelectionRange& range : sel)
    first = std::min(first, range.left() + 1);
  return first;
}

int Grid::SelBlockCol2() const {
  const QItemSelection sel = view_->selectionModel()->selection();
  if (sel.isEmpty()) return ActiveCol();
  int last = 0;
  for (const QItemSelectionRange& range : sel)
    last = std::max(last, range.right() + 1);
  return last;
}

void Grid::SetSelection(int col, int row, int col2, int row2) {
  // Both corners must be cells, and the new selection replaces the old one.
  if (!model_->IsCell(col, row) || !model_->IsCell(col2, row2)) return;
  view_->selectionModel()->select(
      QItemSelection(model_->IndexOf(col, row), model_->IndexOf(col2, row2)),
      QItemSelectionModel::ClearAndSelect);
}

// ------------------------------------------------------------------ painting

void Grid::SetReDraw(bool on) {
  if (on == redraw_) return;
  redraw_ = on;
  // Turning off stops the view's painting and sets the model quiet. Turning on undoes both, the
  // model first, before the view paints again.
  if (!on) {
    view_->setUpdatesEnabled(false);
    model_->SetQuiet(true);
    return;
  }
  model_->SetQuiet(false);
  view_->setUpdatesEnabled(true);
}

// ------------------------------------------------------- columns and headers

bool Grid::ColHidden() const {
  return col_ >= 1 && col_ <= model_->Cols() && view_->isColumnHidden(col_ - 1);
}

void Grid::SetColHidden(bool hidden) {
  int first = 0, last = 0;
  Widen(col_, model_->Cols(), &first, &last);
  // Hiding and showing resize the header's sections: no width of the
  // grid's changes.
  programResize_ = true;
  for (int c = std::max(first, 1); c <= std::min(last, model_->Cols()); ++c) {
    view_->setColumnHidden(c - 1, hidden);
  }
  programResize_ = false;
  // Hidden columns no longer count toward the other columns' width, so the fill column refits.
  Refit();
}

double Grid::CharPixels() const {
  // Cached width of '0' in the view's font. A font change clears it, and it is measured again on
  // next use.
  if (charPx_ <= 0) charPx_ = QFontMetricsF(view_->font()).horizontalAdvance(QLatin1Char('0'));
  return charPx_;
}

void Grid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) charPx_ = 0;
  QWidget::changeEvent(event);
}

double Grid::ColWidth(int col) const {
  if (col < 0 || col > model_->Cols()) return 0;
  // Column 0 with no width set reports the row header's current pixel width, expressed in
  // characters.
  if (col == 0 && colChars_[0] <= 0) return view_->verticalHeader()->width() / CharPixels();
  return colChars_[static_cast<size_t>(col)];
}

void Grid::SetColWidth(int col, double chars) {
  // Negative widths become 0. A col of -1 sets every data column, but not the row header.
  chars = std::max(chars, 0.0);
  if (col == -1) {
    for (int c = 1; c <= model_->Cols(); ++c)
      SetColWidth(c, chars);
    return;
  }
  if (col < 0 || col > model_->Cols()) return;
  colChars_[static_cast<size_t>(col)] = chars;
  // The fill column's own width is kept, so Refit and SetFillCol can fall back to it.
  if (col == fillCol_) fillChars_ = chars;
  ApplyColWidth(col);
  Refit();
}

void Grid::SetFillCol(int col) {
  if (fillCol_ >= 1 && fillCol_ <= model_->Cols() && fillCol_ != col) {
    // The former fill column goes back to its own width.
    colChars_[static_cast<size_t>(fillCol_)] = fillChars_;
    ApplyColWidth(fillCol_);
  }
  // Anything out of range, including 0 and -1, leaves the grid with no fill column.
  fillCol_ = col >= 1 && col <= model_->Cols() ? col : 0;
  if (fillCol_ != 0) fillChars_ = colChars_[static_cast<size_t>(fillCol_)];
  Refit();
}

void Grid::Refit() {
  // With no fill column, or a hidden one, nothing stretches.
  if (fillCol_ < 1 || fillCol_ > model_->Cols() || view_->isColumnHidden(fillCol_ - 1)) return;
  int others = 0;
  for (int c = 1; c <= model_->Cols(); ++c)
    if (c != fillCol_ && !view_->isColumnHidden(c - 1)) others += view_->columnWidth(c - 1);
  const int own = ColWidthToPixels(fillChars_);
  // The fill column is never made narrower than its own width. Example: a viewport of 600 px,
  // other visible columns of 450 px and an own width of 100 px give 150 px. With the others at 550
  // px it stays 100 px.
  const int width = std::max(own, view_->viewport()->width() - others);
  if (width == view_->columnWidth(fillCol_ - 1)) return;
  // Stored in characters, so ColWidth reports the stretched width, while fillChars_ keeps the
  // width it falls back to.
  colChars_[static_cast<size_t>(fillCol_)] = width / CharPixels();
  programResize_ = true;
  view_->setColumnWidth(fillCol_ - 1, width);
  programResize_ = false;
}

int Grid::ColLeft(int col) const {
  // -1 for hidden or out-of-range columns. Otherwise the x of the column's left edge in this
  // widget's coordinates, which is negative when the column is scrolled out to the left.
  if (col < 1 || col > model_->Cols() || view_->isColumnHidden(col - 1)) return -1;
  return view_
      ->mapTo(this, QPoint(view_->viewport()->x() + view_->columnViewportPosition(col - 1), 0))
      .x();
}

void Grid::FitNumber(int col, int row) {
  const Cell& cell = model_->At(col, row);
  // Only number cells with text are widened; other cells may be cut off by their column.
  if (!cell.type->IsNumber() || cell.text.isEmpty()) return;
  const QString shown = model_->Shown(col, row);
  const double charPx = CharPixels();
  constexpr int kPad = 8;  // the cell's margins and focus frame
  const int colPx = ColWidthToPixels(colChars_[static_cast<size_t>(col)]);
  // Digits are as wide as "0"; signs, points and separators are narrower.
  if (shown.size() * charPx + kPad <= colPx) return;
  // The text is measured only when the cheap estimate says it may not fit.
  const int need = QFontMetrics(view_->font()).horizontalAdvance(shown) + kPad;
  if (need <= colPx) return;
  // Rounded up to the next quarter character. Example: a need of 93 px with '0' 8 px wide gives
  // 11.625, and ceil(46.5)/4 gives 11.75.
  colChars_[static_cast<size_t>(col)] = std::ceil(need / charPx * 4) / 4;
  if (col == fillCol_) fillChars_ = colChars_[static_cast<size_t>(col)];
  ApplyColWidth(col);
  // Emitted as for a user drag, so the owner learns of the new width.
  emit ColWidthChange(col);
  Refit();
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
  // A viewport resize changes the spare width the fill column takes.
  if (watched == view_->viewport() && event->type() == QEvent::Resize) Refit();
  return QWidget::eventFilter(watched, event);
}

void Grid::ApplyColWidth(int col) {
  const int px = ColWidthToPixels(colChars_[static_cast<size_t>(col)]);
  // Column 0 is the row header, whose width is set as a fixed width rather than as a section
  // width.
  if (col == 0) {
    view_->verticalHeader()->setFixedWidth(px);
    return;
  }
  // Marks the resize as the program's, so sectionResized does not record it as the user's.
  programResize_ = true;
  view_->setColumnWidth(col - 1, px);
  programResize_ = false;
}

int Grid::ColWidthToPixels(double chars) const {
  return qRound(chars * CharPixels());
}

int Grid::ColWidthToTwips(double chars) const {
  // Example: 10 characters at 8 px each on 96 dpi give 80 * 1440 / 96 = 1200 twips.
  return qRound(chars * CharPixels() * kTwipsPerInch / logicalDpiX());
}

int Grid::TwipsToPixels(int twips) const {
  // Example: 1440 twips at 96 dpi give 96 px.
  return qRound(twips * logicalDpiX() / kTwipsPerInch);
}

bool Grid::IsColFullyVisible(int col) const {
  if (col < 1 || col > model_->Cols() || view_->isColumnHidden(col - 1)) return false;
  const int x = view_->columnViewportPosition(col - 1);
  // A column partly scrolled out on either side does not count as fully visible.
  return x >= 0 && x + view_->columnWidth(col - 1) <= view_->viewport()->width();
}

int Grid::LeftCol() const {
  const int logical = view_->columnAt(0);
  // The column under x 0 of the viewport, or 0 when there is none.
  return logical < 0 ? 0 : logical + 1;
}

bool Grid::ColHeadersShow() const {
  return !view_->horizontalHeader()->isHidden();
}
void Grid::SetColHeadersShow(bool show) {
  view_->horizontalHeader()->setVisible(show);
}
bool Grid::RowHeadersShow() const {
  return !view_->verticalHeader()->isHidden();
}
void Grid::SetRowHeadersShow(bool show) {
  view_->verticalHeader()->setVisible(show);
}

// ----------------------------------------------------------------- edit mode

bool Grid::EditMode() const {
  return view_->IsEditing();
}

void Grid::SetEditMode(bool on) {
  if (!on) {
    // Turning off ends any open editor. Turning on opens an editor on the current cell unless one
    // is already open.
    FinishEditBeforeReshape();
    return;
  }
  const QModelIndex index = view_->currentIndex();
  if (index.isValid() && !view_->IsEditing()) view_->edit(index);
}

void Grid::AcceptKey() {
  view_->AcceptKey();
}

void Grid::DeleteSelected() {
  std::vector<std::pair<int, int>> cells;
  const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    cells.emplace_back(ActiveCol(), ActiveRow());
  } else {
    for (const QModelIndex& i : selected)
      cells.emplace_back(i.column() + 1, i.row() + 1);
  }
  bool refused = false;
  for (const auto& [c, r] : cells) {
    // Hidden columns and addresses outside the grid are skipped.
    if (!model_->IsCell(c, r) || view_->isColumnHidden(c - 1)) continue;
    if (!(model_->flags(model_->IndexOf(c, r)) & Qt::ItemIsEditable)) {
      // A non-editable cell with text counts as a refusal; an empty one does not, since there was
      // nothing to delete.
      refused = refused || !model_->At(c, r).text.isEmpty();
      continue;
    }
    // Cells that are already empty raise no Change.
    if (model_->At(c, r).text.isEmpty()) continue;
    if (WriteCell(c, r, QString())) QueueChange(c, r);
  }
  // Beeps only when a single cell was targeted. In a block, the editable cells are cleared without
  // a sound.
  if (refused && cells.size() == 1) QApplication::beep();
}

void Grid::RefuseEdit(int col, int row) {
  view_->NoteRefused();
  const grid::CellType& type = *model_->At(col, row).type;
  // The message follows the type: the allowed number form, the byte limit, or a general message
  // for other refusals.
  const QString message = type.IsNumber()     ? widgets::NumberAllowed(type)
                          : type.maxBytes > 0 ? widgets::BytesAllowed(type.maxBytes)
                                              : QStringLiteral("入力できない文字があります．");
  widgets::ExplainRefusal(view_->viewport(), message, view_->visualRect(model_->IndexOf(col, row)));
  emit InputRefused(col, row, message);
}

void Grid::BeginEdit(int col, int row) {
  // Keeps the text at the start of the edit; EndEdit compares against it to decide whether a
  // Change is due.
  edit_ = {true, col, row, model_->At(col, row).text};
}

void Grid::EndEdit(int col, int row) {
  // An end for any cell other than the one being edited is ignored.
  if (!edit_.active || edit_.col != col || edit_.row != row) return;
  edit_.active = false;
  if (model_->IsCell(col, row)) FitNumber(col, row);
  if (model_->IsCell(col, row) && model_->At(col, row).text != edit_.original) {
    QueueChange(col, row);
  }
}

void Grid::PickCombo(int col, int row, int) {
  emit ComboPicked(col, row);
}

void Grid::QueueChange(int col, int row) {
  // Queued, so Change runs only after the current edit, paste or delete has returned to the event
  // loop. changing_ is set only while the signal is emitted.
  QMetaObject::invokeMethod(
      this,
      [this, col, row] {
        changing_ = std::make_pair(col, row);
        emit Change(col, row);
        changing_.reset();
      },
      Qt::QueuedConnection);
}

// -------------------------------------------------------------- cell formats

void Grid::SetCellType(const CellType& type) {
  // One shared type object serves all addressed cells and column templates.
  const auto shared = std::make_shared<const CellType>(type);
  ApplyFormat([&](Cell& cell) {
    cell.type = shared;
    QString kept;
    // Text the new type refuses is dropped, never kept in a wrong form.
    cell.text = grid::NormalizeText(type, cell.text, &kept) ? kept : QString();
    // comboIndex is recomputed from the text that was kept.
    cell.comboIndex = grid::ComboItemIndex(type, cell.text);
  });
}

grid::CellKind Grid::CellKind() const {
  const Cell* cell = AddressedCell();
  // Headers and addresses outside the grid report the Edit kind.
  return cell != nullptr ? cell->type->kind : grid::CellKind::Edit;
}

bool Grid::Lock() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr && cell->locked;
}

void Grid::SetLock(bool locked) {
  ApplyFormat([locked](Cell& cell) { cell.locked = locked; });
}

QColor Grid::BackColor() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? cell->back : QColor();
}

void Grid::SetBackColor(const QColor& color) {
  ApplyFormat([&color](Cell& cell) { cell.back = color; });
}

QString Grid::ComboList() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? cell->type->items.join(QLatin1Char('\t')) : QString();
}

void Grid::SetComboList(const QString& tabJoined) {
  // Empty text gives an empty list; splitting it would give one empty item.
  const QStringList items =
      tabJoined.isEmpty() ? QStringList() : tabJoined.split(QLatin1Char('\t'));
  ModifyType([&items](CellType& t) { t.items = items; });
  // After the list changes, each cell's index is looked up again from its text.
  ApplyFormat([](Cell& cell) { cell.comboIndex = grid::ComboItemIndex(*cell.type, cell.text); });
}

int Grid::ComboCount() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? static_cast<int>(cell->type->items.size()) : 0;
}

int Grid::ComboCurSel() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? cell->comboIndex : -1;
}

void Grid::SetComboCurSel(int item) {
  ForEachAddressed([this, item](int c, int r) {
    const QStringList& items = model_->At(c, r).type->items;
    // A valid index writes the item's text and selects that item. Any other index only clears the
    // pick and leaves the text as it is.
    if (item >= 0 && item < items.size()) {
      (void)WriteCell(c, r, items[item]);
      model_->Edit(c, r).comboIndex = item;
    } else {
      model_->Edit(c, r).comboIndex = -1;
    }
  });
}

QString Grid::ComboSelText() const {
  const Cell* cell = AddressedCell();
  if (cell == nullptr || cell->comboIndex < 0 || cell->comboIndex >= cell->type->items.size()) {
    return {};
  }
  return cell->type->items[cell->comboIndex];
}

int Grid::ComboMaxDrop() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? cell->type->maxDrop : 0;
}

void Grid::SetComboMaxDrop(int items) {
  ModifyType([items](CellType& t) { t.maxDrop = items; });
}

void Grid::SetComboDropOnClick(bool on) {
  view_->SetDropOnClick(on);
}

QString Grid::ButtonCaption() const {
  const Cell* cell = AddressedCell();
  return cell != nullptr ? cell->type->caption : QString();
}

void Grid::SetButtonCaption(const QString& caption) {
  ModifyType([&caption](CellType& t) { t.caption = caption; });
}

}  // namespace korva
