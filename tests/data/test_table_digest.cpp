// Per-table digests: SHA-256 itself, the canonical text of each value kind,
// and the digests of two sites that hold the same rows or differ in one.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/app_sql.h"
#include "data/table_digest.h"
#include "fixture.h"
#include "support/cli_run.h"

namespace korva::test {
namespace {

using engine::Currency;
using engine::Database;
using engine::Date;
using engine::Value;

TEST(Sha256, KnownVectors) {
  const struct {
    std::string in;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sha256Hex(c.in), c.hex) << c.in.size();
  // Fed in pieces across the block and padding boundaries: the same digest.
  for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
    const std::string text(n, 'x');
    Sha256 pieces;
    for (size_t i = 0; i < n; i += 7)
      pieces.Update(std::string_view(text).substr(i, 7));
    EXPECT_EQ(pieces.FinalHex(), Sha256Hex(text)) << n;
  }
}

TEST(CanonicalValue, OneTextPerKind) {
  const struct {
    Value v;
    const char* text;
  } cases[] = {
      {Value(), "N"},
      {Value(0), "L0"},
      {Value(-42), "L-42"},
      {Value(Currency::FromRaw(125000)), "C12.5000"},
      {Value(Currency::FromRaw(-1)), "C-0.0001"},
      {Value(Currency::FromRaw(INT64_MIN)), "C-922337203685477.5808"},
      {Value(0.1), "R0.1"},
      {Value(std::string()), "T0:"},
      {Value("鳶工"), "T6:鳶工"},
      {Value(Date{2024, 4, 1}), "D2024-04-01"},
      {Value(std::vector<uint8_t>{0x00, 0xab, 0x10}), "B3:00ab10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanonicalValue(c.v), c.text);
}

// A site filled by the same steps as another gives the same digests; a
// change of one value changes only its table's digest.
class Digests : public SiteTest {
 protected:
  void Fill() {
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2024/04/01", 1, 1, "2.5")));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2024/04/02", 1, 1, "3")));
    ASSERT_TRUE(AppSql::InsGyousya("山田建設", "山田", "", "", ""));
    // More rows than one page of the keyless tables.
    ASSERT_TRUE(DataDb.BeginTrans());
    for (int k = 0; k < 2100; ++k)
      ASSERT_TRUE(
          DataDb.Execute("INSERT INTO [作業指示書] ([棟区分], [工種CD], [職種CD], "
                         "[行番], [予定人工]) VALUES (1, 1, ?, 0, ?)",
                         {k, Currency::FromRaw(k * 2500)}));
    ASSERT_TRUE(DataDb.CommitTrans());
  }
  // The site's tables but the change history, which records when the rows
  // were written and so differs between two sites filled alike.
  std::vector<TableDigest> Site() {
    std::vector<TableDigest> d;
    EXPECT_TRUE(DigestSite(DataDb, MasterDb, d)) << Err().description;
    std::erase_if(d, [](const TableDigest& t) { return t.table == kHistoryTable; });
    return d;
  }
  // A second site in its own folder, made and filled the same way.
  std::vector<TableDigest> Twin(const std::function<void()>& change = {}) {
    const std::string keepData = DataDbPath, keepMaster = MasterDbPath;
    const std::string folder = dir.File("twin");
    std::filesystem::create_directories(folder);
    DataDbPath = folder + "/Nippou.accdb";
    MasterDbPath = folder + "/Master.accdb";
    EXPECT_TRUE(CreateBlankDataDb(DataDbPath) && CreateBlankMasterDb(MasterDbPath));
    EXPECT_TRUE(AppSql::OpenDB());
    Fill();
    if (change) change();
    auto d = Site();
    DataDbPath = keepData;
    MasterDbPath = keepMaster;
    EXPECT_TRUE(AppSql::OpenDB());
    std::filesystem::remove_all(folder);
    return d;
  }
};

TEST_F(Digests, EqualSitesGiveEqualDigests) {
  Fill();
  const auto mine = Site();
  ASSERT_EQ(mine.size(), SiteTables().size() - 1);
  for (const auto& d : mine) {
    if (d.table == "作業指示書") {
      EXPECT_EQ(d.rows, 2100);
    }
    if (d.table == "作業日誌") {
      EXPECT_EQ(d.rows, 2);
    }
    EXPECT_EQ(d.sha256.size(), 64u);
  }
  EXPECT_EQ(Twin(), mine);
  // Rebuilding the file (its row numbers may change) keeps the rows' order.
  ASSERT_TRUE(DataDb.Execute("VACUUM"));
  EXPECT_EQ(Site(), mine);
}

TEST_F(Digests, OneTenThousandthChangesOneTable) {
  Fill();
  const auto mine = Site();
  const auto twin = Twin([] {
    ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [人工1]=? WHERE [日付]='2024-04-02'",
                               {Currency::FromRaw(30001)}));
  });
  ASSERT_EQ(twin.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    SCOPED_TRACE(mine[i].table);
    EXPECT_EQ(twin[i].rows, mine[i].rows);
    EXPECT_EQ(twin[i].sha256 == mine[i].sha256, mine[i].table != "作業日誌");
  }
  // The order of a keyless table's rows is part of its content.
  const auto swapped = Twin([] {
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業日誌] WHERE [日付]='2024-04-01'"));
    ASSERT_TRUE(AppSql::InsNisshi(LogRow(1, "2024/04/01", 1, 1, "2.5")));
  });
  for (size_t i = 0; i < mine.size(); ++i)
    EXPECT_EQ(swapped[i].sha256 == mine[i].sha256, mine[i].table != "作業日誌") << mine[i].table;
}

TEST_F(Digests, VerifyPrintsThemPerTable) {
  Fill();
  std::vector<TableDigest> data;
  ASSERT_TRUE(DigestTables(DataDb, data));
  DataDb.Close();
  MasterDb.Close();
  const auto run = RunCommand(
      dir,
      CommandLine(std::string(KORVA_TEST_BINARY_DIR) + "/tools/korva-cli", {"verify", DataDbPath}));
  EXPECT_EQ(run.code, 0) << run.err;
  for (const auto& d : data)
    EXPECT_NE(run.out.find("  " + DigestLine(d) + "\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace korva::test
