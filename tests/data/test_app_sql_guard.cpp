// Guarded saves with two PCs on one site: the second PC is a connection of
// its own to the same site (file or server), the data store's globals
// pointed at it while it saves.
#include "data/app_sql_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "data/engine/errinfo.h"
#include "fixture.h"

namespace korva {
namespace {

using namespace AppSql;
using engine::Currency;
using engine::Value;

constexpr const char* kDay = "2024/04/01";

class GuardTest : public test::SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    // SiteTest may skip or fail in its own SetUp; opening the other PC's connections then would
    // reach for a site that was never made.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(OpenOther(otherData));
    // On a server the master tables are opened through the data connection's alias; on a file site
    // the master is a file of its own at MasterDbPath.
    if (otherData.IsServer())
      ASSERT_TRUE(otherMaster.OpenAlias(otherData));
    else
      ASSERT_TRUE(otherMaster.Open(MasterDbPath));
  }
  void TearDown() override {
    // The other PC's connections are closed before the base class tears the site down.
    otherData.Close();
    otherMaster.Close();
    SiteTest::TearDown();
  }

  // Runs `save` as the other PC.
  template <class F>
  auto AsOther(F&& save) {
    // Swap exchanges the data store's globals with the other PC's connections, so every AppSql
    // call inside save goes through them. The second pair of swaps puts this PC's connections
    // back. The result is whatever the lambda returns, of any type.
    DataDb.Swap(otherData);
    MasterDb.Swap(otherMaster);
    auto result = save();
    DataDb.Swap(otherData);
    MasterDb.Swap(otherMaster);
    return result;
  }

  // Building 1, kDay, trade 3-7: the same key that Seed() inserts and Stored() selects.
  static NisshiKey Key() { return {1, kDay, 3, 7}; }

  // The stored row of Key(), read through the data store, and its 版.
  static NisshiRow Stored(int* version = nullptr, size_t* rows = nullptr) {
    // rows and version are optional out-parameters. RowVersion gives the 版 of the current record,
    // and NisshiReader reads that record into a NisshiRow. Callers that get 0 rows ignore the row
    // read.
    Recordset rs;
    EXPECT_TRUE(SelNisshi(rs, 1, kDay, 3, 7, false));
    if (rows != nullptr) *rows = rs.RecordCount();
    if (version != nullptr) *version = RowVersion(rs);
    return NisshiReader(rs).Read();
  }

  // The seeded row holds 1 man-day and 山田工業 at 版 1, which the version checks below count from.
  static void Seed() { ASSERT_TRUE(InsNisshi(test::LogRow(1, kDay, 3, 7, "1", "山田工業"))); }

  engine::Database otherData, otherMaster;
};

// Each CellChange is {column, value seen, value typed}, and the save compares seen against the
// stored cell. This PC saves 業者名 (版 1→2). The other PC still saw 人工1 as 1, which matches, so its
// change goes in too (版 3), and both cells are kept.
TEST_F(GuardTest, DifferentCellsOfOneRowAreBothKept) {
  Seed();
  std::vector<CellConflict> conflicts;
  int version = 0;
  // Both PCs saw 山田工業 and 1 man-day; each changes another cell.
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", "山田工業", "佐藤建設"}}, conflicts, &version),
            SaveResult::Saved)
      << Err().description;
  EXPECT_EQ(version, 2);
  EXPECT_EQ(AsOther([&] {
              return SaveNisshiCells(Key(), {{"人工1", Currency::FromUnits(1), "2.5"}}, conflicts,
                                     &version);
            }),
            SaveResult::Saved)
      << Err().description;
  // conflicts stays empty although both saves touched one row: the check is cell by cell, not by
  // the row's 版.
  EXPECT_TRUE(conflicts.empty());
  EXPECT_EQ(version, 3);
  int stored = 0;
  const NisshiRow row = Stored(&stored);
  EXPECT_EQ(row.業者名, "佐藤建設");
  EXPECT_EQ(row.入力[0].人工, *Currency::Parse("2.5"));
  // The seed's 1 plus one per guarded save gives 3.
  EXPECT_EQ(stored, 3);
}

