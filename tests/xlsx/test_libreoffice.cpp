// Workbooks written by the layer, opened by a real spreadsheet program
// (LibreOffice headless): they load, formulas compute, pages break.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fixture.h"
#include "support/csv.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

using engine::Value;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// Asks the shell with command -v; an exit status of 0 means the tool is on the path. It is only
// called with fixed names.
bool HaveTool(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Converts `files` in dir with a private LibreOffice profile.
bool Convert(const TempDir& dir, const std::string& to, const std::string& files) {
  // The command runs from dir, so relative file names and the out folder resolve there. The
  // profile under dir/lo keeps runs apart from any user profile. Output is discarded, and only the
  // exit status counts.
  const std::string cmd = "cd '" + dir.path().string() +
                          "' && soffice -env:UserInstallation=file://" + dir.path().string() +
                          "/lo --headless --convert-to '" + to + "' --outdir out " + files +
                          " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

using test::CsvRecords;

}  // namespace

// Writes values and R1C1 formulas into the work log, lets LibreOffice compute them, and reads the
// results back from CSV.
TEST(XlsxLibreOffice, WorkLogFormulasCompute) {
  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const std::string path = dir.File("worklog.xlsx");
  fs::copy_file(test::Template("Afrm.xlsx"), path);
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("作業日誌");
    Array block = ws->Range("A1", "J73").Value();
    block(7, 2) = "鉄筋工";
    block(7, 3) = 2.5;
    block(8, 3) = "2";
    block(7, 4) = 10;
    block(72, 4) = Value(engine::Currency::FromRaw(5000));
    // At row 73, R[-66]C to R[-1]C covers rows 7 to 72 of the same column.
    block(73, 3) = "=SUM(R[-66]C:R[-1]C)";
    block(73, 4) = "=SUM(R[-66]C:R[-1]C)";
    // At column 10 this is (H73+I73)/2 = (5+0)/2, the 2.5 expected below.
    block(73, 10) = "=(RC[-2]+RC[-1])/2";
    block(73, 8) = 5;
    block(73, 9) = 0;
    ASSERT_TRUE(ws->Range("A1", "J73").SetValue(block));
    ASSERT_TRUE(wb->Close(true));
  }
  ASSERT_TRUE(Convert(dir, "csv:Text - txt - csv (StarCalc):44,34,76", "worklog.xlsx"));
  const std::string csv = test::FileBytes(dir.File("out/worklog.csv"));
  ASSERT_FALSE(csv.empty());
  // Record i holds sheet row i+1 and field j holds column j+1, so records[6][1] is B7 and
  // records[72] is row 73.
  const auto records = CsvRecords(csv);
  ASSERT_GE(records.size(), 73u) << csv;
  ASSERT_GE(records[6].size(), 2u);
  EXPECT_EQ(records[6][1], "鉄筋工");
  const auto& total = records[72];
  ASSERT_GE(total.size(), 10u);
  // These are the totals of columns C, D and J as LibreOffice computed them from the written
  // values.
  EXPECT_EQ(total[2], "4.5");
  EXPECT_EQ(total[3], "10.5");
  EXPECT_EQ(total[9], "2.5");
}

// Two pages are filled with different text in their row 7. If a break separates them, each text
// lands on its own PDF page, one right after the other.
TEST(XlsxLibreOffice, CopiedInstructionPagePrintsOnItsOwnPage) {
  if (!HaveTool("soffice") || !HaveTool("pdfinfo"))
    GTEST_SKIP() << "LibreOffice or poppler missing";
  TempDir dir;
  const std::string path = dir.File("instruction.xlsx");
  fs::copy_file(test::Template("Bfrm.xlsx"), path);
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* page = wb->Worksheets("作業指示書");
    Worksheet* out = test::MakeInstructionPages(wb, 2);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 2; ++i) {
      Array block = page->Range("A1", "I58").Value();
      block(7, 1) = "第" + std::to_string(i + 1) + "頁の工事";
      // Page i covers rows 58*i+1 to 58*i+58, that is rows 1-58 and then rows 59-116.
      ASSERT_TRUE(
          out->Range(out->Cells(58 * i + 1, 1), out->Cells(58 * i + 58, 9)).SetValue(block));
    }
    ASSERT_TRUE(wb->Worksheets("作業指示書表紙")->SetVisible(false));
    ASSERT_TRUE(wb->Close(true));
  }
  ASSERT_TRUE(Convert(dir, "pdf", "instruction.xlsx"));
  const std::string pdf = dir.File("out/instruction.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  // The hidden sheets aside, the output sheet gives exactly two pages.
  const std::string cmd = "pdftotext -layout '" + pdf + "' '" + dir.File("out/text.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string text = test::FileBytes(dir.File("out/text.txt"));
  std::vector<std::string> pages;
  std::istringstream in(text);
  // pdftotext ends each page with a form feed, so splitting on it gives one entry per page.
  for (std::string page; std::getline(in, page, '\f');)
    pages.push_back(page);
  // The value stays -1 when a text is not found, and the assertion catches a missing first page.
  int first = -1, second = -1;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].find("第1頁の工事") != std::string::npos) first = static_cast<int>(i);
    if (pages[i].find("第2頁の工事") != std::string::npos) second = static_cast<int>(i);
  }
  ASSERT_GE(first, 0);
  EXPECT_EQ(second, first + 1);
}

}  // namespace korva::xlsx
