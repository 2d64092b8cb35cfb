// korva-cli report construction | free-form | completion: the site's own
// workbooks filled from the command line, the period and file arguments,
// exit codes and messages.
#include "support/cli_run.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "site_book_fixture.h"
#include "xlsx/fixture.h"

namespace korva::test {

namespace {

// The fixture's site has an ini naming both databases and a journal of 20 rows. Trade 1/1 is
// mapped to row 6 of the construction report and row 5 of the free-form report, and it has one
// record in building 1 (2 man-days) and one in building 2 (3 man-days).
class CliSiteReport : public SiteBookTest {
 protected:
  void SetUp() override {
    SiteBookTest::SetUp();
    product = dir.path();
    const std::string iniFile = IniPath(product.string());
    fs::create_directories(fs::path(iniFile).parent_path());
    // 行数 20 is a valid journal row count; the failure test later overwrites it with a value that
    // is not a number.
    ASSERT_TRUE(WriteIniStrings(
        {{"DB", "Data", DataDbPath}, {"DB", "Master", MasterDbPath}, {"工事報告書", "行数", "20"}},
        iniFile));
    Map(1, 1, "XL工事報告書", "B6");
    Map(1, 1, "XL任意帳票", "B5");
    Log(1, "2025/03/02", 1, 1, "2");
    Log(2, "2025/03/02", 1, 1, "3");
    // The program has the site to itself.
    DataDb.Close();
    MasterDb.Close();
  }

  // Prefixes the arguments with "report", runs the built korva-cli in the test directory, and
  // keeps both streams so that each test can inspect the last run.
  int Cli(const std::vector<std::string>& args) {
    std::vector<std::string> all{"report"};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun run = RunCommand(dir, CommandLine(KORVA_CLI, all));
    out = run.out;
    err = run.err;
    return run.code;
  }

  fs::path product;
  std::string out, err;
};

}  // namespace

// Each case lacks a period bound, gives a reversed period or an impossible day (March 32), passes
// --file to a kind other than completion, gives completion a period or a building, or gives --file
// with no value.
TEST_F(CliSiteReport, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"construction"},
      {"construction", "--from", "2025/03/01"},
      {"free-form", "--from", "2025/03/31", "--to", "2025/03/01"},
      {"free-form", "--from", "2025/03/01", "--to", "2025/03/32"},
      {"construction", "--from", "2025/03/01", "--to", "2025/03/31", "--file", "x.xlsx"},
      {"completion", "--from", "2025/03/01"},
      {"completion", "--building", "1"},
      {"completion", "--file"},
  };
  for (const auto& args : cases) {
    // args.back() only labels a failing case.
    EXPECT_EQ(Cli(args), 2) << args.back();
    EXPECT_NE(err.find("usage:"), std::string::npos) << args.back();
  }
}

