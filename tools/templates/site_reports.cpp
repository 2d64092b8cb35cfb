// Sample workbooks a site keeps: the construction report (工事報告書, sheets
// 3工事日誌 and 4-1 工事進捗説明書) and the completion report meeting workbook
// (工事完了報告会, the free-form table B5:E38 and the sheet 歩掛り).
#include "tools/templates/form_style.h"

namespace korva::templates {

namespace {

// Item names in column B from `first`, one per row, `spare` empty rows, then
// a 合計 row whose columns C and D sum the rows above; returns the total row.
int ItemTable(Form& s, int first, int items, int spare) {
  const Formats& f = s.F();
  for (int i = 0; i < items + spare; ++i) {
    const int r = first + i;
    s.Text(r, 2, i < items && i < kSampleTradeCount ? kSampleTrades[i] : "", f.text);
    s.Fill(r, 3, r, 5, f.number);
  }
  const int total = first + items + spare;
  s.Text(total, 2, "合　計", f.header);
  const std::string span = std::to_string(first) + ":";
  s.Formula(total, 3, "=SUM(C" + span + "C" + std::to_string(total - 1) + ")", f.total);
  s.Formula(total, 4, "=SUM(D" + span + "D" + std::to_string(total - 1) + ")", f.total);
  s.Fill(total, 5, total, 5, f.total);
  return total;
}

void Journal(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "3工事日誌");
  s.Widths(1, {3, 22, 12, 12, 20});
  s.Title(2, 2, 5, "工　事　日　誌");
  s.Heads(5, 2, {"職　種", "今回人工", "累計人工", "備　考"});
  // Rows 6 to 38: the row count the construction report assumes by default.
  const int total = ItemTable(s, 6, 33, 0);
  s.Heights(6, total, 16);
  s.Page(false, total, 5);
}

void Progress(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "4-1 工事進捗説明書");
  s.Widths(1, {6, 5, 8, 80});
  s.Title(1, 1, 4, "工　事　進　捗　説　明　書");
  s.Heads(2, 1, {"日", "曜", "天候", "主な作業内容"});
  for (int d = 1; d <= 31; ++d) {
    s.Text(2 + d, 1, std::to_string(d) + "日", f.centre);
    s.Fill(2 + d, 2, 2 + d, 3, f.centre);
    s.Text(2 + d, 4, "", f.small);
  }
  s.Heights(3, 33, 18);
  s.Page(true, 33, 4);
}

void Completion(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "工事完了報告");
  s.Widths(1, {3, 22, 12, 12, 12});
  s.Title(2, 2, 5, "工事完了報告会　人工集計表");
  s.Heads(4, 2, {"職　種", "今回人工", "前回迄人工", "総人工"});
  // Items in rows 5 to 34, one spare row, totals in row 36, as the
  // free-form table (B5 to B38) expects.
  ItemTable(s, 5, 30, 1);
  s.Fill(37, 2, 38, 5, f.text);
  s.Heights(5, 38, 16);
  s.Page(false, 38, 5);
}

void Productivity(lxw_workbook* book, const Formats& f) {
  Form s(book, f, "歩掛り");
  s.Widths(17, {12, 18, 7, 8, 7, 7, 7, 7});
  s.Title(1, 17, 24, "歩　掛　り　表");
  s.Fill(3, 17, 3, 24, f.header);
  s.Fill(4, 17, 102, 18, f.text);
  // Days and vehicles are counted whole; man-days keep their decimal.
  s.Fill(4, 19, 102, 19, f.count);
  s.Fill(4, 20, 102, 20, f.number);
  s.Fill(4, 21, 102, 24, f.count);
  s.Page(false, 102, 24, false);
  worksheet_print_area(s.Sheet(), 0, 16, 101, 23);
}

}  // namespace

bool MakeConstructionReport(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  Journal(book, f);
  Progress(book, f);
  return Finish(book, path);
}

bool MakeCompletionReport(const std::string& path) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) return false;
  const Formats f = MakeFormats(book);
  Completion(book, f);
  Productivity(book, f);
  return Finish(book, path);
}

}  // namespace korva::templates
