// The monthly day-labour report ("Dfrm", sheet 常傭月報, A1:Q52): days 1-12
// in columns A-E, 13-24 in F-J, 25-31 in K-Q, four rows per day.
#include "tools/templates/form_style.h"

namespace korva::templates {

namespace {

// One column group: day label, man-days, and `textCols` columns of work text.
void DayGroup(Form& s, int col, int firstDay, int lastDay, int textCols) {
  const Formats& f = s.F();
  s.Text(4, col, "日", f.header);
  s.Text(4, col + 1, "人工", f.header);
  s.Merge(4, col + 2, 4, col + 1 + textCols, "作　業　内　容", f.header);
  for (int d = firstDay; d <= lastDay; ++d) {
    const int r = 5 + 4 * (d - firstDay);
    s.Merge(r, col, r + 3, col, std::to_string(d) + "日", f.centre);
    s.Merge(r, col + 1, r + 3, col + 1, "", f.number);
    for (int n = 0; n < 4; ++n)
      s.Merge(r + n, col + 2, r + n, col + 1 + textCols, "", f.small);
  }
}

}  // namespace

bool MakeDfrm(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  Form s(book, f, "常傭月報");
  s.Widths(1, {4.5, 5.5, 8, 8, 8, 4.5, 5.5, 8, 8, 8, 4.5, 5.5, 4.8, 4.8, 4.8, 4.8, 4.8});
  s.Title(1, 1, 6, "常　傭　月　報");
  s.Text(1, 8, "職種", f.label);
  s.Merge(1, 9, 1, 12, "", f.value);
  s.Merge(2, 1, 2, 2, "対象月", f.label);
  s.Text(2, 3, "", f.value);
  s.Merge(2, 4, 2, 10, "", f.value);
  s.Merge(2, 12, 2, 13, "業者名", f.label);
  s.Merge(2, 14, 2, 17, "", f.value);
  DayGroup(s, 1, 1, 12, 3);
  DayGroup(s, 6, 13, 24, 3);
  DayGroup(s, 11, 25, 31, 5);
  s.Merge(33, 11, 33, 17, "備　　考", f.header);
  s.Merge(34, 11, 52, 17, "", f.text);
  s.Heights(5, 52, 13);
  // The month's total lies below the block the report writes, so it stays a formula.
  s.Merge(54, 11, 54, 12, "月　計", f.header);
  s.Formula(54, 13, "=SUM(B5:B52,G5:G52,L5:L32)", f.total);
  s.Page(false, 54, 17);
  return Finish(book, path);
}

}  // namespace korva::templates
