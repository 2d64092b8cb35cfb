// Rows and cells the file leaves unnumbered, and large sheets whose rows are
// kept as text until a report reads or writes them: each case runs with the
// sheet parsed whole and with its rows kept as text.
#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"
#include "reports/free_form_report.h"
#include "reports/site_book_fixture.h"
#include "reports/xlsx/sheet_rows.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

using engine::Value;
using test::TempDir;

namespace {

// SpreadsheetML main namespace, shared by the workbook root and the worksheet root that WriteBook
// writes.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook of one sheet "Data" whose sheetData holds `rows`.
std::string WriteBook(const std::string& path, const std::string& rows) {
  // Relationship-type namespace: "/officeDocument" and "/worksheet" are appended to it to form the
  // two relationship types.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
  // Writes the five parts a workbook needs. The package relationship leads to xl/workbook.xml,
  // whose sheet "Data" uses id rId1, and the workbook relationship with that id leads to
  // worksheets/sheet1.xml.
  test::WriteZip(
      path,
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
       {"_rels/.rels", "<Relationships xmlns=\"" + pkgRel + "\"><Relationship Id=\"rId1\" Type=\"" +
                           rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
       {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + rel +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" "
                               "r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"" + pkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml", std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" +
                                        rows + "</sheetData></worksheet>"}});
  // The path is returned so a case can build and name the file in one expression.
  return path;
}

// Removes every row number and cell reference that the position before it
// implies, as generators that leave them out write the sheet.
void Unnumber(const std::string& path) {
  // The loop takes each entry by reference, so the edits to `bytes` go straight back into
  // `entries` for the rewrite below.
  auto entries = test::ZipEntries(path);
  for (auto& [name, bytes] : entries) {
    // Only worksheet parts carry row and cell references; every other part is written back byte
    // for byte.
    if (!name.starts_with("xl/worksheets/sheet")) continue;
    pugi::xml_document doc;
    // parse_declaration keeps the XML declaration so that save writes it back. parse_ws_pcdata
    // keeps text made only of whitespace, such as a preserved-space string, which would otherwise
    // be lost.
    ASSERT_TRUE(doc.load_string(
        bytes.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata));
    // Number of the previous row, starting at 0 so that a first row numbered 1 is also left
    // unnumbered. Rows 1, 2, 5, 6 lose their numbers on 1, 2 and 6; row 5 keeps its number because
    // it does not follow 4.
    int row = 0;
    for (auto r : doc.child("worksheet").child("sheetData").children("row")) {
      const int number = r.attribute("r").as_int();
      if (number == row + 1) r.remove_attribute("r");
      // Tracks the row's own number, whether or not it was removed, so the next row is compared
      // with it.
      row = number;
      // Column positions start again in each row, so A is implied by the row start.
      int col = 0;
      for (auto c : r.children("c")) {
        // Column of the cell's own reference, taken before that reference may be removed.
        const int at = ParseA1(c.attribute("r").value())->col;
        if (at == col + 1) c.remove_attribute("r");
        col = at;
      }
    }
    std::ostringstream out;
    // format_raw with no indent adds no whitespace between elements. The sheet's text changes only
    // by the removed attributes.
    doc.save(out, "", pugi::format_raw);
    bytes = out.str();
  }
  // The old archive is deleted, and the edited entries are written back under the same path.
  std::filesystem::remove(path);
  test::WriteZip(path, entries);
}

// Runs a case with the rows parsed whole or kept as text.
class SheetRowsTest : public ::testing::TestWithParam<bool> {
 protected:
  // The current threshold is saved before the case changes it. With 0, every sheet qualifies to
  // have its rows kept as text. With the largest size_t, no sheet does, so each sheet is parsed
  // whole.
  void SetUp() override {
    before_ = RowTextFrom();
    SetRowTextFrom(GetParam() ? 0 : std::numeric_limits<size_t>::max());
  }
  // Restores the saved threshold, so cases outside this suite run with the setting they had
  // before.
  void TearDown() override { SetRowTextFrom(before_); }

 private:
  size_t before_ = 0;
};

// Suffix for each instantiation's name: true gives RowsAsText and false gives Whole.
std::string ModeName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "RowsAsText" : "Whole";
}

