// The work instruction sheet ("Bfrm"): the cover 作業指示書表紙 (A1:Q56) and
// the hidden page 作業指示書 (A1:I58) with ten five-row instruction blocks
// from row 10, copied once per page by the report.
#include "tools/templates/form_style.h"

namespace korva::templates {

namespace {

// Columns D to J of a row: "hh : mm ～ hh : mm"; minutes keep two digits.
void TimeCells(Form& s, int row) {
  // Hours and minutes go in separate cells around fixed colons; the minute cells use f.minute, so
  // 5 shows as 05.
  const Formats& f = s.F();
  s.Text(row, 4, "", f.centre);
  s.Text(row, 5, ":", f.centre);
  s.Text(row, 6, "", f.minute);
  s.Text(row, 7, "～", f.centre);
  s.Text(row, 8, "", f.centre);
  s.Text(row, 9, ":", f.centre);
  s.Text(row, 10, "", f.minute);
}

// Fills the top of the cover, rows 5 to 15. Each field is a label with an empty merged cell beside
// it for the report to fill.
void CoverTargets(Form& s) {
  const Formats& f = s.F();
  s.Text(5, 2, "工事名称", f.label);
  s.Merge(5, 3, 5, 9, "", f.value);
  s.Text(5, 11, "日付", f.label);
  s.Merge(5, 12, 5, 17, "", f.value);
  s.Text(7, 2, "安全目標", f.label);
  s.Merge(7, 3, 7, 17, "", f.text);
  s.Merge(10, 2, 11, 2, "品質方針", f.label);
  s.Merge(10, 3, 10, 10, "", f.text);
  s.Merge(11, 3, 11, 10, "", f.text);
  s.Merge(10, 11, 11, 11, "環境目標", f.label);
  s.Merge(10, 12, 10, 17, "", f.text);
  s.Merge(11, 12, 11, 17, "", f.text);
  s.Merge(13, 2, 13, 3, "今月の安全目標", f.label);
  s.Merge(13, 4, 13, 17, "", f.text);
  s.Merge(15, 2, 15, 3, "今週の安全当番", f.label);
  s.Merge(15, 4, 15, 10, "", f.text);
  s.Text(15, 11, "担当", f.label);
  s.Merge(15, 12, 15, 14, "", f.text);
  s.Text(15, 15, "ワイヤー点検色", f.small);
  s.Merge(15, 16, 15, 17, "", f.centre);
}

// A numbered table of `count` rows below a band and a heading row: name in
// column C, times in D to J, then the columns the caller adds per row.
template <typename Rest>
void TimedTable(Form& s, int band, const char* title, const char* name, int count, Rest rest) {
  // The band title spans B to Q on row band, and the headings are on band + 1. Rows band + 2 to
  // band + 1 + count are numbered 1 to count: for band 17 and count 9 they are rows 19 to 27.
  const Formats& f = s.F();
  s.Merge(band, 2, band, 17, title, f.section);
  s.Text(band + 1, 2, "No", f.header);
  s.Text(band + 1, 3, name, f.header);
  s.Merge(band + 1, 4, band + 1, 10, "時　　間", f.header);
  for (int i = 1; i <= count; ++i) {
    const int r = band + 1 + i;
    s.Number(r, 2, i, f.centre);
    s.Text(r, 3, "", f.small);
    TimeCells(s, r);
    // The callback adds the columns from K on for row r.
    rest(r);
  }
}

void CoverDeliveries(Form& s) {
  const Formats& f = s.F();
  TimedTable(s, 17, "■ 搬入予定・揚重機", "搬入業者", 9, [&](int r) {
    s.Text(r, 11, "", f.centre);
    s.Merge(r, 12, r, 15, "", f.small);
    s.Merge(r, 16, r, 17, "", f.small);
  });
  // These headings go on row 18, the heading row of the table above, over the columns its callback
  // added.
  s.Text(18, 11, "台数", f.header);
  s.Merge(18, 12, 18, 15, "揚重機等", f.header);
  s.Merge(18, 16, 18, 17, "担当者", f.header);
  // Starts at row 28, right after the delivery rows end at 27. Its heading is on 29 and its rows
  // run 30 to 35.
  TimedTable(s, 28, "■ 本日の行事・指示事項", "本日行事", 6,
             [&](int r) { s.Merge(r, 11, r, 17, "", f.small); });
  s.Merge(29, 11, 29, 17, "指示事項", f.header);
  s.Merge(37, 2, 37, 17, "■ 作業所配置図", f.section);
  // Rows 38 to 56 over B to Q form one merged cell, ending on the last row of the cover's print
  // area.
  s.Merge(38, 2, 56, 17, "", f.centre);
}

void MakeCover(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "作業指示書表紙");
  s.Widths(1, {2, 9, 18, 3.5, 1.5, 3.5, 2.5, 3.5, 1.5, 3.5, 6, 8, 6, 6, 7, 9, 9});
  s.Title(2, 2, 17, "作　業　指　示　書（表紙）");
  CoverTargets(s);
  CoverDeliveries(s);
  s.Heights(19, 35, 16);
  s.Page(false, 56, 17);
  // Made the active sheet, so the workbook opens on the cover.
  worksheet_activate(s.Sheet());
}

// One instruction block from row r: four rows, r to r + 3, over columns A to I, with column C
// merged down all four. Row r + 4 is left out as a spacer.
void Block(Form& s, int r) {
  const Formats& f = s.F();
  s.Merge(r, 1, r, 2, "", f.text);
  s.Merge(r + 1, 1, r + 1, 2, "", f.text);
  s.Text(r + 2, 1, "責任者", f.label);
  s.Text(r + 2, 2, "人工", f.label);
  s.Text(r + 3, 1, "", f.text);
  s.Text(r + 3, 2, "", f.number);
  s.Merge(r, 3, r + 3, 3, "", f.centre);
  for (int n = 0; n < 4; ++n) {
    s.Text(r + n, 4, "", f.small);
    s.Merge(r + n, 5, r + n, 6, "", f.small);
    s.Merge(r + n, 7, r + n, 9, "", f.small);
  }
}

void MakePage(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "作業指示書");
  s.Widths(1, {15, 6, 11, 34, 12, 12, 11, 11, 11});
  s.Merge(1, 1, 2, 6, "作　業　指　示　書", f.title);
  const char* const stamps[] = {"所長", "工事", "担当"};
  for (int i = 0; i < 3; ++i) {
    s.Text(1, 7 + i, stamps[i], f.label);
    s.Merge(2, 7 + i, 4, 7 + i, "", f.centre);
  }
  s.Text(6, 3, "作業日", f.label);
  s.Merge(6, 4, 6, 6, "", f.value);
  s.Merge(7, 1, 7, 6, "", f.value);
  s.Height(7, 18);
  s.Text(9, 1, "業者名／責任者", f.header);
  s.Text(9, 2, "予定\n人工", f.header);
  s.Text(9, 3, "職種", f.header);
  s.Text(9, 4, "作業内容（階・場所・内容）", f.header);
  s.Merge(9, 5, 9, 6, "内容コメント", f.header);
  s.Merge(9, 7, 9, 9, "安全留意点", f.header);
  s.Height(9, 24);
  // Blocks start at rows 10, 15, … 55, so the last one ends on row 58, the page's last printed
  // row.
  for (int k = 0; k < 10; ++k)
    Block(s, 10 + 5 * k);
  s.Heights(10, 58, 13.5);
  for (int k = 0; k < 10; ++k)
    s.Height(14 + 5 * k, 5);
  // With tall false the sheet fits one page wide but may run down as many pages as needed.
  s.Page(false, 58, 9, false);
  worksheet_hide(s.Sheet());
}

}  // namespace

// The cover is added first, so it is the first sheet; Finish then writes the book.
bool MakeBfrm(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  MakeCover(book, f);
  MakePage(book, f);
  return Finish(book, path);
}

}  // namespace korva::templates
