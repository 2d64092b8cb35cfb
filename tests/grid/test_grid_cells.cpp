// Cell types: what a cell stores for a written, typed or pasted text, and
// the clipboard text format.
#include <gtest/gtest.h>

#include "app/grid/grid_cell.h"
#include "app/grid/grid_clipboard.h"

namespace korva::grid {
namespace {

// One table row: the cell type handed to NormalizeText, the raw input, whether it is accepted, the
// text NormalizeText writes, and what DisplayText makes of that written text. The last two are
// only read when accepted is true.
struct Case {
  const char* name;
  CellType type;
  const char* in;
  bool accepted;
  const char* stored;  // when accepted
  const char* shown;
};

TEST(GridCellTypes, NormalizeAndShow) {
  const CellType vehicles = CellType::MakeInteger(-99999999, 99999999);
  const CellType safety = CellType::MakeInteger(0, 99);
  // The first argument is the count of decimal places: manDays pads "3" to "3.0", money pads
  // "-1234" to "-1234.00". Only money passes the trailing true, and only money's DisplayText
  // groups thousands.
  const CellType manDays = CellType::MakeDecimal(1, -999999.9, 999999.9);
  const CellType money = CellType::MakeDecimal(2, -99999.99, 99999.99, true);
  // Edit text is cut to five characters, so six kana are stored as their first five.
  const CellType name = CellType::MakeEdit(5);
  const Case cases[] = {
      {"int plain", vehicles, "12", true, "12", "12"},
      {"int full-width digits", vehicles, "１２", true, "12", "12"},
      {"int full-width minus", vehicles, "－３", true, "-3", "-3"},
      {"int letters refused", vehicles, "12a", false, "", ""},
      {"int decimal refused", vehicles, "1.5", false, "", ""},
      {"int top bound", safety, "99", true, "99", "99"},
      {"int above bound refused", safety, "100", false, "", ""},
      {"int below bound refused", safety, "-1", false, "", ""},
      {"int empty clears", safety, "", true, "", ""},
      {"dec places padded", manDays, "3", true, "3.0", "3.0"},
      {"dec rounded half up", manDays, "2.25", true, "2.3", "2.3"},
      {"dec bound", manDays, "999999.9", true, "999999.9", "999999.9"},
      {"dec above bound refused", manDays, "1000000", false, "", ""},
      {"dec letters refused", manDays, "abc", false, "", ""},
      {"dec no minus zero", manDays, "-0.01", true, "0.0", "0.0"},
      {"dec thousands shown", money, "12345.5", true, "12345.50", "12,345.50"},
      {"dec separators typed", money, "12,345.5", true, "12345.50", "12,345.50"},
      {"dec negative grouped", money, "-1234", true, "-1234.00", "-1,234.00"},
      {"text cut to max", name, "あいうえおか", true, "あいうえお", "あいうえお"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker text shows whether a refused input left the output untouched.
    QString out = QStringLiteral("untouched");
    const bool ok = NormalizeText(c.type, QString::fromUtf8(c.in), &out);
    EXPECT_EQ(ok, c.accepted);
    if (!ok) {
      EXPECT_EQ(out, QStringLiteral("untouched"));
      continue;
    }
    EXPECT_EQ(out, QString::fromUtf8(c.stored));
    // DisplayText is given the stored form, so grouping is added on display only: "12,345.5" is
    // stored as "12345.50" and shown as "12,345.50".
    EXPECT_EQ(DisplayText(c.type, out), QString::fromUtf8(c.shown));
  }
}

TEST(GridClipboardText, RoundTripsAwkwardCells) {
  const std::vector<QStringList> rows = {
      {"型枠", "1.5", ""},
      {"tab\there", "line\nbreak", "\"quoted\""},
  };
  const QString text = ToTabText(rows);
  // Cells are joined by tabs and a row ends in CRLF, so the empty third cell leaves a tab before
  // the line end.
  EXPECT_TRUE(text.startsWith(QStringLiteral("型枠\t1.5\t\r\n")));
  // Cells holding a tab, a line break or quotes must come back unchanged.
  EXPECT_EQ(FromTabText(text), rows);
}

TEST(GridClipboardText, ReadsSpreadsheetLineEnds) {
  const std::vector<QStringList> expected = {{"a", "b"}, {"c", ""}};
  // Rows may end in LF or CRLF, and the last line end is optional. A tab at the end of a row still
  // yields an empty last cell, and empty text yields no rows.
  EXPECT_EQ(FromTabText(QStringLiteral("a\tb\nc\t\n")), expected);
  EXPECT_EQ(FromTabText(QStringLiteral("a\tb\r\nc\t")), expected);
  EXPECT_TRUE(FromTabText(QString()).empty());
}

}  // namespace
}  // namespace korva::grid
