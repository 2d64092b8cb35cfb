// korva-cli on the demo site, as a newcomer meets it: every report kind runs
// out of the box, twice (the second run overwrites with --yes), and each
// trade's man-days stand on the attendance item of the same meaning.
#include "support/cli_run.h"

#include "data/engine/database.h"
#include "report_fixture.h"

namespace korva::test {

namespace {

class CliDemoSite : public ::testing::Test {
 protected:
  void SetUp() override {
    product = dir.path() / "コルバ";
    fs::create_directories(product / "SYSTEM");
    for (const auto& form : fs::directory_iterator(KORVA_TEMPLATE_DIR))
      if (form.path().extension() == ".xlsx")
        fs::copy_file(form.path(), product / "SYSTEM" / form.path().filename());
    ASSERT_EQ(Cli({"demo-site", product.string(), "--months", "3", "--last-day", "2025/03/31"}), 0)
        << err;
    site = product / "作業所" / "デモ作業所";
  }

  int Cli(const std::vector<std::string>& args) {
    const CliRun run = RunCommand(dir, CommandLine(KORVA_CLI, args));
    out = run.out;
    err = run.err;
    return run.code;
  }

  // Man-days of building 1 in the period, summed over the trades.
  double ManDays(const std::string& trades) {
    engine::Database db;
    EXPECT_TRUE(db.Open((site / "Nippou.accdb").string()));
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v,
                              "SELECT SUM([人工合計]) FROM [作業日誌] WHERE [棟区分]='1' AND "
                              "[日付] BETWEEN '2025-01-01' AND '2025-03-31' AND [職種CD] IN (" +
                                  trades + ")",
                              {}, engine::Value::Kind::Currency));
    return v.AsReal();
  }

  TempDir dir;
  fs::path product, site;
  std::string out, err;
};

}  // namespace

TEST_F(CliDemoSite, EveryReportKindRunsWithTheSameYes) {
  const std::vector<std::string> period = {"--building", "1",    "--from",
                                           "2025/01/01", "--to", "2025/03/31"};
  const struct {
    const char* kind;
    bool period;
  } kinds[] = {{"instruction", false}, {"worklog", false},   {"attendance-summary", true},
               {"attendance", true},   {"day-labour", true}, {"construction", true},
               {"free-form", true},    {"completion", false}};
  for (int run = 1; run <= 2; ++run) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(k.kind) + " run " + std::to_string(run));
      std::vector<std::string> args = {"report", k.kind, "--product", product.string(), "--yes"};
      if (k.period) args.insert(args.end(), period.begin(), period.end());
      EXPECT_EQ(Cli(args), 0) << err;
      EXPECT_FALSE(out.empty());
    }
  }

  // The items of the attendance workbook: とび・土工 (row 7) takes 鳶工 and
  // 土工, 鉄筋工 (row 8) its own trade only, 電気設備工 (row 26) 電気工 and
  // 仮設電気工; 杭工 has no item and is on no row.
  const xlsx::Array e = ReadBlock((site / "出面報告書.xlsx").string(), "出面報告書", "E7", "E30");
  ASSERT_EQ(e.Rows(), 24);
  const struct {
    int row;
    const char* trades;
  } items[] = {{7, "1, 5"}, {8, "11"}, {9, "10"}, {26, "2, 34"}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.row);
    EXPECT_GT(ManDays(item.trades), 0);
    EXPECT_DOUBLE_EQ(e(item.row - 6, 1).AsReal(), ManDays(item.trades));
  }
  // The whole column: the trades with an item among its 24, no other.
  double total = 0;
  for (int r = 1; r <= e.Rows(); ++r)
    total += e(r, 1).AsReal();
  EXPECT_DOUBLE_EQ(total, ManDays("1, 2, 5, 10, 11, 14, 15, 21, 22, 23, 26, 27, 28, 29, 30, 31, "
                                  "32, 33, 34, 35, 36, 37, 39"));
}

}  // namespace korva::test
