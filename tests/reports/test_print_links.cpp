// The work log screen's print: the report of the shown building, the PDF
// choice when an office program is at hand, the result opened through the
// service interface.
#include <cstdlib>

#include "common/app_paths.h"
#include "report_fixture.h"
#include "reports/pdf_export.h"
#include "worklog/worklog_links.h"

namespace korva::test {

namespace {

// Templates where the program looks for them: beside the test program (put
// there by the build) and in the SYSTEM folder of a product folder of the
// test's own.
class PrintLinks : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fs::create_directories(dir.path() / "SYSTEM");
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "Afrm.xlsx", dir.path() / "SYSTEM" / "Afrm.xlsx");
    SetAppPathForTest((dir.path() / "SYSTEM").string());
  }
  void TearDown() override {
    SetAppPathForTest("");
    ReportTest::TearDown();
  }
};

}  // namespace

TEST_F(PrintLinks, WorkLogPrintOpensTheWorkbookOfTheBuilding) {
  const bool office = !reports::OfficeProgram().empty();
  if (office) services.QueueAnswer(MsgAnswer::No);  // the workbook, not a PDF
  EXPECT_EQ(worklog::PrintWorkLog(nullptr, 1, "A棟"), -1);
  if (office) {
    ASSERT_EQ(services.Messages().size(), 1u);
    EXPECT_EQ(services.Messages()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(services.Messages()[0].defaultAnswer, MsgAnswer::No);
  }
  ASSERT_EQ(services.Opened(), std::vector<std::string>{Working("作業日報")});
  EXPECT_EQ(ReadBlock(Working("作業日報"), "作業日誌", "B3", "B3")(1, 1).AsText(), kTitle);
  if (!office) return;
  // Cancel prints nothing.
  services.QueueAnswer(MsgAnswer::Cancel);
  EXPECT_EQ(worklog::PrintWorkLog(nullptr, 1, "A棟"), 0);
  EXPECT_EQ(services.Opened().size(), 1u);
}

}  // namespace korva::test