// Row 2 numbered with unnumbered cells around a numbered one, row 3
// unnumbered, row 6 numbered, row 7 unnumbered again.
constexpr const char* kUnnumbered =
    "<row r=\"2\"><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>5</v></c>"
    "<c r=\"E2\"><v>7</v></c><c><v>8</v></c></row>"
    "<row><c><v>1</v></c><c r=\"C3\"><v>3</v></c></row>\n"
    "<row r=\"6\"><c r=\"B6\"><v>6</v></c></row>"
    "<row><c><v>9</v></c></row>";

}  // namespace

// The unnumbered rows and cells of kUnnumbered resolve as follows. Row 2's cells are A2, B2, then
// the numbered E2 and the F2 that follows it. The unnumbered row after row 2 becomes row 3, with
// A3 and the numbered C3. The last row follows row 6, so it becomes row 7 with A7.
TEST_P(SheetRowsTest, UnnumberedRowsAndCellsStandWhereTheyFollow) {
  TempDir dir;
  const std::string path = WriteBook(dir.File("book.xlsx"), kUnnumbered);
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("Data");
    // The block starts at A1, so each index pair matches the sheet's own row and column.
    const Array a = ws->Range("A1", "F7").Value();
    ASSERT_EQ(a.Rows(), 7);
    EXPECT_EQ(a(2, 1).AsText(), "a");
    EXPECT_EQ(a(2, 2).AsReal(), 5);
    // C2 lies between B2 and the numbered E2, and no cell fills it.
    EXPECT_TRUE(a(2, 3).IsNull());
    EXPECT_EQ(a(2, 5).AsReal(), 7);
    EXPECT_EQ(a(2, 6).AsReal(), 8);
    EXPECT_EQ(a(3, 1).AsReal(), 1);
    EXPECT_EQ(a(3, 3).AsReal(), 3);
    EXPECT_EQ(a(6, 2).AsReal(), 6);
    EXPECT_EQ(a(7, 1).AsReal(), 9);
    // Written: unnumbered cells, a new cell between them and a new row.
    ASSERT_TRUE(ws->Range("B2").SetValue("x"));
    ASSERT_TRUE(ws->Range("D2").SetValue(4));
    ASSERT_TRUE(ws->Range("A4").SetValue("new"));
    ASSERT_TRUE(ws->Range("A7").SetValue(10));
    ASSERT_TRUE(ws->Range("C7").SetValue(11));
    ASSERT_TRUE(wb->Close(true));
  }
  // Every saved cell carries its reference, in column order.
  const std::string sheet = test::Part(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<c r=\"A2\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"A3\""), std::string::npos) << sheet;
  // D2 must be saved before E2: a cell inserted between existing ones keeps column order.
  EXPECT_LT(sheet.find("r=\"D2\""), sheet.find("r=\"E2\"")) << sheet;
  // No bare <row> or <c> may remain: once saved, every position is explicit.
  EXPECT_EQ(sheet.find("<row>"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("<c>"), std::string::npos) << sheet;

  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  const Array a = wb->Worksheets("Data")->Range("A1", "F7").Value();
  EXPECT_EQ(a(2, 1).AsText(), "a");
  EXPECT_EQ(a(2, 2).AsText(), "x");
  EXPECT_EQ(a(2, 4).AsReal(), 4);
  EXPECT_EQ(a(2, 5).AsReal(), 7);
  EXPECT_EQ(a(3, 3).AsReal(), 3);
  EXPECT_EQ(a(4, 1).AsText(), "new");
  EXPECT_EQ(a(7, 1).AsReal(), 10);
  EXPECT_EQ(a(7, 3).AsReal(), 11);

  // The remaining checks compare against what LibreOffice displays, so they need soffice and are
  // skipped without it.
  if (!test::HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  test::ShownSheet shown(dir, path, "Data");
  ASSERT_TRUE(shown.Loaded());
  EXPECT_EQ(shown.At(2, 1), "a");
  EXPECT_EQ(shown.At(2, 2), "x");
  EXPECT_EQ(shown.At(2, 4), "4");
  EXPECT_EQ(shown.At(2, 5), "7");
  // F2 was never written, but it still shows at the position it was read from.
  EXPECT_EQ(shown.At(2, 6), "8");
  EXPECT_EQ(shown.At(3, 1), "1");
  EXPECT_EQ(shown.At(3, 3), "3");
  EXPECT_EQ(shown.At(4, 1), "new");
  EXPECT_EQ(shown.At(6, 2), "6");
  EXPECT_EQ(shown.At(7, 1), "10");
  EXPECT_EQ(shown.At(7, 3), "11");
}

// Rows kept as text go back as they were read; rows written, rows between
// them and formula results dropped from rows never written come out right.
TEST_P(SheetRowsTest, RowsNotWrittenKeepTheirText) {
  TempDir dir;
  // Double spaces, a spans attribute, a space before '>', a single-quoted attribute, an entity and
  // preserved spaces around non-ASCII text. Rewriting this row through a parser would change its
  // bytes, so finding it unchanged shows the row's text went out as read.
  const std::string odd =
      "<row r=\"3\"  spans=\"1:2\" ><c r=\"A3\" t='inlineStr'><is><t "
      "xml:space=\"preserve\"> 鉄筋 &amp; 型枠 </t></is></c></row>";
  const std::string path = WriteBook(
      dir.File("book.xlsx"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>\n" + odd +
                                 "\n<row r=\"5\"><c r=\"A5\"><f>A1*2</f><v>2</v></c></row>"
                                 "<row r=\"8\"><c r=\"A8\"><v>8</v></c></row><row r=\"9\"/>");
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("Data");
    ASSERT_TRUE(ws->Range("B8").SetValue("b8"));
    ASSERT_TRUE(ws->Range("A6").SetValue(6));
    ASSERT_TRUE(ws->Range("A10").SetValue(10));
    ASSERT_TRUE(wb->Close(true));
  }
  const std::string sheet = test::Part(path, "xl/worksheets/sheet1.xml");
  // Only the text mode promises the exact bytes; a sheet parsed whole may write the row in another
  // form.
  if (GetParam()) {
    EXPECT_NE(sheet.find(odd), std::string::npos) << sheet;
  }
  // Row 5 is never written, but its cached result <v>2</v> must be gone, leaving the formula alone
  // before </c>.
  EXPECT_NE(sheet.find("<f>A1*2</f></c>"), std::string::npos) << sheet;
  std::vector<size_t> at;
  // The rows read (1, 3, 5, 8, 9) and the rows written (6, 10) must all appear. Row 6 goes between
  // 5 and 8, and row 10 goes after the empty row 9.
  for (int row : {1, 3, 5, 6, 8, 9, 10})
    at.push_back(sheet.find("<row r=\"" + std::to_string(row) + "\""));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << sheet;
  // is_sorted alone would pass a missing row, because npos is the largest value and sorts last;
  // this count catches it.
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << sheet;

  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  const Array a = wb->Worksheets("Data")->Range("A1", "B10").Value();
  // The entity is decoded and the leading and trailing spaces survive.
  EXPECT_EQ(a(3, 1).AsText(), " 鉄筋 & 型枠 ");
  EXPECT_EQ(a(6, 1).AsReal(), 6);
  EXPECT_EQ(a(8, 1).AsReal(), 8);
  EXPECT_EQ(a(8, 2).AsText(), "b8");
  EXPECT_EQ(a(10, 1).AsReal(), 10);
}

// Shared formulas kept as text are split when the sheet first changes, and
// rows inserted into such a sheet move every row below.
TEST_P(SheetRowsTest, SharedFormulasAndInsertedRows) {
  TempDir dir;
  const std::string path =
      WriteBook(dir.File("book.xlsx"),
                "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
                "si=\"0\">A1*2</f><v>2</v></c></row>"
                "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" "
                "si=\"0\"/><v>4</v></c></row>"
                "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" "
                "si=\"0\"/><v>6</v></c></row>"
                "<row r=\"20\"><c r=\"A20\"><v>20</v></c></row>");
  {
    // C20 is written first, so the sheet has already changed when row 2 is copied and pasted as a
    // new row 10. Row 20 then moves down to 21 with its new cell.
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("Data");
    ASSERT_TRUE(ws->Range("C20").SetValue("c"));
    ASSERT_TRUE(ws->Rows(2).Copy());
    ASSERT_TRUE(ws->Rows(10).Insert(xlShiftDown));
    ASSERT_TRUE(wb->Close(true));
  }
  const std::string sheet = test::Part(path, "xl/worksheets/sheet1.xml");
  // No shared formula survives: B2 and B3 now carry their own formulas.
  EXPECT_EQ(sheet.find("shared"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<f>A3*2</f>"), std::string::npos) << sheet;
  // The copied B2 formula moves eight rows along with its paste, from A2*2 to A10*2.
  EXPECT_NE(sheet.find("<f>A10*2</f>"), std::string::npos) << sheet;
  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  const Array a = wb->Worksheets("Data")->Range("A1", "C21").Value();
  // A10 holds row 2's copied value 2.
  EXPECT_EQ(a(10, 1).AsReal(), 2);
  EXPECT_EQ(a(21, 1).AsReal(), 20);
  EXPECT_EQ(a(21, 3).AsText(), "c");
}

// Damage anywhere in a sheet's rows is found when the sheet is first used,
// whether or not the damaged row is read.
TEST_P(SheetRowsTest, DamagedRowsAreRefused) {
  // Three damaged sheets. The first has a <v> closed by </c> in row 5. The second has row 1048577,
  // one past the sheet's last row 1048576. The third has an unnumbered row after 1048576, which
  // would be 1048577.
  TempDir dir;
  for (const char* rows :
       {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"5\"><c><v>2</c></row>",
        "<row r=\"1\"/><row r=\"1048577\"><c><v>1</v></c></row>",
        "<row r=\"1048576\"/><row><c><v>1</v></c></row>"}) {
    // Each case reuses bad.xlsx, which is removed at the end of the iteration.
    const std::string path = WriteBook(dir.File("bad.xlsx"), rows);
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr) << rows;
    Worksheet* ws = wb->Worksheets("Data");
    // A1 is undamaged in every case, yet the first write still fails with error 1004, because the
    // check covers all the rows.
    EXPECT_FALSE(ws->Range("A1").SetValue(3)) << rows;
    EXPECT_EQ(Err().number, 1004) << rows;
    // Closes without saving, so the damaged file is not written.
    ASSERT_TRUE(wb->Close(false));
    std::filesystem::remove(path);
  }
}

// Runs every case above twice: false gives the Whole mode and true gives the RowsAsText mode.
INSTANTIATE_TEST_SUITE_P(Modes, SheetRowsTest, ::testing::Bool(), ModeName);

}  // namespace korva::xlsx

namespace korva::test {

// The free-form report filling a site's workbook written without cell
// references: the figures land in the cells the settings name.
class UnnumberedSiteBook : public SiteBookTest {};

TEST_F(UnnumberedSiteBook, FreeFormReportFillsTheRightCells) {
  // Rewrites the fixture's free-form workbook in place. The two asserts that follow confirm that
  // C5 and row 6 lost their references.
  xlsx::Unnumber(freeForm);
  const std::string unnumbered = Part(freeForm, "xl/worksheets/sheet1.xml");
  ASSERT_EQ(unnumbered.find("<c r=\"C5\""), std::string::npos);
  ASSERT_EQ(unnumbered.find("<row r=\"6\""), std::string::npos);
  Map(1, 1, "XL任意帳票", "B5");
  Map(1, 2, "XL任意帳票", "B7");
  Log(1, "2025/02/20", 1, 1, "4");
  Log(1, "2025/03/10", 1, 1, "2");
  Log(1, "2025/03/05", 1, 2, "3");
  // Only the 2 and 3 logged inside the report's period reach C5 and C7; the 4 logged earlier is
  // not in C5.
  ASSERT_EQ(帳票_任意帳票::OutputReport("2025/03/01", "2025/03/31", Tou{1, "A棟"}),
            reports::RunResult::Done)
      << FirstMessage();
  EXPECT_EQ(FirstMessage(), "転送処理は終了しました");
  // The block starts at B5, so t(1, 1) is B5 and t(3, 2) is C7.
  const xlsx::Array t = ReadBlock(freeForm, kFreeSheet, "B5", "E38");
  EXPECT_EQ(t(1, 1).AsText(), "とび・土工");
  EXPECT_EQ(t(1, 2).AsReal(), 2.0);
  EXPECT_EQ(t(1, 3).AsReal(), 6.0);
  EXPECT_EQ(t(3, 2).AsReal(), 3.0);

  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  ShownSheet shown(dir, freeForm, kFreeSheet);
  ASSERT_TRUE(shown.Loaded());
  EXPECT_EQ(shown.At(5, 2), "とび・土工");
  EXPECT_EQ(shown.At(5, 3), "2.0");
  EXPECT_EQ(shown.At(5, 4), "6.0");
  EXPECT_EQ(shown.At(7, 3), "3.0");
  EXPECT_EQ(shown.At(36, 3), "5.0");  // the totals sum rows 5 to 34
  EXPECT_EQ(shown.At(36, 4), "9.0");
}

}  // namespace korva::test