TEST_F(GuardTest, TheSameCellChangedMeanwhileIsAConflictAndWritesNothing) {
  Seed();
  std::vector<CellConflict> conflicts;
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", "山田工業", "佐藤建設"}}, conflicts),
            SaveResult::Saved);
  // The other PC still shows 山田工業 and types another contractor, and a
  // floor in the same save.
  EXPECT_EQ(AsOther([&] {
              // 業者名 was seen as 山田工業 but now holds 佐藤建設, so the whole save is a Conflict. 階1,
              // whose seen "" matches, is held back with it.
              return SaveNisshiCells(Key(), {{"業者名", "山田工業", "鈴木組"}, {"階1", "", "3F"}},
                                     conflicts);
            }),
            SaveResult::Conflict);
  // Only the mismatching cell is reported, with its seen, current and typed values; the matching
  // 階1 is not listed.
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].column, "業者名");
  EXPECT_EQ(conflicts[0].seen.AsText(), "山田工業");
  EXPECT_EQ(conflicts[0].current.AsText(), "佐藤建設");
  EXPECT_EQ(conflicts[0].typed.AsText(), "鈴木組");
  int version = 0;
  const NisshiRow row = Stored(&version);
  EXPECT_EQ(row.業者名, "佐藤建設");
  EXPECT_EQ(row.入力[0].階, "") << "nothing of a conflicting save is written";
  // 版 stays at 2: a conflicting save does not move it.
  EXPECT_EQ(version, 2);
}

TEST_F(GuardTest, AnEmptyCellSeenMatchesNullAndEmptyText) {
  Seed();
  std::vector<CellConflict> conflicts;
  // 階1 is Null in the row; a save that saw it empty (Null or "") goes in.
  EXPECT_EQ(SaveNisshiCells(Key(), {{"階1", Value(), "2F"}}, conflicts), SaveResult::Saved);
  EXPECT_EQ(SaveNisshiCells(Key(), {{"補足1", "", "東側"}}, conflicts), SaveResult::Saved);
  // A number seen as text, a day column never given: values by the column.
  EXPECT_EQ(SaveNisshiCells(Key(), {{"人工合計", "1.0", "3"}, {"常傭1", 0, "1"}}, conflicts),
            SaveResult::Saved)
      << Err().description;
  const NisshiRow row = Stored();
  EXPECT_EQ(row.入力[0].階, "2F");
  EXPECT_EQ(row.入力[0].補足, "東側");
  EXPECT_EQ(row.人工合計, Currency::FromUnits(3));
  EXPECT_EQ(row.入力[0].常傭, 1);
}

// With no row for the key, a seen Null matches and the first save inserts at 版 1. The other PC
// also saw Null but meets 山田工業, so it gets a Conflict rather than a second row.
TEST_F(GuardTest, TwoInsertsOfOneTradeAndDayGiveOneRowAndOneConflict) {
  std::vector<CellConflict> conflicts;
  int version = 0;
  // Neither PC has the trade's row for the day.
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", Value(), "山田工業"}, {"人工1", Value(), "2"}},
                            conflicts, &version),
            SaveResult::Saved)
      << Err().description;
  EXPECT_EQ(version, 1);
  EXPECT_EQ(AsOther([&] {
              return SaveNisshiCells(Key(), {{"業者名", Value(), "鈴木組"}}, conflicts);
            }),
            SaveResult::Conflict);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].current.AsText(), "山田工業");
  size_t rows = 0;
  const NisshiRow row = Stored(&version, &rows);
  EXPECT_EQ(rows, 1u);
  EXPECT_EQ(row.業者名, "山田工業");
  // The other columns as an inserted empty row has them.
  EXPECT_EQ(row.入力[1].人工, Currency());
  EXPECT_EQ(row.特殊, 0);
  EXPECT_EQ(row.入力[0].人工, Currency::FromUnits(2));
}

