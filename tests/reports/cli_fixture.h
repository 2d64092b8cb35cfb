// korva-cli on a site in a temporary product folder: the templates of the
// build in its SYSTEM folder, the INI naming the site, standard output and
// error kept.
#pragma once

#include "support/cli_run.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "report_fixture.h"

namespace korva::test {

class CliReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    product = dir.path();
    fs::create_directories(product / "SYSTEM");
    for (const char* form : {"Afrm.xlsx", "Bfrm.xlsx", "Dfrm.xlsx", "Efrm.xlsx"})
      fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / form, product / "SYSTEM" / form);
    ASSERT_TRUE(WriteIniString("DB", "Data", DataDbPath, IniPath(product.string())));
    ASSERT_TRUE(WriteIniString("DB", "Master", MasterDbPath, IniPath(product.string())));
    // The program has the site to itself.
    DataDb.Close();
    MasterDb.Close();
  }

  // Runs korva-cli with the arguments (each quoted); the exit code.
  int Cli(const std::vector<std::string>& args) {
    const CliRun run = RunCommand(dir, CommandLine(KORVA_CLI, args));
    out = run.out;
    err = run.err;
    return run.code;
  }

  fs::path product;
  std::string out, err;
};

}  // namespace korva::test
