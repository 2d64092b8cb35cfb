// korva-cli report: a product folder's site from the command line, exit
// codes, messages on standard error, questions answered No unless --yes.
#include "cli_fixture.h"

namespace korva::test {

// Every malformed command line must end with exit code 2, and standard error must carry the exact
// reason, prefixed with the program name and ended by a newline, plus a usage text.
TEST_F(CliReport, UsageErrorsExitTwoAndSayWhy) {
  // The cases cover a missing kind and a missing period, an impossible day (February 30), an
  // option with no value, and options the chosen kind does not take. They also cover a building
  // outside 0 to 255 on either side, an empty folder, and a month written without its leading zero
  // (2025/3/31).
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"report"}, "no report kind given"},
      {{"report", "attendance"}, "attendance needs --from yyyy/mm/dd and --to yyyy/mm/dd"},
      {{"report", "worklog", "--day", "2025/02/30"}, "--day needs a day yyyy/mm/dd"},
      {{"report", "worklog", "--day"}, "--day needs a day yyyy/mm/dd"},
      {{"report", "instruction", "--day", "2025/03/01"}, "unknown option '--day' for instruction"},
      {{"report", "worklog", "--cover"}, "unknown option '--cover' for worklog"},
      {{"report", "worklog", "--from", "2025/03/01", "--to", "2025/03/31"},
       "worklog takes no period (--from, --to)"},
      {{"report", "worklog", "--building", "256"}, "--building needs a number from 0 to 255"},
      {{"report", "worklog", "--building", "-1"}, "--building needs a number from 0 to 255"},
      {{"report", "worklog", "--product", ""}, "--product needs a folder"},
      {{"report", "instruction", "--pdf", "--out"}, "--out needs a file"},
      {{"report", "attendance", "--from", "2025/03/01", "--to", "2025/3/31"},
       "--to needs a day yyyy/mm/dd"},
  };
  for (const auto& [args, why] : cases) {
    EXPECT_EQ(Cli(args), 2) << why;
    // The reason is searched for rather than compared, so other text may sit around it on standard
    // error, but the reason strings themselves must match the program's wording exactly.
    EXPECT_NE(err.find("korva-cli report: " + why + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("usage:"), std::string::npos) << why;
  }
}

TEST_F(CliReport, WorkLogOfAChosenDayGoesWhereTheScreenWouldPutIt) {
  ASSERT_EQ(Cli({"report", "worklog", "--product", product.string(), "--building", "1", "--day",
                 "2025/02/28"}),
            0)
      << err;
  // Standard output holds nothing but the written workbook's path, which is the path Working gives
  // for this report, followed by one newline.
  EXPECT_EQ(out, Working("作業日報") + "\n");
  const xlsx::Array b = ReadBlock(Working("作業日報"), "作業日誌", "B3", "B4");
  EXPECT_EQ(b(1, 1).AsText(), kTitle);
  // The --day value reaches the sheet as a Japanese date with its weekday: 2025/02/28 is a Friday,
  // shown as 金.
  EXPECT_EQ(b(2, 1).AsText(), "2025年 2月28日（金）");
}

TEST_F(CliReport, ExistingOutputFileNeedsYes) {
  const std::string file = dir.File("表紙.xlsx");
  // The output path already holds a plain text file whose content must survive a declined run.
  std::ofstream(file) << "kept";
  const std::vector<std::string> args = {"report",         "instruction", "--cover", "--product",
                                         product.string(), "--out",       file};
  // Without --yes the overwrite question is answered No, so the run exits 3 and writes nothing.
  EXPECT_EQ(Cli(args), 3);
  EXPECT_NE(err.find("上書きしますか?"), std::string::npos) << err;
  EXPECT_EQ(FileText(file), "kept");
  auto yes = args;
  yes.push_back("--yes");
  // The same arguments plus --yes replace the file, and standard output then holds its path.
  EXPECT_EQ(Cli(yes), 0) << err;
  EXPECT_EQ(out, file + "\n");
  // The project name in C5 shows that a real workbook was written over the text file.
  EXPECT_EQ(ReadBlock(file, "作業指示書表紙", "C5", "C5")(1, 1).AsText(), "本町ビル新築工事");
}

// Failures after the arguments are parsed exit 1. The removals accumulate: the last run lacks both
// the SYSTEM template and the ini file, and its message names the ini file.
TEST_F(CliReport, FailuresExitOneWithTheMessageOnStandardError) {
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string(), "--building", "7"}), 1);
  EXPECT_NE(err.find("棟区分 7"), std::string::npos) << err;
  fs::remove(product / "SYSTEM" / "Afrm.xlsx");
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string()}), 1);
  EXPECT_NE(err.find("EXCELリンクに失敗しました."), std::string::npos) << err;
  // A failed run prints no path on standard output.
  EXPECT_TRUE(out.empty());
  fs::remove(IniPath(product.string()));
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string()}), 1);
  EXPECT_NE(err.find("INIファイル"), std::string::npos) << err;
}

}  // namespace korva::test