// The other PC has made the trade's row and not committed yet when this PC
// saves its cells for the same trade and day; it commits a moment later.
TEST_F(GuardTest, ARowMadeMeanwhileIsCheckedCellByCellNeverDoubled) {
  // 業者名 is the cell the other PC sets, so this save conflicts. The other PC leaves 天候 empty, so
  // this save's seen "" matches and is written into the row just committed.
  const struct {
    const char* column;
    bool saved;
  } cases[] = {{"業者名", false}, {"天候", true}};
  int day = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // A new day per case keeps the second case away from the row the first case committed.
    const NisshiKey key{1, "2024/04/0" + std::to_string(day++), 3, 7};
    std::vector<CellConflict> theirs, mine;
    // BeginSaveBatch opens a transaction on the other PC's connection; the swap back leaves it
    // open, and otherData.CommitTrans below ends it.
    ASSERT_TRUE(AsOther([&] {
      return BeginSaveBatch() &&
             SaveNisshiCells(key, {{"業者名", "", "山田工業"}}, theirs) == SaveResult::Saved;
    }));
    // The save runs on another thread, so it can meet the uncommitted row while the main thread
    // commits.
    auto save = std::async(std::launch::async, [&] {
      return SaveNisshiCells(key, {{c.column, "", "鈴木組"}}, mine);
    });
    // 800 ms lets the async save start against the uncommitted row before the commit.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(otherData.CommitTrans());
    EXPECT_EQ(save.get(), c.saved ? SaveResult::Saved : SaveResult::Conflict);
    Recordset rs;
    ASSERT_TRUE(SelNisshi(rs, 1, key.日付, 3, 7, false));
    // Exactly one row: this save checked cells on the committed row instead of inserting a second
    // one.
    EXPECT_EQ(rs.RecordCount(), 1u);
    const NisshiRow row = NisshiReader(rs).Read();
    EXPECT_EQ(row.業者名, "山田工業");
    EXPECT_EQ(row.天候, c.saved ? "鈴木組" : "");
    if (!c.saved) {
      ASSERT_EQ(mine.size(), 1u);
      EXPECT_EQ(mine[0].current.AsText(), "山田工業");
    }
  }
}

TEST_F(GuardTest, CellsGuardedByTheRowVersion) {
  std::vector<CellConflict> conflicts;
  int version = 0;
  // This overload takes the 版 the user saw; 0 means the row was not there, so any existing row is
  // a Conflict.
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", Value(), "山田工業"}}, 0, conflicts, &version),
            SaveResult::Saved);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(AsOther([&] {
              return SaveNisshiCells(Key(), {{"天候", Value(), "雨"}}, 0, conflicts, &version);
            }),
            SaveResult::Conflict)
      << "版 0: the row must not exist";
  // Seen 1 matches the stored 1, so the save goes in and the row reaches 版 2.
  ASSERT_EQ(SaveNisshiCells(Key(), {{"天候", Value(), "晴"}}, 1, conflicts, &version),
            SaveResult::Saved);
  EXPECT_EQ(version, 2);
  // Another cell than the one changed meanwhile: still a conflict, as the
  // row as a whole was seen at 版 1.
  EXPECT_EQ(AsOther([&] {
              return SaveNisshiCells(Key(), {{"業者名", Value(), "鈴木組"}, {"階1", Value(), "2F"}},
                                     1, conflicts, &version);
            }),
            SaveResult::Conflict);
  // Both cells come back with their current values: 業者名 holds 山田工業 and 階1 is Null.
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_EQ(conflicts[0].current.AsText(), "山田工業");
  EXPECT_TRUE(conflicts[1].current.IsNull());
  // After a conflict, version reports the stored 2, not the 1 the save passed in.
  EXPECT_EQ(version, 2);
  const NisshiRow row = Stored(&version);
  EXPECT_EQ(row.天候, "晴");
  EXPECT_EQ(row.入力[0].階, "");
  EXPECT_EQ(version, 2);
}

