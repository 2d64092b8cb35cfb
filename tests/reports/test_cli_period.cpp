// korva-cli report for the period reports: their arguments, the files they
// print, the question of the day-labour report and the stored period left
// alone.
#include "cli_fixture.h"
#include "period_seed.h"

namespace korva::test {

namespace {

// Seeds building 1's March log with a day-labour record of trade 1/1 (2 man-days) and a record of
// trade 5 (3 man-days), puts trade 5 on an attendance item, and names a copy of the attendance
// workbook in the settings.
class CliPeriod : public CliReport {
 protected:
  void SetUp() override {
    CliReport::SetUp();
    ASSERT_TRUE(AppSql::OpenDB());
    auto r = LogRow(1, "2025/03/03", 1, 1, "2", "大和鳶");
    // This flag gives the day-labour run its single workbook, 常傭_鳶工_202503.xlsx.
    r.入力[0].常傭 = 1;
    ASSERT_TRUE(AppSql::InsNisshi(r));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2025/03/04", 2, 5, "3")));
    // Item base is C8 on row 7, so C9 puts trade 5 on row 8, where the attendance test reads its 3
    // man-days.
    ASSERT_TRUE(MasterDb.Execute("UPDATE [職種] SET [XL出面報告書]='C9' WHERE [職種CD]=5"));
    const std::string book = dir.File("出面報告書.xlsx");
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "出面報告書.xlsx", book);
    // With no WHERE clause, every settings row gets the workbook's path.
    ASSERT_TRUE(DataDb.Execute(
        "UPDATE [初期設定] SET [出面報告書ファイル名]=?, [出面報告書シート名]='出面報告書'",
        {engine::Value(book)}));
    // Both databases end closed, so any test that touches them again first calls OpenDB.
    DataDb.Close();
    MasterDb.Close();
  }
  // Arguments for building 1 over March 2025; tests append --yes or --out.
  std::vector<std::string> Period(const char* kind) {
    return {"report", kind,     "--product",  product.string(), "--building",
            "1",      "--from", "2025/03/01", "--to",           "2025/03/31"};
  }
};

}  // namespace

TEST_F(CliPeriod, WrongPeriodArgumentsAreUsageErrors) {
  // The cases cover a lone --from, a lone --to, February 30, a start after the end, --pdf, a
  // missing --out folder, and --day given to a period kind.
  const std::vector<std::vector<std::string>> cases = {
      {"report", "attendance-summary", "--from", "2025/03/01"},
      {"report", "attendance", "--to", "2025/03/31"},
      {"report", "attendance", "--from", "2025/02/30", "--to", "2025/03/31"},
      {"report", "day-labour", "--from", "2025/04/01", "--to", "2025/03/31"},
      {"report", "day-labour", "--from", "2025/03/01", "--to", "2025/03/31", "--pdf"},
      {"report", "day-labour", "--from", "2025/03/01", "--to", "2025/03/31", "--out", "/無い"},
      {"report", "attendance", "--from", "2025/03/01", "--to", "2025/03/31", "--day", "2025/03/01"},
  };
  for (const auto& args : cases) {
    // Exit code 2 with usage text is expected for each case.
    EXPECT_EQ(Cli(args), 2) << args[1] << " " << args.back();
    EXPECT_NE(err.find("usage:"), std::string::npos) << args.back();
  }
}

TEST_F(CliPeriod, AttendanceReportsPrintTheirWorkbookAndKeepTheStoredPeriod) {
  ASSERT_EQ(Cli(Period("attendance-summary")), 0) << err;
  EXPECT_EQ(out, Working("期間集計") + "\n");
  // The 2 man-days of 2025/03/03 are 鳶工's period figure.
  EXPECT_EQ(ReadBlock(Working("期間集計"), "出面月報", "C7", "C7")(1, 1).AsReal(), 2.0);
  ASSERT_EQ(Cli(Period("attendance")), 0) << err;
  EXPECT_EQ(out, Working("出面報告書") + "\n");
  EXPECT_EQ(ReadBlock(Working("出面報告書"), "出面報告書", "E8", "E8")(1, 1).AsReal(), 3.0);

  ASSERT_TRUE(AppSql::OpenDB());
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelKanri(rs));
  // After both runs, the stored period fields are still null.
  EXPECT_TRUE(rs.Field("期間開始日").IsNull());
  EXPECT_TRUE(rs.Field("期間終了日").IsNull());
}

// The sub-menu's check: no trade on the attendance items is a failure with
// the menu's warning, and nothing is written.
TEST_F(CliPeriod, AttendanceNeedsATradeOnItsItemsAsTheMenuEntryDoes) {
  ASSERT_TRUE(AppSql::OpenDB());
  // With no trade mapped to any item, the run exits 1, prints the menu's warning, and writes no
  // workbook.
  ASSERT_TRUE(MasterDb.Execute("UPDATE [職種] SET [XL出面報告書]=NULL"));
  DataDb.Close();
  MasterDb.Close();
  EXPECT_EQ(Cli(Period("attendance")), 1);
  EXPECT_NE(err.find("初期設定にて出面報告書の集計項目に職種を設定してください"), std::string::npos)
      << err;
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(fs::exists(Working("出面報告書")));
  // The other period kinds have nothing to check.
  EXPECT_EQ(Cli(Period("attendance-summary")), 0) << err;
}

TEST_F(CliPeriod, DayLabourPrintsEachWorkbookAndOverwritesOnlyWithYes) {
  const std::string book = (site / "常傭_鳶工_202503.xlsx").string();
  ASSERT_EQ(Cli(Period("day-labour")), 0) << err;
  EXPECT_EQ(out, book + "\n");
  // The workbook now exists; without --yes the run answers No and exits 3.
  EXPECT_EQ(Cli(Period("day-labour")), 3);
  // The question as the screen asks it, with its files, then the answer.
  const size_t asked = err.find(
      "korva-cli: 常傭_鳶工_202503.xlsxがすでに存在するため上書きします。\n"
      "(これらのﾌｧｲﾙに編集を加えている場合は、ｺﾋﾟｰしておいてください。)\n"
      "上書きしてよろしいですか？\n");
  ASSERT_NE(asked, std::string::npos) << err;
  const std::string answer = "korva-cli: answered No (--yes answers Yes)\n";
  EXPECT_GT(err.find(answer), asked);
  // The answer is the last thing written to stderr.
  EXPECT_TRUE(err.ends_with(answer)) << err;
  auto yes = Period("day-labour");
  yes.push_back("--yes");
  EXPECT_EQ(Cli(yes), 0) << err;
  EXPECT_EQ(out, book + "\n");
  // Another folder for the workbooks.
  auto other = Period("day-labour");
  // --out sends the workbook to the given folder instead of the site folder.
  other.insert(other.end(), {"--out", dir.path().string()});
  EXPECT_EQ(Cli(other), 0) << err;
  EXPECT_EQ(out, (dir.path() / "常傭_鳶工_202503.xlsx").string() + "\n");
}

}  // namespace korva::test
