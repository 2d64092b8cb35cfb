// korva-cli log on a site in files or (built with KORVA_SITE_ON_SERVER) on
// the test server: the day's rows as text, guarded saves from a second
// process, and a CSV file imported whole or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/app_sql_guard.h"
#include "data/fixture.h"
#include "support/cli_run.h"

namespace korva {
namespace {

using namespace AppSql;
using engine::Currency;

constexpr const char* kDay = "2024/04/01";

class CliLog : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(InsTou(1, "A棟"));
    product = dir.File("product");
    std::filesystem::create_directories(product + "/SYSTEM");
    ASSERT_TRUE(WriteIniString("DB", "Data", DataDbPath, IniPath(product)));
    ASSERT_TRUE(WriteIniString("DB", "Master", MasterDbPath, IniPath(product)));
  }

  // Runs korva-cli log with the arguments and the product folder; the exit code.
  int Log(std::vector<std::string> args) {
    args.insert(args.begin(), "log");
    args.insert(args.end(), {"--product", product});
    const test::CliRun run = test::RunCommand(dir, test::CommandLine(KORVA_CLI, args));
    out = run.out;
    err = run.err;
    return run.code;
  }

  std::string WriteCsv(const std::string& text) {
    const std::string path = dir.File("in.csv");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static NisshiRow Stored(int kou, int syo, int* version = nullptr, size_t* rows = nullptr) {
    Recordset rs;
    EXPECT_TRUE(SelNisshi(rs, 1, kDay, kou, syo, false));
    if (version != nullptr) *version = RowVersion(rs);
    if (rows != nullptr) *rows = rs.RecordCount();
    return NisshiReader(rs).Read();
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
      lines.push_back(line);
    return lines;
  }

  static std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == '\t')
        cells.emplace_back();
      else
        cells.back() += c;
    }
    return cells;
  }

  std::string product, out, err;
};

TEST_F(CliLog, GetPrintsTheDaysRowsWithTheirVersion) {
  NisshiRow a = test::LogRow(1, kDay, 3, 7, "1.5", "山田工業");
  a.メモ[0] = "北側\t搬入";
  ASSERT_TRUE(InsNisshi(a));
  ASSERT_TRUE(InsNisshi(test::LogRow(1, kDay, 3, 8, "2", "鈴木組")));
  ASSERT_TRUE(InsNisshi(test::LogRow(1, "2024/04/02", 3, 8, "2", "翌日")));
  ASSERT_TRUE(UpdNisshi(NisshiMode::Vehicles, test::LogRow(1, kDay, 3, 8, "2", "鈴木組")));

  ASSERT_EQ(Log({"get", "--day", kDay, "--building", "1"}), 0) << err;
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 3u) << out;
  const auto head = Cells(lines[0]);
  EXPECT_EQ(head.front(), "棟区分");
  EXPECT_EQ(head.back(), "版");
  const auto first = Cells(lines[1]), second = Cells(lines[2]);
  ASSERT_EQ(first.size(), head.size());
  EXPECT_EQ(first[1], kDay);
  EXPECT_EQ(first[4], "山田工業");
  EXPECT_EQ(first[5], "1.5");
  EXPECT_EQ(first.back(), "1");
  EXPECT_NE(lines[1].find("北側\\t搬入"), std::string::npos) << "a tab in a value is escaped";
  EXPECT_EQ(second[4], "鈴木組");
  EXPECT_EQ(second.back(), "2");

  ASSERT_EQ(Log({"get", "--day", kDay, "--building", "1", "--trade", "3:8"}), 0) << err;
  EXPECT_EQ(Lines(out).size(), 2u);
  EXPECT_EQ(Log({"get", "--day", kDay, "--building", "9"}), 1);
  EXPECT_NE(err.find("棟区分 9"), std::string::npos) << err;
}

TEST_F(CliLog, SetSavesAsTheDailyInputAndAStaleVersionIsAConflict) {
  // No row for the trade yet: it is made.
  ASSERT_EQ(Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "業者名=山田工業",
                 "人工1=1.5", "階1=3F"}),
            0)
      << err;
  EXPECT_EQ(out, "版\t1\n");
  int version = 0;
  NisshiRow row = Stored(3, 7, &version);
  EXPECT_EQ(row.業者名, "山田工業");
  EXPECT_EQ(row.入力[0].人工, *Currency::Parse("1.5"));
  EXPECT_EQ(row.入力[0].階, "3F");

  // This PC changes the contractor; the tool that saw 版 1 meets it.
  std::vector<CellConflict> conflicts;
  ASSERT_EQ(SaveNisshiCells({1, kDay, 3, 7}, {{"業者名", "山田工業", "佐藤建設"}}, conflicts),
            SaveResult::Saved);
  EXPECT_EQ(Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "業者名=鈴木組",
                 "--seen", "1"}),
            4);
  EXPECT_NE(err.find("項目「業者名」 現在: 佐藤建設\t入力: 鈴木組"), std::string::npos) << err;
  EXPECT_NE(err.find("現在の版: 2"), std::string::npos) << err;
  EXPECT_EQ(
      Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "--seen", "0", "天候=晴"}), 4)
      << "版 0: the row must not exist yet";
  // Without --seen each field is guarded by the value just read: other
  // cells of the row stay as they are.
  ASSERT_EQ(Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "天候=晴"}), 0) << err;
  EXPECT_EQ(out, "版\t3\n");
  row = Stored(3, 7, &version);
  EXPECT_EQ(row.業者名, "佐藤建設");
  EXPECT_EQ(row.天候, "晴");
  EXPECT_EQ(version, 3);
}