TEST_F(GuardTest, ARowGoneOrNeverSeenIsAConflict) {
  std::vector<CellConflict> conflicts;
  // The user saw a contractor in a row another PC has erased meanwhile.
  EXPECT_EQ(SaveNisshiCells(Key(), {{"業者名", "山田工業", "鈴木組"}}, conflicts),
            SaveResult::Conflict);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_TRUE(conflicts[0].current.IsNull());
  // rows starts at 1, so 0 can only come from Stored().
  size_t rows = 1;
  (void)Stored(nullptr, &rows);
  EXPECT_EQ(rows, 0u);
}

TEST_F(GuardTest, RefusedCellsFailNamingTheColumnAndWriteNothing) {
  Seed();
  struct Case {
    CellChange change;
    const char* words;
  };
  // Each case pairs a valid 業者名 change with one refused cell. Every save fails as a whole, Err()
  // names the refused column, and 業者名 is still 山田工業 afterwards.
  const Case cases[] = {
      {{"業者", "", "x"}, "業者"},
      {{"日付", kDay, "2024/04/02"}, "日付"},
      {{"版", 1, 5}, "版"},
      {{"人工1", "1", "たくさん"}, "人工1"},
      {{"常傭1", "0", "300"}, "常傭1"},
      {{"最高気温", "", "12.5"}, "最高気温"},
      {{"内容CD1", "", "99999"}, "内容CD1"},
  };
  for (const Case& c : cases) {
    std::vector<CellConflict> conflicts;
    EXPECT_EQ(SaveNisshiCells(Key(), {{"業者名", "山田工業", "鈴木組"}, c.change}, conflicts),
              SaveResult::Failed)
        << c.words;
    EXPECT_NE(Err().description.find(c.words), std::string::npos) << Err().description;
    EXPECT_EQ(Err().source, "AppSql.SaveNisshiCells");
  }
  EXPECT_EQ(Stored().業者名, "山田工業");
  std::vector<CellConflict> conflicts;
  // A key day that is no calendar date fails the save as well.
  EXPECT_EQ(SaveNisshiCells({1, "2024/02/30", 3, 7}, {{"業者名", "", "x"}}, conflicts),
            SaveResult::Failed);
}

TEST_F(GuardTest, TheDailySaveIsGuardedByTheRowVersion) {
  NisshiRow row = test::LogRow(1, kDay, 3, 7, "1", "山田工業");
  NisshiRow current;
  int version = -1;
  // Seen no row: inserted; a second PC that also saw none meets it.
  ASSERT_EQ(SaveNisshiRow(NisshiMode::Daily, row, 0, &current, &version), SaveResult::Saved)
      << Err().description;
  EXPECT_EQ(version, 1);
  EXPECT_EQ(AsOther([&] { return SaveNisshiRow(NisshiMode::Daily, row, 0, &current, &version); }),
            SaveResult::Conflict);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(current.業者名, "山田工業");

  NisshiRow mine = row, theirs = row;
  mine.業者名 = "佐藤建設";
  theirs.業者名 = "鈴木組";
  // Both PCs saw 版 1. This PC's save moves it to 2, so the other PC's save conflicts and current
  // shows 佐藤建設.
  ASSERT_EQ(SaveNisshiRow(NisshiMode::Daily, mine, 1, nullptr, &version), SaveResult::Saved);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(
      AsOther([&] { return SaveNisshiRow(NisshiMode::Daily, theirs, 1, &current, &version); }),
      SaveResult::Conflict);
  EXPECT_EQ(current.業者名, "佐藤建設");
  EXPECT_EQ(version, 2);
  int stored = 0;
  EXPECT_EQ(Stored(&stored).業者名, "佐藤建設");
  EXPECT_EQ(stored, 2) << "版 moved once by the guarded save";
  // Another mode's columns, with the version now seen.
  theirs.特殊 = 4;
  EXPECT_EQ(
      AsOther([&] { return SaveNisshiRow(NisshiMode::Vehicles, theirs, 2, nullptr, &version); }),
      SaveResult::Saved);
  EXPECT_EQ(Stored(&stored).特殊, 4);
  EXPECT_EQ(stored, 3);
  // A row erased meanwhile: a conflict with no current row (版 0).
  ASSERT_TRUE(DelNisshi(1, kDay));
  // DelNisshi(1, kDay) erases building 1's day. A save that saw 3 then conflicts, and version 0
  // stands for no row.
  EXPECT_EQ(SaveNisshiRow(NisshiMode::Daily, mine, 3, &current, &version), SaveResult::Conflict);
  EXPECT_EQ(version, 0);
}

