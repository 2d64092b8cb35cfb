/*
 * Builds the shared look of the template workbooks with libxlsxwriter. MakeFormats adds one set of
 * cell formats to a workbook, and Form wraps one worksheet with 1-based helpers for cells, merges,
 * widths, heights and page setup in those formats. A template makes the workbook, calls
 * MakeFormats once, writes each sheet through a Form, and ends with Finish, which writes the file.
 * The formats belong to the workbook and are used until then.
 */
#include "tools/templates/form_style.h"

#include <cstdio>

namespace korva::templates {

namespace {

lxw_format* Base(lxw_workbook* book, double size) {
  lxw_format* f = workbook_add_format(book);
  format_set_font_name(f, kFont);
  format_set_font_size(f, size);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  return f;
}

// format_set_align keeps the vertical centring from Base and adds the horizontal alignment, so a
// boxed cell is aligned both ways.
lxw_format* Boxed(lxw_workbook* book, double size, uint8_t align) {
  lxw_format* f = Base(book, size);
  format_set_border(f, LXW_BORDER_THIN);
  format_set_align(f, align);
  return f;
}

}  // namespace

Formats MakeFormats(lxw_workbook* book) {
  // Every pointer starts null before each is set below.
  Formats f{};
  f.title = Base(book, 16);
  format_set_bold(f.title);
  format_set_align(f.title, LXW_ALIGN_CENTER);
  format_set_underline(f.title, LXW_UNDERLINE_DOUBLE);
  f.header = Boxed(book, 9, LXW_ALIGN_CENTER);
  format_set_bg_color(f.header, 0xDDEBF7);
  format_set_text_wrap(f.header);
  format_set_bold(f.header);
  f.label = Boxed(book, 9, LXW_ALIGN_CENTER);
  format_set_bg_color(f.label, 0xF2F2F2);
  f.text = Boxed(book, 9, LXW_ALIGN_LEFT);
  f.centre = Boxed(book, 9, LXW_ALIGN_CENTER);
  f.minute = Boxed(book, 9, LXW_ALIGN_CENTER);
  // Two digits, so a minute of 5 shows as 05 and 0 as 00; text passes through unchanged.
  format_set_num_format(f.minute, "00;-00;00;@");
  f.small = Boxed(book, 8, LXW_ALIGN_LEFT);
  format_set_shrink(f.small);
  f.number = Boxed(book, 9, LXW_ALIGN_RIGHT);
  // The empty third section shows zero as a blank cell, so unfilled man-days stay empty; other
  // values get one decimal and thousands separators.
  format_set_num_format(f.number, "#,##0.0;-#,##0.0;;@");
  f.count = Boxed(book, 9, LXW_ALIGN_RIGHT);
  // Whole numbers; zero also shows blank.
  format_set_num_format(f.count, "#,##0;-#,##0;;@");
  f.total = Boxed(book, 9, LXW_ALIGN_RIGHT);
  // Unlike f.number, a zero total shows as 0.0.
  format_set_num_format(f.total, "#,##0.0;-#,##0.0;0.0;@");
  format_set_bold(f.total);
  // Only a bottom border, as a fill-in line under a value.
  f.value = Base(book, 11);
  format_set_bottom(f.value, LXW_BORDER_THIN);
  format_set_shrink(f.value);
  f.section = Base(book, 10);
  format_set_bold(f.section);
  format_set_bottom(f.section, LXW_BORDER_MEDIUM);
  return f;
}

Form::Form(lxw_workbook* book, const Formats& f, const char* name)
    : book_(book), f_(f), ws_(workbook_add_worksheet(book, name)) {}

// Rows and columns are 1-based here, as the sheet shows them, and are made 0-based for
// libxlsxwriter.
void Form::Text(int row, int col, const std::string& text, lxw_format* fmt) {
  worksheet_write_string(ws_, row - 1, col - 1, text.c_str(), fmt);
}

void Form::Number(int row, int col, double value, lxw_format* fmt) {
  worksheet_write_number(ws_, row - 1, col - 1, value, fmt);
}

void Form::Formula(int row, int col, const std::string& formula, lxw_format* fmt) {
  worksheet_write_formula(ws_, row - 1, col - 1, formula.c_str(), fmt);
}

void Form::Merge(int r1, int c1, int r2, int c2, const std::string& text, lxw_format* fmt) {
  worksheet_merge_range(ws_, r1 - 1, c1 - 1, r2 - 1, c2 - 1, text.c_str(), fmt);
}

// Blanks are written so that the format, such as borders, shows in cells with no value.
void Form::Fill(int r1, int c1, int r2, int c2, lxw_format* fmt) {
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c)
      worksheet_write_blank(ws_, r - 1, c - 1, fmt);
}

void Form::Heads(int row, int col, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    Text(row, col++, t, f_.header);
}

void Form::Title(int row, int c1, int c2, const std::string& text) {
  Merge(row, c1, row, c2, text, f_.title);
  Height(row, 28);
}

// The first width goes to firstCol and each following width to the next column.
void Form::Widths(int firstCol, std::initializer_list<double> widths) {
  int col = firstCol - 1;
  for (double w : widths) {
    worksheet_set_column(ws_, col, col, w, nullptr);
    ++col;
  }
}

void Form::Height(int row, double points) {
  worksheet_set_row(ws_, row - 1, points, nullptr);
}

void Form::Heights(int r1, int r2, double points) {
  for (int r = r1; r <= r2; ++r)
    Height(r, points);
}

void Form::Page(bool landscape, int lastRow, int lastCol, bool tall) {
  worksheet_set_paper(ws_, 9);
  if (landscape) {
    worksheet_set_landscape(ws_);
  } else {
    worksheet_set_portrait(ws_);
  }
  worksheet_set_margins(ws_, 0.4, 0.4, 0.5, 0.5);
  worksheet_center_horizontally(ws_);
  // The sheet is always one page wide. tall also limits it to one page high; otherwise the height
  // is left open (0).
  worksheet_fit_to_pages(ws_, 1, tall ? 1 : 0);
  // With tall the print area ends at lastRow; otherwise it runs to the sheet's last row, so it
  // also takes in whatever the report writes below.
  worksheet_print_area(ws_, 0, 0, tall ? lastRow - 1 : LXW_ROW_MAX - 1, lastCol - 1);
  (void)book_;
}

// workbook_close writes the file and frees the workbook, so the book must not be used after this
// call; a failure is reported with libxlsxwriter's text.
bool Finish(lxw_workbook* book, const std::string& path) {
  const lxw_error err = workbook_close(book);
  if (err == LXW_NO_ERROR) return true;
  std::fprintf(stderr, "korva-templates: %s: %s\n", path.c_str(), lxw_strerror(err));
  return false;
}

const char* const kSampleTrades[] = {
    "とび・土工",   "鉄筋工",     "型枠大工",     "鉄骨工",     "コンクリート工", "左官工",
    "防水工",       "タイル工",   "石工",         "屋根工",     "板金工",         "金属工",
    "建具工",       "ガラス工",   "塗装工",       "内装工",     "軽量鉄骨工",     "ボード工",
    "家具工",       "電気設備工", "給排水設備工", "空調設備工", "昇降機工",       "外構工",
    "解体工",       "清掃",       "警備員",       "雑工",       "測量",           "重機オペ",
    "クレーンオペ", "産廃処理",   "その他"};
// The count is computed from the array, so it follows the list.
const int kSampleTradeCount = static_cast<int>(sizeof kSampleTrades / sizeof kSampleTrades[0]);

}  // namespace korva::templates
