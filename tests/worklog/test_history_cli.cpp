// korva-cli history on a site of a product folder: the day, period,
// building and trade filters, aligned text and CSV, refused options.
#include "data/demo_site.h"
#include "history_fixture.h"
#include "support/cli_run.h"
#include "support/csv.h"

namespace korva::test {
namespace {

// All cases share one demo site built once per suite; each test gets its own folder for the
// command's output.
class HistoryCliTest : public ::testing::Test {
 protected:
  // One site for every case: the commands only read it.
  static void SetUpTestSuite() {
    // A raw pointer because SetUpTestSuite is static and runs before any fixture exists;
    // TearDownTestSuite deletes it.
    dir_ = new TempDir();
    // Lives while the site is built, so service calls made during the build reach a scripted
    // double.
    ScriptedServices svc;
    DemoOptions options;
    options.months = 1;
    options.lastDay = "2024/05/31";
    ASSERT_TRUE(MakeDemoSite(dir_->File("コルバ"), options));
    // Demo history is cleared so the lists hold only the changes written below.
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [変更履歴]"));
    // Of the three changes, two are on building 1 and one on building 2, and two are on trade
    // 4:11.
    RecordChange({"2024/05/30 17:00:00", "PC-所長", 1, "2024/05/30", 4, 11, "人工1", "12", "10"});
    RecordChange({"2024/05/31 09:00:00", "PC-事務", 1, "2024/05/31", 4, 10, "業者名", "山田工業",
                  "東和型枠, 本社"});
    RecordChange({"2024/05/31 09:30:00", "", 2, "2024/05/31", 4, 11, "人工1", "", "3"});
    // A master's change is kept in the master file's history.
    ASSERT_TRUE(MasterDb.Execute("DELETE FROM [変更履歴]"));
    // Building 0 and an empty day: this change only shows in the unfiltered list.
    RecordChange(
        {"2024/06/01 08:00:00", "PC-所長", 0, "", 0, 0, "業者名", "旧名", "新名", "変更", "業者"},
        MasterDb);
    // Closed once the rows are written; the tests reach the site only through the command.
    DataDb.Close();
    MasterDb.Close();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  CliRun Cli(const std::string& args) const {
    // Each path is single-quoted so the shell passes it as one argument even with spaces or
    // non-ASCII names.
    return RunCommand(dir, std::string("'") + KORVA_TEST_BINARY_DIR +
                               "/tools/korva-cli' history --product '" + dir_->File("コルバ") +
                               "' " + args);
  }
  // The 日時 of each CSV record (the header left out).
  std::vector<std::string> Times(const std::string& args) const {
    const CliRun r = Cli(args + " --csv");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> out;
    auto records = CsvRecords(r.out);
    // Index 0 is the header; column 1 is 日時 by the header order; records with at most one field
    // are skipped.
    for (size_t i = 1; i < records.size(); ++i)
      if (records[i].size() > 1) out.push_back(records[i][1]);
    return out;
  }

  static TempDir* dir_;
  TempDir dir;  // the command's output
};

TempDir* HistoryCliTest::dir_ = nullptr;

TEST_F(HistoryCliTest, FiltersByDayPeriodBuildingAndTrade) {
  using V = std::vector<std::string>;
  // Newest first, with the master file's change merged into the same list.
  EXPECT_EQ(Times(""), (V{"2024/06/01 08:00:00", "2024/05/31 09:30:00", "2024/05/31 09:00:00",
                          "2024/05/30 17:00:00"}));
  EXPECT_EQ(Times("--day 2024/05/31"), (V{"2024/05/31 09:30:00", "2024/05/31 09:00:00"}));
  // The --to day itself is included: the change on the 30th is listed.
  EXPECT_EQ(Times("--from 2024/05/01 --to 2024/05/30"), (V{"2024/05/30 17:00:00"}));
  // The building filter drops the master change on building 0 as well as building 2.
  EXPECT_EQ(Times("--building 1"), (V{"2024/05/31 09:00:00", "2024/05/30 17:00:00"}));
  EXPECT_EQ(Times("--trade 4:11"), (V{"2024/05/31 09:30:00", "2024/05/30 17:00:00"}));
  EXPECT_EQ(Times("--day 2024/05/31 --building 2 --trade 4:11"), (V{"2024/05/31 09:30:00"}));
  // A day without changes gives no records and still exits with 0.
  EXPECT_EQ(Times("--day 2024/04/01"), V{});
}

TEST_F(HistoryCliTest, CsvHasTheTablesColumnsAndQuotesTexts) {
  const CliRun r = Cli("--day 2024/05/31 --building 1 --csv");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto records = CsvRecords(r.out);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0],
            (std::vector<std::string>{"ID", "日時", "PC", "ユーザー", "テーブル", "棟区分", "日付",
                                      "工種CD", "職種CD", "キー", "列", "旧値", "新値", "操作"}));
  const std::vector<std::string>& row = records[1];
  // Fourteen fields, matching the header's ID plus the thirteen columns RecordChange writes.
  ASSERT_EQ(row.size(), 14u);
  EXPECT_EQ(row[2], "PC-事務");
  EXPECT_EQ(row[6], "2024/05/31");
  EXPECT_EQ(row[10], "業者名");
  EXPECT_EQ(row[12], "東和型枠, 本社");  // the comma stays inside its field
  EXPECT_EQ(row[13], "変更");
}

TEST_F(HistoryCliTest, AlignedTextLinesUpTheColumns) {
  const CliRun r = Cli("--day 2024/05/31");
  ASSERT_EQ(r.code, 0) << r.err;
  // Header and two changes, each column starting where its header does
  // (a wide character takes two places).
  const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  // Gives the display column of the last occurrence of word, counting characters at or above
  // U+2E80 as two places; for example "ab漢" before it gives 1 + 1 + 2 = 4.
  auto place = [](const QString& line, const QString& word) {
    const int at = line.lastIndexOf(word);
    int width = 0;
    for (QChar c : line.left(at))
      width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
  };
  EXPECT_EQ(place(lines[0], "変更前"), place(lines[2], "山田工業"));
  EXPECT_EQ(place(lines[0], "変更後"), place(lines[2], "東和型枠"));
  // The row with an empty old value still starts its new value under the header's column.
  EXPECT_EQ(place(lines[0], "変更後"), place(lines[1], "3"));
  EXPECT_TRUE(lines[1].startsWith("2024/05/31 09:30:00"));
}

TEST_F(HistoryCliTest, RefusedOptionsSayWhy) {
  struct Wrong {
    const char* args;
    int code;
    const char* says;
  };
  const Wrong wrongs[] = {
      {"--day 2024/05/31 --from 2024/05/01 --to 2024/05/31", 2,
       "--day and --from/--to cannot be given together"},
      {"--from 2024/05/01", 2, "--from and --to must be given together"},
      {"--from 2024/05/31 --to 2024/05/01", 2, "--from is after --to"},
      {"--day 2024/02/30", 2, "--day needs a day yyyy/mm/dd"},
      {"--trade 11", 2, "--trade needs KOU:SYO"},
      {"--trade 4:0", 2, "--trade needs KOU:SYO"},
      {"--building 300", 2, "--building needs a number from 0 to 255"},
      {"--since 2024/05/01", 2, "unknown option '--since'"},
  };
  for (const Wrong& w : wrongs) {
    SCOPED_TRACE(w.args);
    const CliRun r = Cli(w.args);
    EXPECT_EQ(r.code, w.code);
    // Every refusal exits with 2, writes its reason after the command's prefix on stderr and
    // prints nothing on stdout.
    EXPECT_NE(r.err.find(std::string("korva-cli history: ") + w.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace korva::test
