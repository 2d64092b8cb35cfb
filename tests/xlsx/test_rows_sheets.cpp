// Row copy and insert, page breaks, and sheet copy, delete, rename and hide.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

using engine::Value;
using test::Part;
using test::TempDir;
namespace fs = std::filesystem;

// The instruction sheet's page making: copy the hidden page before the
// first sheet, then per further page copy rows 1-58, insert them below and
// break the page above them.
TEST(XlsxRowsSheets, InstructionPagesFromTemplate) {
  TempDir dir;
  const std::string path = dir.File("コルバ.xlsx");
  fs::copy_file(test::Template("Bfrm.xlsx"), path);
  Application app;
  Workbook* wb = app.Workbooks().Open(path, false);
  ASSERT_NE(wb, nullptr);
  Worksheet* page = wb->Worksheets("作業指示書");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->Visible());
  // Three pages mean two page breaks, and copy mode ends off once the pages are made.
  Worksheet* out = test::MakeInstructionPages(wb, 3);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(app.CutCopyMode());
  EXPECT_EQ(out->HPageBreaks().Count(), 2);
  Array block = page->Range("A1", "I58").Value();
  block(7, 1) = "テスト工事";
  block(10, 1) = "山田建設";
  // Page 2 is rows 59-116, so the block's rows 7 and 10 land on rows 65 and 68.
  EXPECT_TRUE(app.Range(out->Cells(59, 1), out->Cells(116, 9)).SetValue(block));
  // This sheet is activated before the save, so the reopened workbook shows which sheet was
  // active.
  EXPECT_TRUE(wb->Worksheets(2)->Activate());
  EXPECT_TRUE(wb->Close(true));

  Workbook* again = app.Workbooks().Open(path, true);
  ASSERT_NE(again, nullptr);
  // The copy stands before the cover and is named with a plain 2, not " (2)".
  EXPECT_EQ(again->Worksheets(1)->Name(), "作業指示書2");
  EXPECT_EQ(again->Worksheets(2)->Name(), "作業指示書表紙");
  EXPECT_EQ(again->ActiveSheet(), again->Worksheets(2));
  const Array a = again->Worksheets(1)->Range("A1", "I174").Value();
  EXPECT_EQ(a(65, 1), Value("テスト工事"));
  EXPECT_EQ(a(68, 1), Value("山田建設"));
  // Page 3 starts at row 117, so block row 9 is row 125.
  EXPECT_EQ(a(9 + 116, 1), Value("業者名／責任者"));  // third page's heading row
  // The copied sheet is stored as sheet3.xml, although it stands first.
  const std::string sheet = Part(path, "xl/worksheets/sheet3.xml");
  // A1:F2 reappears 58 and 116 rows lower, once per page; C126:C129 is the third page's copy of
  // C10:C13.
  for (const char* merge : {"A1:F2", "A59:F60", "A117:F118", "C126:C129"})
    EXPECT_NE(sheet.find(std::string("ref=\"") + merge + "\""), std::string::npos) << merge;
  // Break ids are the rows just above each new page: 58 and 116.
  EXPECT_NE(sheet.find("<brk id=\"58\""), std::string::npos);
  EXPECT_NE(sheet.find("<brk id=\"116\""), std::string::npos);
  // Row 72 is row 14 of page 2, and its template height was copied with it.
  EXPECT_NE(test::RowTag(sheet, 72).find("ht=\"5\""),
            std::string::npos);  // spacer height came along
  const std::string book = Part(path, "xl/workbook.xml");
  // Print areas are names local to a sheet, with localSheetId counting from 0 in sheet order.
  EXPECT_NE(book.find("localSheetId=\"0\">'作業指示書2'!$A:$I"), std::string::npos);
  EXPECT_NE(book.find("localSheetId=\"1\">'作業指示書表紙'!$A$1:$Q$56"), std::string::npos);
}