TEST_F(GuardTest, SettingsAndCoverSavesAreGuardedByTheRowVersion) {
  SyokiSettei s;
  ASSERT_TRUE(SelSyokiSettei(s));
  Recordset rs;
  ASSERT_TRUE(SelSyokiSettei(rs));
  const int seen = RowVersion(rs);
  // The settings row exists from the site's creation, so its 版 is above 0.
  ASSERT_GT(seen, 0);
  SyokiSettei mine = s, theirs = s, current;
  mine.工事名称 = "新館工事";
  mine.記録開始日 = "2024/04/01";
  theirs.工事名称 = "別館工事";
  int version = 0;
  ASSERT_EQ(UpdSyokiSettei(mine, seen, &current, &version), SaveResult::Saved) << Err().description;
  EXPECT_EQ(version, seen + 1);
  EXPECT_EQ(AsOther([&] { return UpdSyokiSettei(theirs, seen, &current, &version); }),
            SaveResult::Conflict);
  EXPECT_EQ(current.工事名称, "新館工事");
  EXPECT_EQ(current.記録開始日, "2024/04/01");
  EXPECT_EQ(version, seen + 1);
  mine.記録開始日 = "2024/13/01";
  // 2024/13/01 is no date, so this save fails instead of saving, though it passes the current 版.
  EXPECT_EQ(UpdSyokiSettei(mine, seen + 1), SaveResult::Failed);

  HyoushiRow cover;
  cover.棟区分 = 1;
  cover.header[0] = "無災害";
  HyoushiRow coverCurrent;
  // Cover row of building 1: seen 0 inserts, and a second insert conflicts. After that both PCs
  // saw 1; this PC's save reaches 2, so the other PC's 搬入業者 change conflicts and is not stored.
  ASSERT_EQ(UpdHyoushi(cover, 0, &coverCurrent, &version), SaveResult::Saved) << Err().description;
  EXPECT_EQ(AsOther([&] { return UpdHyoushi(cover, 0, &coverCurrent, &version); }),
            SaveResult::Conflict);
  HyoushiRow theirCover = cover;
  cover.header[0] = "整理整頓";
  theirCover.han[0].搬入業者 = "丸山運輸";
  ASSERT_EQ(UpdHyoushi(cover, 1, nullptr, &version), SaveResult::Saved);
  EXPECT_EQ(AsOther([&] { return UpdHyoushi(theirCover, 1, &coverCurrent, &version); }),
            SaveResult::Conflict);
  EXPECT_EQ(coverCurrent.header[0], "整理整頓");
  EXPECT_EQ(coverCurrent.han[0].搬入業者, "");
  EXPECT_EQ(version, 2);
}

