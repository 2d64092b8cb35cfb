// The report templates: found in the product folder's SYSTEM wherever the
// program lives, and read the way the report modules read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "common/sjis.h"
#include "fixture.h"
#include "reports/report_run.h"
#include "support/temp_dir.h"

namespace korva::xlsx {
namespace {

namespace fs = std::filesystem;

// Points the program folder elsewhere and $KORVA_HOME at a folder for one
// test; both come back afterwards.
class ProgramAt {
 public:
  ProgramAt(const std::string& appPath, const char* home) {
    if (const char* old = std::getenv("KORVA_HOME")) oldHome_ = old;
    SetAppPathForTest(appPath);
    if (home != nullptr)
      ::setenv("KORVA_HOME", home, 1);
    else
      ::unsetenv("KORVA_HOME");
  }
  ~ProgramAt() {
    SetAppPathForTest("");
    if (oldHome_)
      ::setenv("KORVA_HOME", oldHome_->c_str(), 1);
    else
      ::unsetenv("KORVA_HOME");
  }

 private:
  std::optional<std::string> oldHome_;
};

TEST(Templates, AreLookedUpInTheProductFoldersSystemFolder) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "コルバ" / "System");
  const std::string product = dir.File("コルバ");
  {
    // The program in the product folder's SYSTEM (any letter case).
    ProgramAt at(product + "/System", nullptr);
    EXPECT_EQ(reports::TemplateFile("Afrm", {}), product + "/System/Afrm.xlsx");
  }
  {
    // The program anywhere else (a build tree, a test folder): the product
    // folder named by $KORVA_HOME.
    const std::string built = fs::path(KORVA_TEMPLATE_DIR).parent_path().string();
    ProgramAt at(dir.File("bin"), built.c_str());
    for (const char* name : {"Afrm", "Bfrm", "Dfrm", "Efrm", "出面報告書"}) {
      EXPECT_EQ(reports::TemplateFile(name, {}),
                std::string(KORVA_TEMPLATE_DIR) + "/" + name + ".xlsx");
      EXPECT_TRUE(fs::exists(reports::TemplateFile(name, {}))) << name;
    }
  }
}

// The item reader of the attendance report set-up: column C from row 7 down
// to the first text ending in 計 (that row is the total, not an item).
TEST(Templates, AttendanceItemsEndAtTheTotalInTheItemColumn) {
  Application app;
  Workbook* wb = app.Workbooks().Open(test::Template("出面報告書.xlsx"), true);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets("出面報告書");
  ASSERT_NE(ws, nullptr);
  Array column = ws->Range("C7", "C999").Value();
  std::vector<std::string> items;
  int totalRow = 0;
  for (int r = 1; r <= 993; ++r) {
    std::string text = column(r, 1).AsText();
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "計") == 0) {
      totalRow = 6 + r;
      break;
    }
    items.push_back(text);
  }
  EXPECT_EQ(totalRow, 31);
  ASSERT_EQ(items.size(), 24u);
  EXPECT_FALSE(items.front().empty());
  EXPECT_FALSE(items.back().empty());
  EXPECT_TRUE(wb->Close(false));
}

}  // namespace
}  // namespace korva::xlsx
