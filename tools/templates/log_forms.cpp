// The work log ("Afrm", sheet 作業日誌) and the monthly attendance sheet
// ("Efrm", sheet 出面月報): one trade per row from row 7 to row 72, totals
// in row 73.
#include "tools/templates/form_style.h"

namespace korva::templates {

namespace {

// The texts that differ between the two forms. memoArea adds the memo, date and weather block in
// G58:J73, which ends the vehicle columns at row 57 instead of row 72.
struct LogSpec {
  const char* sheet;
  const char* title;
  const char* dayLabel;
  const char* manDays;
  bool memoArea;
};

// Four approval captions go in `row` from `col` rightwards, each above an empty box merged over
// the next two rows.
void Stamps(Form& s, int row, int col) {
  const char* const titles[] = {"所長", "工事", "主任", "担当"};
  for (int i = 0; i < 4; ++i) {
    s.Text(row, col + i, titles[i], s.F().label);
    s.Merge(row + 1, col + i, row + 2, col + i, "", s.F().centre);
  }
}

// Rows 58 to 73 of columns G to J: memos, date and weather on the work log.
void MemoArea(Form& s) {
  const Formats& f = s.F();
  s.Merge(58, 7, 58, 10, "連　絡　事　項", f.header);
  for (int r = 59; r <= 68; ++r)
    s.Merge(r, 7, r, 10, "", f.small);
  s.Merge(69, 7, 69, 10, "", f.centre);
  // Row 70 names the four vehicle kinds and row 71 holds their whole-number counts.
  const char* const machines[] = {"特殊", "大型", "中型", "小型"};
  for (int i = 0; i < 4; ++i)
    s.Text(70, 7 + i, machines[i], f.label);
  s.Fill(71, 7, 71, 10, f.count);
  const char* const weather[] = {"天候", "最高", "最低", "平均"};
  for (int i = 0; i < 4; ++i)
    s.Text(72, 7 + i, weather[i], f.label);
  // In row 73, column G is a centred text cell under the weather caption and H to J are bold
  // figures under the captions of row 72.
  s.Text(73, 7, "", f.centre);
  s.Fill(73, 8, 73, 10, f.total);
}

// Builds one workbook holding one sheet. It returns false when the workbook cannot be created;
// otherwise Finish reports whether it was written.
bool MakeLog(const std::string& path, const LogSpec& spec) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  Form s(book, f, spec.sheet);
  // Ten widths, for columns A to J.
  s.Widths(1, {9, 13, 6.5, 6.5, 14, 38, 5.5, 5.5, 5.5, 5.5});
  s.Title(1, 1, 6, spec.title);
  Stamps(s, 1, 7);
  s.Text(3, 1, "工事名称", f.label);
  s.Merge(3, 2, 3, 6, "", f.value);
  s.Text(4, 1, spec.dayLabel, f.label);
  s.Merge(4, 2, 4, 6, "", f.value);
  s.Merge(5, 7, 5, 10, "搬入車両（台）", f.header);
  s.Heads(6, 1,
          {"工種", "職種", spec.manDays, "累計\n人工", "業者名", "作業内容", "特殊", "大型", "中型",
           "小型"});
  s.Height(6, 24);
  // Rows 7 to 72 give 66 trade rows: A and B take small text, C and D take man-day figures, and E
  // and F take small text.
  s.Fill(7, 1, 72, 2, f.small);
  s.Fill(7, 3, 72, 4, f.number);
  s.Fill(7, 5, 72, 6, f.small);
  // Vehicle counts are whole numbers.
  s.Fill(7, 7, spec.memoArea ? 57 : 72, 10, f.count);
  if (spec.memoArea) MemoArea(s);
  s.Heights(7, 73, 11.25);
  s.Merge(73, 1, 73, 2, "合　　計", f.header);
  // The totals cover only the 66 entry rows, so row 73 never sums itself.
  s.Formula(73, 3, "=SUM(C7:C72)", f.total);
  s.Formula(73, 4, "=SUM(D7:D72)", f.total);
  s.Text(73, 5, spec.memoArea ? "本日の主な作業" : "", f.label);
  s.Text(73, 6, "", f.small);
  // Without the memo area, G73:J73 are boxed bold cells with no formula.
  if (!spec.memoArea) s.Fill(73, 7, 73, 10, f.total);
  // Portrait, with the print area ending at row 73, column J.
  s.Page(false, 73, 10);
  return Finish(book, path);
}

}  // namespace

bool MakeAfrm(const std::string& path) {
  // The work log: a day label and the memo area.
  return MakeLog(path, {"作業日誌", "作　業　日　誌", "日　付", "本日\n人工", true});
}

bool MakeEfrm(const std::string& path) {
  // The monthly attendance sheet: a period label, per-period man-days and no memo area.
  return MakeLog(path, {"出面月報", "出　面　月　報", "期　間", "期間\n人工", false});
}

}  // namespace korva::templates