TEST_F(CliLog, RefusedFieldsAndValuesNameTheFieldAndSaveNothing) {
  const struct {
    const char* field;
    const char* words;
  } cases[] = {
      {"業者=山田", "作業日誌に項目「業者」がありません"},
      {"人工1=たくさん", "項目「人工1」は数値ではありません"},
      {"常傭1=300", "項目「常傭1」の値が範囲外です"},
      {"最高気温=12.5", "項目「最高気温」は整数ではありません"},
      {"日付=2024/04/02", "項目「日付」は変更できません"},
      {"版=9", "項目「版」は変更できません"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "業者名=山田", c.field}), 1)
        << c.field;
    EXPECT_NE(err.find(c.words), std::string::npos) << err;
  }
  size_t rows = 1;
  (void)Stored(3, 7, nullptr, &rows);
  EXPECT_EQ(rows, 0u);
  // Usage errors: exit 2.
  EXPECT_EQ(Log({"set", "--day", kDay, "--building", "1", "業者名=山田"}), 2);
  EXPECT_EQ(Log({"set", "--day", "2024/02/30", "--building", "1", "--trade", "3:7", "天候=晴"}), 2);
  EXPECT_EQ(Log({"get", "--building", "1"}), 2);
  EXPECT_EQ(Log({"frob"}), 2);
}

TEST_F(CliLog, ASecondProcessCreatingTheSameRowGetsAConflictNotADuplicate) {
  // This PC makes the trade's row and has not committed yet; the tool
  // creates the same trade and day meanwhile.
  ASSERT_TRUE(BeginSaveBatch());
  std::vector<CellConflict> conflicts;
  ASSERT_EQ(SaveNisshiCells({1, kDay, 3, 7}, {{"業者名", "", "山田工業"}}, conflicts),
            SaveResult::Saved);
  auto tool = std::async(std::launch::async, [this] {
    return Log({"set", "--day", kDay, "--building", "1", "--trade", "3:7", "--seen", "0",
                "業者名=鈴木組"});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(EndSaveBatch(true));
  EXPECT_EQ(tool.get(), 4) << err;
  EXPECT_NE(err.find("現在: 山田工業"), std::string::npos) << err;
  size_t rows = 0;
  EXPECT_EQ(Stored(3, 7, nullptr, &rows).業者名, "山田工業");
  EXPECT_EQ(rows, 1u);
}

TEST_F(CliLog, ImportSavesEveryRowOrNoneAndNamesTheLines) {
  ASSERT_TRUE(InsNisshi(test::LogRow(1, kDay, 3, 8, "1", "鈴木組")));
  // A BOM, CRLF, a quoted value with a comma and a line break, 版 given
  // for the existing row and empty for the new one.
  const std::string good =
      "\xEF\xBB\xBF棟区分,日付,工種CD,職種CD,業者名,人工1,メモ1,版\r\n"
      "1,2024/04/01,3,7,山田工業,1.5,\"北側, 搬入\n2台\",\r\n"
      "1,2024/4/1,3,8,鈴木組,2,,1\r\n";
  ASSERT_EQ(Log({"import", WriteCsv(good)}), 0) << err;
  NisshiRow row = Stored(3, 7);
  EXPECT_EQ(row.業者名, "山田工業");
  EXPECT_EQ(row.メモ[0], "北側, 搬入\n2台");
  int version = 0;
  EXPECT_EQ(Stored(3, 8, &version).入力[0].人工, Currency::FromUnits(2));
  EXPECT_EQ(version, 2);

  // A refused value on line 4: nothing of the file is saved.
  const std::string refused =
      "棟区分,日付,工種CD,職種CD,人工1\n"
      "1,2024/04/01,3,7,3\n"
      "\n"
      "1,2024/04/01,3,8,x\n"
      "1,2024/04/31,3,9,1\n";
  EXPECT_EQ(Log({"import", WriteCsv(refused)}), 1);
  EXPECT_NE(err.find("4行目: 項目「人工1」は数値ではありません: x"), std::string::npos) << err;
  EXPECT_NE(err.find("5行目: 項目「日付」は日付ではありません"), std::string::npos) << err;
  EXPECT_EQ(Stored(3, 7).入力[0].人工, *Currency::Parse("1.5"));

  // A stale 版 on line 3 (the row moved to 2 above): a conflict, and the
  // good line 2 is not saved either.
  const std::string stale =
      "棟区分,日付,工種CD,職種CD,業者名,版\n"
      "1,2024/04/01,3,7,佐藤建設,\n"
      "1,2024/04/01,3,8,丸山組,1\n";
  EXPECT_EQ(Log({"import", WriteCsv(stale)}), 4);
  EXPECT_NE(err.find("3行目: 他のPCの保存と競合: 項目「業者名」 現在: 鈴木組"), std::string::npos)
      << err;
  EXPECT_EQ(Stored(3, 7).業者名, "山田工業");
  EXPECT_EQ(Stored(3, 8).業者名, "鈴木組");

  // A header without the key, an unknown field, a file that is not UTF-8.
  EXPECT_EQ(Log({"import", WriteCsv("棟区分,日付,工種CD,業者\n1,2024/04/01,3,x\n")}), 1);
  EXPECT_NE(err.find("1行目: 作業日誌に項目「業者」がありません"), std::string::npos) << err;
  EXPECT_NE(err.find("見出しに項目「職種CD」がありません"), std::string::npos) << err;
  EXPECT_EQ(Log({"import", WriteCsv("\x93\x8f\x8b\xe6\x95\xaa,\x93\xfa\x95\x74\n")}), 1);
  EXPECT_NE(err.find("UTF-8"), std::string::npos) << err;
}

}  // namespace
}  // namespace korva
