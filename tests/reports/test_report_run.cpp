// The run every working-file report shares: the working file beside the
// data database, the template copy, old files held open, failures inside
// the fill, the shell, an output file named by the caller, PDF without an
// office program.
#include <xlsxwriter.h>

#include <cstdlib>

#include "report_fixture.h"
#include "reports/pdf_export.h"
#include "reports/worklog_report.h"

namespace korva::test {

namespace {

class ReportRun : public ReportTest {
 protected:
  // Runs the instruction report for building 1 with the fixture's options, so each test changes
  // those options before calling it.
  reports::RunResult Instruction() { return 帳票_作業指示書::OutputReport(Tou{1, "A棟"}, options); }
  std::string FirstMessage() const {
    // Gives an empty string when no message was shown, so the prefix checks below never index an
    // empty list.
    return services.Messages().empty() ? std::string() : services.Messages()[0].text;
  }
  bool Starts(const std::string& text, const std::string& head) const {
    // rfind starting at position 0 can only match at the very start, which makes this a prefix
    // test.
    return text.rfind(head, 0) == 0;
  }
};

}  // namespace

TEST_F(ReportRun, WorkingFileLiesBesideTheDataDatabase) {
  EXPECT_EQ(reports::WorkingFilePath("コルバ"), Working("コルバ"));
  ASSERT_EQ(Instruction(), reports::RunResult::Done);
  EXPECT_TRUE(fs::exists(Working("コルバ")));
  EXPECT_EQ(services.BusyDepth(), 0);
}

// An empty template folder makes the template copy fail; the old working file must then be gone
// and nothing may be opened.
TEST_F(ReportRun, FailedTemplateCopyStopsAndNeverOpensTheOldFile) {
  std::ofstream(Working("コルバ")) << "old report";
  const TempDir empty;
  options.templateFolder = empty.path().string();
  EXPECT_EQ(Instruction(), reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_TRUE(Starts(FirstMessage(), "EXCELリンクに失敗しました.")) << FirstMessage();
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Error);
  EXPECT_TRUE(services.Opened().empty());
  EXPECT_FALSE(fs::exists(Working("コルバ")));
}

TEST_F(ReportRun, OldWorkingFileHeldOpenElsewhereIsNotDeleted) {
  // Each lock file name beside the working file must stop the old report from being deleted;
  // messages are cleared on each pass so FirstMessage reads that pass's own message.
  for (const std::string lock : {".~lock.コルバ.xlsx#", "~$コルバ.xlsx"}) {
    services.ClearMessages();
    std::ofstream(Working("コルバ")) << "old report";
    std::ofstream(site / lock) << "lock";
    EXPECT_EQ(Instruction(), reports::RunResult::Failed);
    EXPECT_TRUE(Starts(FirstMessage(), "TEMPファイルの削除に失敗しました.")) << FirstMessage();
    EXPECT_EQ(FileText(Working("コルバ")), "old report");
    EXPECT_TRUE(services.Opened().empty());
    // The lock is removed so that the next pass sees only its own lock.
    fs::remove(site / lock);
  }
}

TEST_F(ReportRun, FailureInsideTheFillOpensNothingHalfFilled) {
  // A form that lacks the page sheet.
  const TempDir forms;
  // The form holds only the cover sheet, so the copy succeeds but the fill fails when it looks for
  // the page sheet.
  lxw_workbook* book = workbook_new(forms.File("Bfrm.xlsx").c_str());
  workbook_add_worksheet(book, "作業指示書表紙");
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  options.templateFolder = forms.path().string();
  EXPECT_EQ(Instruction(), reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_TRUE(Starts(FirstMessage(), "EXCELリンクに失敗しました.")) << FirstMessage();
  EXPECT_TRUE(services.Opened().empty());
  EXPECT_FALSE(fs::exists(Working("コルバ")));
  EXPECT_EQ(services.BusyDepth(), 0);
}

TEST_F(ReportRun, ShellThatCannotOpenLeavesTheSavedFile) {
  // With the shell unable to open, the run fails but the saved work log file must stay.
  services.SetShellOpenResult(false);
  EXPECT_EQ(帳票_作業日誌::OutputReport(Tou{1, "A棟"}, options), reports::RunResult::Failed);
  EXPECT_TRUE(Starts(FirstMessage(), "作業日誌を開こうとしましたが失敗しました")) << FirstMessage();
  EXPECT_TRUE(fs::exists(Working("作業日報")));
}

TEST_F(ReportRun, OutputFileOfTheCallerIsReplacedOnlyAfterYes) {
  // With an output path and open off, No must leave the caller's file as it was, and Yes must
  // replace it without leaving a working file behind.
  options.outPath = dir.File("指示書.xlsx");
  options.open = false;
  std::ofstream(options.outPath) << "kept";
  services.QueueAnswer(MsgAnswer::No);
  EXPECT_EQ(Instruction(), reports::RunResult::Declined);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(FileText(options.outPath), "kept");
  services.QueueAnswer(MsgAnswer::Yes);
  EXPECT_EQ(Instruction(), reports::RunResult::Done);
  EXPECT_EQ(ReadBlock(options.outPath, "作業指示書表紙", "C5", "C5")(1, 1).AsText(), kTitle);
  EXPECT_FALSE(fs::exists(Working("コルバ")));
  EXPECT_TRUE(services.Opened().empty());
}

TEST_F(ReportRun, PdfWithoutAnOfficeProgramSaysSoAndKeepsTheWorkbook) {
  // PATH is saved and then pointed at an empty folder so that no office program can be found; it
  // is set back right after the run so that later tests see the real PATH.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const TempDir bare;
  setenv("PATH", bare.path().c_str(), 1);
  EXPECT_TRUE(reports::OfficeProgram().empty());
  reports::ReportOptions asked = options;
  // With no office program there is nothing to ask, so AskPdf returns true and leaves pdf off.
  EXPECT_TRUE(reports::AskPdf(asked));  // nothing to choose: no question
  EXPECT_FALSE(asked.pdf);
  options.pdf = true;
  const auto result = Instruction();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(result, reports::RunResult::Failed);
  EXPECT_TRUE(Starts(FirstMessage(), "PDFの作成に失敗しました.")) << FirstMessage();
  EXPECT_NE(FirstMessage().find("LibreOffice"), std::string::npos);
  EXPECT_TRUE(fs::exists(Working("コルバ")));
  EXPECT_TRUE(services.Opened().empty());
}

}  // namespace korva::test
