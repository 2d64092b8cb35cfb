// Filling a site's own workbook in place: what is refused before anything is
// read, and that a failed or interrupted run leaves the user's file exactly
// as it was while a finished one keeps its permissions and links.
#include <unistd.h>

#include "reports/construction_report.h"
#include "reports/in_place_run.h"
#include "site_book_fixture.h"

namespace korva::test {

namespace {

// Fixture that runs the construction report for building 1 over March 2025, and builds fill
// callbacks that act on the journal sheet the way the reports do.
class InPlaceRun : public SiteBookTest {
 protected:
  reports::RunResult Construction() {
    return 帳票_工事報告書::OutputReport("2025/03/01", "2025/03/31", Tou{1, "A棟"}, ini);
  }
  // Writes a figure into the journal, as the reports do, then answers `ok`.
  static reports::InPlaceFill Writes(bool ok) {
    // The lambda returns false if the journal sheet is missing or the write fails. Otherwise `ok`
    // decides the result only after C6 has already been changed in memory, so a Writes(false) run
    // fails with an edited workbook.
    return [ok](xlsx::Workbook& wb) {
      xlsx::Worksheet* ws = wb.Worksheets("3工事日誌");
      return ws != nullptr && ws->Range("C6").SetValue(engine::Value(42)) && ok;
    };
  }
};

}  // namespace

// The cases share state and must run in the listed order. The read-only case leaves the file at
// 0444, the next one restores 0644 and creates a lock, and the one after removes that lock.
TEST_F(InPlaceRun, UnusableWorkbooksAreRefusedAndLeftUntouched) {
  // A lock file beside the workbook, in the pattern a spreadsheet program leaves while the file is
  // open.
  const std::string lock = (site / ".~lock.工事報告書.xlsx#").string();
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // gives the workbook's path
    const char* detail;
  };
  // The last case is a real workbook's bytes under an upper-case .XLS name and still gets the
  // legacy message, so that refusal follows the name with its case ignored.
  const std::vector<Case> cases = {
      {"no path", [] { return std::string(); }, "設定されていません"},
      {"missing", [&] { return dir.File("ない.xlsx"); }, "見つかりません"},
      {"folder", [&] { return site.string(); }, "見つかりません"},
      {"read-only",
       [&] {
         ::chmod(construction.c_str(), 0444);
         return construction;
       },
       "読み取り専用"},
      {"open in another program",
       [&] {
         ::chmod(construction.c_str(), 0644);
         std::ofstream(lock) << "user";
         return construction;
       },
       "他のプログラムで開かれています"},
      {"not a workbook",
       [&] {
         fs::remove(lock);
         return dir.Write("メモ.xlsx", "これはブックではありません");
       },
       "ブックとして読み込めません"},
      {"legacy .xls",
       [&] { return dir.Write("旧形式.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); },
       "旧形式(.xls)"},
      {"workbook named .XLS", [&] { return dir.Write("名前.XLS", FileText(construction)); },
       "旧形式(.xls)"},
  };
  Log(1, "2025/03/01", 1, 1, "1");
  Map(1, 1, "XL工事報告書", "B6");
  for (const Case& c : cases) {
    const std::string path = c.arrange();
    Setting("工事報告書ファイル名", path);
    // The empty, missing and folder paths are not regular files, so there are no bytes to compare
    // and only their existence is checked.
    const bool file = fs::is_regular_file(path);
    const std::string before = file ? FileText(path) : "";
    services.ClearMessages();
    EXPECT_EQ(Construction(), reports::RunResult::Failed) << c.name;
    ASSERT_EQ(services.Messages().size(), 1u) << c.name;
    EXPECT_TRUE(Starts(FirstMessage(), "EXCELリンクに失敗しました.")) << c.name;
    EXPECT_NE(FirstMessage().find(c.detail), std::string::npos) << c.name << ": " << FirstMessage();
    // A refused run must neither create nor remove the file.
    EXPECT_EQ(fs::is_regular_file(path), file) << c.name;
    if (file) {
      EXPECT_EQ(FileText(path), before) << c.name;
    }
    // Whatever busy state the run enters is left again, even on refusal.
    EXPECT_EQ(services.BusyDepth(), 0) << c.name;
  }
  EXPECT_TRUE(Strays().empty());
}

// Writes(false) has already written 42 before it fails, so the byte-for-byte match shows the fill
// never works directly on the user's file.
TEST_F(InPlaceRun, FailureMidFillLeavesTheWorkbookByteForByte) {
  const std::string before = FileText(construction);
  EXPECT_EQ(reports::RunInPlace(construction, Writes(false)), reports::RunResult::Failed);
  EXPECT_EQ(FileText(construction), before);
  EXPECT_TRUE(Strays().empty());
  EXPECT_EQ(services.BusyDepth(), 0);
}

// The lock appears inside the fill, after the opening checks passed. The run checks again before
// replacing the file, and it also knows this second lock-name pattern.
TEST_F(InPlaceRun, WorkbookOpenedElsewhereDuringTheFillIsNotReplaced) {
  const std::string before = FileText(construction);
  const std::string lock = (site / "~$工事報告書.xlsx").string();
  auto fill = [&](xlsx::Workbook& wb) {
    std::ofstream(lock) << "user";
    return Writes(true)(wb);
  };
  EXPECT_EQ(reports::RunInPlace(construction, fill), reports::RunResult::Failed);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_TRUE(Starts(FirstMessage(), "EXCELリンクに失敗しました.")) << FirstMessage();
  EXPECT_NE(FirstMessage().find("他のプログラムで開かれています"), std::string::npos);
  EXPECT_EQ(FileText(construction), before);
  // The test's own lock is removed before the stray-file check.
  fs::remove(lock);
  EXPECT_TRUE(Strays().empty());
}

// The run goes through a symlink. The link must stay a link, the target must receive the value,
// and the target's 0640 mode must survive.
TEST_F(InPlaceRun, FinishedRunKeepsPermissionsAndLinks) {
  ::chmod(construction.c_str(), 0640);
  const fs::path link = dir.path() / "リンク.xlsx";
  fs::create_symlink(construction, link);
  EXPECT_EQ(reports::RunInPlace(link.string(), Writes(true)), reports::RunResult::Done);
  EXPECT_TRUE(services.Messages().empty());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Cell(construction, kJournal, "C6").AsReal(), 42.0);
  struct stat st {};
  ASSERT_EQ(::stat(construction.c_str(), &st), 0);
  // The 07777 mask keeps the permission bits, including setuid, setgid and sticky, and drops the
  // file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(Strays().empty());
}

}  // namespace korva::test
