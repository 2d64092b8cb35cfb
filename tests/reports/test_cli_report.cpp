// korva-cli report: a product folder's site from the command line, exit
// codes, messages on standard error, questions answered No unless --yes.
#include "cli_fixture.h"

namespace korva::test {

TEST_F(CliReport, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"report"},
      {"report", "attendance"},
      {"report", "worklog", "--day", "2025/02/30"},
      {"report", "worklog", "--day"},
      {"report", "instruction", "--day", "2025/03/01"},
      {"report", "worklog", "--cover"},
      {"report", "worklog", "--from", "2025/03/01", "--to", "2025/03/31"},
      {"report", "worklog", "--building", "256"},
      {"report", "worklog", "--building", "-1"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Cli(args), 2) << args.back();
    EXPECT_NE(err.find("usage:"), std::string::npos) << args.back();
  }
}

TEST_F(CliReport, WorkLogOfAChosenDayGoesWhereTheScreenWouldPutIt) {
  ASSERT_EQ(Cli({"report", "worklog", "--product", product.string(), "--building", "1", "--day",
                 "2025/02/28"}),
            0)
      << err;
  EXPECT_EQ(out, Working("作業日報") + "\n");
  const xlsx::Array b = ReadBlock(Working("作業日報"), "作業日誌", "B3", "B4");
  EXPECT_EQ(b(1, 1).AsText(), kTitle);
  EXPECT_EQ(b(2, 1).AsText(), "2025年 2月28日（金）");
}

TEST_F(CliReport, ExistingOutputFileNeedsYes) {
  const std::string file = dir.File("表紙.xlsx");
  std::ofstream(file) << "kept";
  const std::vector<std::string> args = {"report",         "instruction", "--cover", "--product",
                                         product.string(), "--out",       file};
  EXPECT_EQ(Cli(args), 3);
  EXPECT_NE(err.find("上書きしますか?"), std::string::npos) << err;
  EXPECT_EQ(FileText(file), "kept");
  auto yes = args;
  yes.push_back("--yes");
  EXPECT_EQ(Cli(yes), 0) << err;
  EXPECT_EQ(out, file + "\n");
  EXPECT_EQ(ReadBlock(file, "作業指示書表紙", "C5", "C5")(1, 1).AsText(), "本町ビル新築工事");
}

TEST_F(CliReport, FailuresExitOneWithTheMessageOnStandardError) {
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string(), "--building", "7"}), 1);
  EXPECT_NE(err.find("棟区分 7"), std::string::npos) << err;
  fs::remove(product / "SYSTEM" / "Afrm.xlsx");
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string()}), 1);
  EXPECT_NE(err.find("EXCELリンクに失敗しました."), std::string::npos) << err;
  EXPECT_TRUE(out.empty());
  fs::remove(IniPath(product.string()));
  EXPECT_EQ(Cli({"report", "worklog", "--product", product.string()}), 1);
  EXPECT_NE(err.find("INIファイル"), std::string::npos) << err;
}

}  // namespace korva::test
