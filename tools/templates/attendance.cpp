// The default attendance workbook (出面報告書, sheet 出面報告書): item names
// in column C from row 7, closed by the 合計 row whose label stands in the
// item column too (the item reader stops at the first text ending in 計);
// period and cumulative man-days in columns E and F.
#include "tools/templates/form_style.h"

namespace korva::templates {

bool MakeAttendance(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  Form s(book, f, "出面報告書");
  s.Widths(1, {2, 5, 20, 8, 12, 12, 16});
  s.Title(2, 3, 7, "出面報告書");
  s.Text(4, 3, "工事名称", f.label);
  s.Merge(4, 4, 4, 7, "", f.value);
  s.Heads(6, 2, {"No", "職　種", "単位", "当月", "累　計", "備　考"});
  const int items = 24;
  for (int i = 0; i < items; ++i) {
    const int r = 7 + i;
    s.Number(r, 2, i + 1, f.centre);
    s.Text(r, 3, kSampleTrades[i], f.text);
    s.Text(r, 4, "人工", f.centre);
    s.Fill(r, 5, r, 6, f.number);
    s.Text(r, 7, "", f.text);
  }
  const int total = 7 + items;
  // Columns B to D look as one cell: B empty, the label merged over C:D.
  s.Fill(total, 2, total, 2, f.header);
  s.Merge(total, 3, total, 4, "合　計", f.header);
  s.Formula(total, 5, "=SUM(E7:E" + std::to_string(total - 1) + ")", f.total);
  s.Formula(total, 6, "=SUM(F7:F" + std::to_string(total - 1) + ")", f.total);
  s.Text(total, 7, "", f.text);
  s.Heights(7, total, 18);
  s.Page(false, total + 1, 7);
  return Finish(book, path);
}

}  // namespace korva::templates