TEST_F(CliSiteReport, EachKindFillsTheSitesWorkbookAndNamesIt) {
  const std::string p = product.string();
  // With building 1 only the first record counts, so C6 holds 2; the free-form run below has no
  // --building and sums both buildings, 2 + 3 = 5.
  ASSERT_EQ(Cli({"construction", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31",
                 "--building", "1"}),
            0)
      << err;
  EXPECT_EQ(out, construction + "\n");
  // The completion notice goes to standard error, which leaves standard output for the path alone.
  EXPECT_NE(err.find("転送処理は終了しました"), std::string::npos) << err;
  EXPECT_EQ(Cell(construction, kJournal, "C6").AsReal(), 2.0);

  ASSERT_EQ(Cli({"free-form", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31"}), 0)
      << err;
  EXPECT_EQ(out, freeForm + "\n");
  EXPECT_EQ(Cell(freeForm, kFreeSheet, "C5").AsReal(), 5.0);  // the whole site

  const std::string copy = dir.File("写し.xlsx");
  fs::copy_file(freeForm, copy);
  // --file makes completion write into the copy rather than into the site's free-form workbook.
  ASSERT_EQ(Cli({"completion", "--product", p, "--file", copy}), 0) << err;
  EXPECT_EQ(out, copy + "\n");
  // The notice keeps the workbook's usual name even though --file named the copy.
  EXPECT_NE(err.find("「工事完了報告会.xlsx」への転送処理は終了しました"), std::string::npos);
  EXPECT_EQ(Cell(copy, kFreeSheet, "E5").AsReal(), 5.0);
  // E5 of the original workbook is still empty, so completion touched only the copy.
  EXPECT_TRUE(Cell(freeForm, kFreeSheet, "E5").IsNull());
}

// As the sub-menu's entries do, the construction and completion reports
// first bring an older trades table up to its report columns.
TEST_F(CliSiteReport, AnOlderTradesTableGetsItsReportColumnsFirst) {
  const std::string p = product.string();
  const std::vector<std::vector<std::string>> runs = {
      {"construction", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31"},
      {"completion", "--product", p}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    // The master database is recreated for each kind so that the second run meets the older table
    // again, not the one the first run already upgraded.
    ASSERT_TRUE(fs::remove(MasterDbPath));
    ASSERT_TRUE(CreateBlankMasterDb(MasterDbPath, true));
    EXPECT_EQ(Cli(args), 0) << err;
    // A new connection is opened after the program exits, since SetUp closed the fixture's own
    // connections.
    engine::Database master;
    ASSERT_TRUE(master.Open(MasterDbPath));
    EXPECT_EQ(master.FieldCount("職種"), 7);  // six columns and the row version
  }
}

TEST_F(CliSiteReport, FailuresExitOneAndNameTheWay) {
  const std::string p = product.string();
  // The row count is set to x, a value that is not a number, and it stays so for the later runs in
  // this test.
  ASSERT_TRUE(WriteIniString("工事報告書", "行数", "x", IniPath(p)));
  EXPECT_EQ(Cli({"construction", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31"}), 1);
  EXPECT_NE(err.find("行数"), std::string::npos) << err;
  // A failed run leaves standard output empty.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Cli({"free-form", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31",
                 "--building", "9"}),
            1);
  EXPECT_NE(err.find("棟区分 9"), std::string::npos) << err;
  // With the free-form workbook gone and no --file given, completion fails; its message names
  // --file as well as the link failure.
  fs::remove(freeForm);
  EXPECT_EQ(Cli({"completion", "--product", p}), 1);
  EXPECT_NE(err.find("--file"), std::string::npos) << err;
  EXPECT_NE(err.find("EXCELリンクに失敗しました."), std::string::npos) << err;
}

// Another program left a calculation chain relationship naming one of the
// workbook's own parts: the report drops the relationship and keeps every
// part, and the run succeeds.
TEST_F(CliSiteReport, CalcChainNamingTheWorkbooksOwnPartsCostsNoPart) {
  const std::string p = product.string();
  // The untouched entries of the construction workbook; each target below is tried on a fresh copy
  // of them.
  const Entries original = ZipEntries(construction);
  ASSERT_EQ(original.count("xl/_rels/workbook.xml.rels"), 1u);
  // The targets are the workbook part, the relationships part itself, a worksheet, and an absolute
  // path to the content-types part.
  for (const char* target : {"workbook.xml", "_rels/workbook.xml.rels", "worksheets/sheet1.xml",
                             "/[Content_Types].xml"}) {
    SCOPED_TRACE(target);
    Entries parts = original;
    std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    // The relationship is inserted just before the closing tag, so it becomes the last one in the
    // list.
    rels.insert(rels.rfind("</Relationships>"), "<Relationship Id=\"rId99\" Type=\"" +
                                                    std::string(kRelNs) + "/calcChain\" Target=\"" +
                                                    target + "\"/>");
    fs::remove(construction);
    WriteZip(construction, parts);
    ASSERT_EQ(Cli({"construction", "--product", p, "--from", "2025/03/01", "--to", "2025/03/31",
                   "--building", "1"}),
              0)
        << err;
    const Entries saved = ZipEntries(construction);
    // Every original part must still be in the saved archive; extra parts would not fail this
    // check.
    for (const auto& entry : original)
      EXPECT_EQ(saved.count(entry.first), 1u) << entry.first;
    // No calcChain relationship is left, whichever part it named.
    EXPECT_EQ(saved.at("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(Cell(construction, kJournal, "C6").AsReal(), 2.0);
    // Reading the progress sheet back shows its worksheet part still opens after the save.
    EXPECT_EQ(ReadBlock(construction, kProgress, "A1", "D33").Rows(), 33);
  }
}

}  // namespace korva::test