TEST_F(GuardTest, MasterRowsAreSavedAndDeletedByKeyAndVersion) {
  ColumnValues current;
  int version = 0;
  // An empty key with seen 0 inserts the row; its ID is then looked up by name.
  ASSERT_EQ(SaveMasterRow("業者", {}, {{"業者名", "山田工業"}, {"担当者1", "田中"}}, 0, &current,
                          &version),
            SaveResult::Saved)
      << Err().description;
  const long id = SelGyousyaID("山田工業");
  ASSERT_GT(id, 0);
  const ColumnValues key = {{"ID", id}};
  ASSERT_EQ(SaveMasterRow("業者", key, {{"担当者1", "高橋"}}, 1, &current, &version),
            SaveResult::Saved);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(AsOther([&] {
              return SaveMasterRow("業者", key, {{"担当者1", "伊藤"}}, 1, &current, &version);
            }),
            SaveResult::Conflict);
  EXPECT_EQ(version, 2);
  // Reads one column of the row the last call returned in current, or "(none)" if that column is
  // absent.
  auto field = [&current](const std::string& name) {
    for (const auto& [column, value] : current)
      if (column == name) return value.AsText();
    return std::string("(none)");
  };
  EXPECT_EQ(field("担当者1"), "高橋");
  // Deleting with seen 1 after 版 reached 2 conflicts, and with seen 2 it deletes. This PC's later
  // delete finds no row: a Conflict with current empty and version 0.
  EXPECT_EQ(AsOther([&] { return DeleteMasterRow("業者", key, 1, &current, &version); }),
            SaveResult::Conflict);
  EXPECT_EQ(AsOther([&] { return DeleteMasterRow("業者", key, 2, &current, &version); }),
            SaveResult::Saved);
  EXPECT_EQ(DeleteMasterRow("業者", key, 2, &current, &version), SaveResult::Conflict);
  EXPECT_TRUE(current.empty());
  EXPECT_EQ(version, 0);
  // A second insert of one key is a conflict, never a duplicate.
  ASSERT_EQ(SaveMasterRow("単位", {{"CD", 90}}, {{"単位名", "m3"}}, 0), SaveResult::Saved);
  EXPECT_EQ(AsOther([&] {
              return SaveMasterRow("単位", {{"CD", 90}}, {{"単位名", "t"}}, 0, &current, &version);
            }),
            SaveResult::Conflict);
  EXPECT_EQ(field("単位名"), "m3");
}

TEST_F(GuardTest, MasterSavesCheckTablesColumnsAndKeys) {
  struct Case {
    const char* table;
    ColumnValues key, values;
    const char* words;
  };
  // Each case must fail with Err() containing its words: a table text that is no master table, the
  // non-master 作業日誌, an unknown column, a non-key column used as key, 版 as a value, the key column
  // ID as a value, and text in a numeric key.
  const Case cases[] = {
      {"業者; DROP TABLE 業者", {{"ID", 1}}, {{"業者名", "x"}}, "マスタ表がありません"},
      {"作業日誌", {{"ID", 1}}, {{"業者名", "x"}}, "マスタ表がありません"},
      {"業者", {{"ID", 1}}, {{"業者名]=1 --", "x"}}, "がありません"},
      {"業者", {{"業者名", "x"}}, {{"担当者1", "x"}}, "キーではありません"},
      {"業者", {{"ID", 1}}, {{"版", 7}}, "版"},
      {"業者", {{"ID", 1}}, {{"ID", 2}}, "ID"},
      {"工種", {{"工種CD", "abc"}}, {{"工種名", "x"}}, "工種CD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveMasterRow(c.table, c.key, c.values, 1), SaveResult::Failed) << c.words;
    EXPECT_NE(Err().description.find(c.words), std::string::npos) << Err().description;
  }
  // An empty key names no row, so the delete fails.
  EXPECT_EQ(DeleteMasterRow("業者", {}, 1), SaveResult::Failed);
}

TEST_F(GuardTest, ABatchCommitsOrRollsBackEverySaveInIt) {
  std::vector<CellConflict> conflicts;
  // Only one batch may be open. EndSaveBatch(false) rolls back both inserts, while
  // EndSaveBatch(true) commits.
  ASSERT_TRUE(BeginSaveBatch());
  EXPECT_FALSE(BeginSaveBatch()) << "a batch is already open";
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", "", "山田工業"}}, conflicts), SaveResult::Saved);
  ASSERT_EQ(SaveNisshiCells({1, kDay, 3, 8}, {{"業者名", "", "鈴木組"}}, conflicts),
            SaveResult::Saved);
  ASSERT_TRUE(EndSaveBatch(false));
  size_t rows = 1;
  (void)Stored(nullptr, &rows);
  EXPECT_EQ(rows, 0u);
  ASSERT_TRUE(BeginSaveBatch());
  ASSERT_EQ(SaveNisshiCells(Key(), {{"業者名", "", "山田工業"}}, conflicts), SaveResult::Saved);
  ASSERT_TRUE(EndSaveBatch(true));
  // Read through the other PC's own connection, which sees only committed rows.
  EXPECT_EQ(AsOther([] { return Stored().業者名; }), "山田工業");
}

}  // namespace
}  // namespace korva
