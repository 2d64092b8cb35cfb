// korva-cli as a newcomer meets it: --help, wrong arguments, and a demo site
// made into a product folder without the report templates.
#include <gtest/gtest.h>


#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace korva {

using test::CliRun;
using test::RunCommand;
using test::TempDir;
namespace {

// The built korva-cli is run in the temporary folder. Its path is single-quoted so spaces survive
// the shell, but the arguments are passed as written.
CliRun Cli(const TempDir& dir, const std::string& args) {
  return RunCommand(dir, std::string("'") + KORVA_TEST_BINARY_DIR + "/tools/korva-cli' " + args);
}

TEST(KorvaCli, HelpExitsZeroAndNamesTheArgumentsAsTheReadmeDoes) {
  TempDir dir;
  // Each of the four ways of asking for help, one of them after a subcommand, must exit 0 and
  // print both usage lines.
  for (const char* ask : {"--help", "-h", "help", "demo-site --help"}) {
    SCOPED_TRACE(ask);
    const CliRun r = Cli(dir, ask);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N]"),
              std::string::npos);
    EXPECT_NE(r.out.find("korva-cli blank-db DIR"), std::string::npos);
  }
  // The README must show the demo-site usage with the --last-day option, which the help check
  // above does not require.
  std::ifstream readme(std::string(KORVA_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << readme.rdbuf();
  EXPECT_NE(text.str().find("korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N] "
                            "[--last-day yyyy/mm/dd]"),
            std::string::npos);
  // An unknown command exits with 2 and prints usage on stderr.
  const CliRun wrong = Cli(dir, "frobnicate");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("usage:"), std::string::npos);
}

TEST(KorvaCli, DemoSiteWithoutTemplatesSaysWhatIsMissing) {
  TempDir dir;
  // A product folder without the report templates still succeeds. The warning on stderr must name
  // both templates and a path containing build/コルバ/SYSTEM.
  const CliRun r = Cli(dir, "demo-site '" + dir.File("product") + "' --months 1");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("lacks the report templates Afrm.xlsx, Bfrm.xlsx"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("build/コルバ/SYSTEM"), std::string::npos);
}

}  // namespace
}  // namespace korva