// Inserting in the middle moves everything below: formulas here and on
// other sheets, merges and the print area.
TEST(XlsxRowsSheets, InsertShiftsReferencesBelow) {
  // Rows 1-2 are copied in at row 5, then one empty row goes in at row 1. A row at or above 4 ends
  // one lower and a row at 5 or below ends three lower: A9 becomes A12, A5:B5 becomes A8:B8,
  // Other's Data!A8 becomes Data!A11, and the print area ends at row 23 instead of 20.
  TempDir dir;
  const std::string path = test::MakeFixture(dir.File("f.xlsx"));
  Application app;
  Workbook* wb = app.Workbooks().Open(path, false);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets("Data");
  EXPECT_TRUE(ws->Rows(1, 2).Copy());
  EXPECT_TRUE(ws->Rows(5).Insert());
  // Copy mode stays on after an insert, so the same rows could go in again. It is turned off so
  // that the next insert adds an empty row.
  EXPECT_TRUE(app.CutCopyMode());
  app.SetCutCopyMode(false);
  EXPECT_TRUE(ws->Rows(1).Insert());  // one empty row without copied rows
  EXPECT_TRUE(wb->Close(true));
  const std::string sheet = Part(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>SUM(A2:A12)</f>"), std::string::npos);
  EXPECT_NE(sheet.find("ref=\"A8:B8\""), std::string::npos);
  // Rows 6 and 7 are the copies of rows 1 and 2 and brought their height; row 8, the old row 5,
  // has none.
  EXPECT_NE(test::RowTag(sheet, 6).find("ht=\"30\""), std::string::npos);
  EXPECT_NE(test::RowTag(sheet, 7).find("ht=\"30\""), std::string::npos);
  EXPECT_EQ(test::RowTag(sheet, 8).find("ht="), std::string::npos);
  EXPECT_NE(Part(path, "xl/worksheets/sheet2.xml").find("<f>Data!A11</f>"), std::string::npos);
  EXPECT_NE(Part(path, "xl/workbook.xml").find("Data!$A$2:$C$23"), std::string::npos);
  Workbook* again = app.Workbooks().Open(path, true);
  ASSERT_NE(again, nullptr);
  const Array a = again->Worksheets(1)->Range("A1", "B7").Value();
  // The old row 1 sits at row 2 and its copy at row 6, after the empty row pushed both down.
  EXPECT_EQ(a(2, 1), Value("品名"));
  EXPECT_EQ(a(6, 1), Value("品名"));
  EXPECT_EQ(a(7, 1), Value("鉄筋工"));
  EXPECT_EQ(a(7, 2), Value(2.0));
}

// Rows copied again after their sheet changed bring the change; a formula
// written into a sheet that had none still moves with a later insertion.
TEST(XlsxRowsSheets, CopiesAndInsertsFollowLaterChanges) {
  TempDir dir;
  const std::string path = dir.File("コルバ.xlsx");
  fs::copy_file(test::Template("Bfrm.xlsx"), path);
  Application app;
  Workbook* wb = app.Workbooks().Open(path, false);
  ASSERT_NE(wb, nullptr);
  Worksheet* page = wb->Worksheets("作業指示書");
  // The copy is placed before the first sheet; Copy takes the sheet to place it before.
  Worksheet* out = page->Copy(wb->Worksheets(1));
  ASSERT_NE(out, nullptr);
  // A9's value before the change, compared later with both copies made from it.
  const Value before = page->Cells(9, 1).Value()(1, 1);
  ASSERT_FALSE(before.IsNull());
  // The copied rows make page 2, rows 59-116, so A9's value appears at row 67.
  EXPECT_TRUE(page->Rows(1, 58).Copy() && out->Rows(59).Insert());
  Array changed(1, 1);
  changed(1, 1) = "変更後";
  EXPECT_TRUE(page->Cells(9, 1).SetValue(changed));
  // This copy is taken after the change, so page 3 at row 117 carries the new text at row 125.
  EXPECT_TRUE(page->Rows(1, 58).Copy() && out->Rows(117).Insert());
  app.SetCutCopyMode(false);
  Array formula(1, 1);
  formula(1, 1) = "=SUM(A130:A140)";
  EXPECT_TRUE(out->Cells(3, 9).SetValue(formula));
  // With copy mode off, two empty rows go in at row 100. Page 3's A125 moves to A127 and the
  // formula's A130:A140 becomes A132:A142, while row 67, above them, stays.
  EXPECT_TRUE(out->Rows(100, 101).Insert());
  const Array a = out->Range("A1", "A176").Value();
  EXPECT_EQ(a(9, 1).AsText(), before.AsText());
  EXPECT_EQ(a(67, 1).AsText(), before.AsText());
  EXPECT_EQ(a(127, 1).AsText(), "変更後");
  EXPECT_TRUE(wb->Close(true));
  EXPECT_NE(Part(path, "xl/worksheets/sheet3.xml").find("<f>SUM(A132:A142)</f>"),
            std::string::npos);
}

// The rejected names are: an empty name, a colon, a slash or brackets, a leading quote, the name
// of another sheet in any case, and a 32-character name. Each refusal sets error 1004.
TEST(XlsxRowsSheets, SheetNamesVisibilityAndDeletion) {
  TempDir dir;
  const std::string path = test::MakeFixture(dir.File("f.xlsx"));
  Application app;
  Workbook* wb = app.Workbooks().Open(path, false);
  ASSERT_NE(wb, nullptr);
  Worksheet* data = wb->Worksheets("Data");
  Worksheet* other = wb->Worksheets("Other");
  for (const char* bad : {"", "a:b", "a/b", "x[1]", "'q", "Other", "OTHER",
                          "１２３４５６７８９０１２３４５６７８９０１２３４５６７８９０１２"}) {
    // The error is cleared before each name, so each check sees only its own error.
    ClearErr();
    EXPECT_FALSE(data->SetName(bad)) << bad;
    EXPECT_EQ(Err().number, 1004);
  }
  EXPECT_TRUE(data->SetName("集計 表"));
  EXPECT_TRUE(other->SetVisible(false));
  EXPECT_FALSE(data->SetVisible(false));  // the last visible sheet stays
  // A hidden sheet cannot be made active.
  EXPECT_FALSE(other->Activate());
  EXPECT_FALSE(data->Delete());  // the only visible sheet
  // The copy takes the name with " (2)" appended and becomes the active sheet.
  Worksheet* copy = data->Copy(other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "集計 表 (2)");
  EXPECT_EQ(wb->ActiveSheet(), copy);
  // Deletion is allowed now that the copy is a visible sheet. The handle to the deleted sheet then
  // refuses writes.
  EXPECT_TRUE(data->Delete());
  EXPECT_FALSE(data->Cells(1, 1).SetValue(1));
  // The copy and Other remain.
  EXPECT_EQ(wb->WorksheetCount(), 2);
  EXPECT_TRUE(wb->Close(true));
  const std::string book = Part(path, "xl/workbook.xml");
  EXPECT_EQ(book.find("name=\"集計 表\""), std::string::npos);
  // The print area moved with the sheet to the copy, at index 0.
  EXPECT_NE(book.find("localSheetId=\"0\">'集計 表 (2)'!$A$1:$C$20"), std::string::npos);
  // Other's formula, renamed to '集計 表' earlier, keeps pointing at that name after the sheet is
  // deleted.
  EXPECT_NE(Part(path, "xl/worksheets/sheet2.xml").find("'集計 表'!A8"), std::string::npos);
  Workbook* again = app.Workbooks().Open(path, true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Worksheets(1)->Name(), "集計 表 (2)");
  EXPECT_FALSE(again->Worksheets("Other")->Visible());
  EXPECT_EQ(again->Worksheets(1)->Cells(1, 1).Value()(1, 1), Value("品名"));
}

}  // namespace korva::xlsx
