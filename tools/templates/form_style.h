// Formats and layout helpers shared by the report forms. Rows and columns
// are 1-based here, as on the printed form.
#pragma once

#include <initializer_list>
#include <string>

#include <xlsxwriter.h>

namespace korva::templates {

// Every form uses one Japanese font so printed pages look alike.
inline constexpr const char* kFont = "ＭＳ Ｐゴシック";

struct Formats {
  lxw_format* title;    // large centred heading
  lxw_format* header;   // shaded, boxed column heading
  lxw_format* label;    // boxed caption
  lxw_format* text;     // boxed text, left
  lxw_format* centre;   // boxed text, centred
  lxw_format* minute;   // boxed, centred, two-digit minutes ("05", "00")
  lxw_format* small;    // boxed small text, shrinks to fit
  lxw_format* number;   // boxed figure, zero shown empty
  lxw_format* count;    // boxed whole count (vehicles, days), zero shown empty
  lxw_format* total;    // boxed bold figure
  lxw_format* value;    // underlined entry field
  lxw_format* section;  // band across the form
};

Formats MakeFormats(lxw_workbook* book);

class Form {
 public:
  Form(lxw_workbook* book, const Formats& f, const char* name);
  lxw_worksheet* Sheet() const { return ws_; }
  const Formats& F() const { return f_; }

  void Text(int row, int col, const std::string& text, lxw_format* fmt);
  void Number(int row, int col, double value, lxw_format* fmt);
  void Formula(int row, int col, const std::string& formula, lxw_format* fmt);
  void Merge(int r1, int c1, int r2, int c2, const std::string& text, lxw_format* fmt);
  // Empty cells carrying the format, so entries written later are boxed too.
  void Fill(int r1, int c1, int r2, int c2, lxw_format* fmt);
  // A row of column headings from `col` rightwards.
  void Heads(int row, int col, std::initializer_list<const char*> texts);
  // The form's title across columns c1 to c2.
  void Title(int row, int c1, int c2, const std::string& text);
  void Widths(int firstCol, std::initializer_list<double> widths);
  void Height(int row, double points);
  void Heights(int r1, int r2, double points);
  // A4, margins of a site office form, centred, fitted to one page wide
  // (and to one page tall unless tall is false); print area as given.
  void Page(bool landscape, int lastRow, int lastCol, bool tall = true);

 private:
  lxw_workbook* book_;
  const Formats& f_;
  lxw_worksheet* ws_;
};

bool MakeAfrm(const std::string& path);
bool MakeEfrm(const std::string& path);
bool MakeBfrm(const std::string& path);
bool MakeDfrm(const std::string& path);
bool MakeAttendance(const std::string& path);
bool MakeConstructionReport(const std::string& path);
bool MakeCompletionReport(const std::string& path);

// Closes the workbook; false (with a line on stderr) when it could not be written.
bool Finish(lxw_workbook* book, const std::string& path);

// Trades of a typical building site, used as item rows of the sample workbooks.
extern const char* const kSampleTrades[];
extern const int kSampleTradeCount;

}  // namespace korva::templates
