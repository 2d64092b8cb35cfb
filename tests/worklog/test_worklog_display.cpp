// The work log screen showing a day: format rows, day and cumulative
// man-days, the completed works row, the day-information trade, both modes
// and a change of day.
#include <sqlite3.h>
#include "app/a010_main_menu.h"

#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "app/widgets/tool_bar.h"
#include "worklog/b040_any_day.h"
#include "worklog_fixture.h"

namespace korva::test {
namespace {

constexpr const char* kDay = "2024/06/05";
constexpr const char* kBefore = "2024/06/04";

// The engine's memory handed out again last freed, first served, as a plain
// allocator does: the next connection opened gets the memory, and so the
// address, of the one closed before (the address sanitizer would keep freed
// memory out of use). Installed for the lifetime of the object; no
// connection may be open when it is made, and the site's files are closed
// before it goes.
class ReusingAllocator {
 public:
  // Each step runs only if the one before returned SQLITE_OK, so ok_ stays false from the first
  // failure on. sqlite3_config is accepted only while the library is shut down, and GETMALLOC
  // saves the current methods so the destructor can restore them.
  ReusingAllocator() {
    ok_ = sqlite3_shutdown() == SQLITE_OK &&
          sqlite3_config(SQLITE_CONFIG_GETMALLOC, &saved_) == SQLITE_OK &&
          sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) == SQLITE_OK &&
          sqlite3_initialize() == SQLITE_OK;
  }
  ~ReusingAllocator() {
    // Both connections are closed while these methods are still installed, so every block they
    // hold comes back through Release rather than reaching the restored allocator's free with the
    // header offset.
    DataDb.Close();
    MasterDb.Close();
    (void)sqlite3_shutdown();
    (void)sqlite3_config(SQLITE_CONFIG_MALLOC, &saved_);
    (void)sqlite3_initialize();
    // Only here is memory really returned: each listed block is freed from the start of its
    // header, kHeader bytes before the pointer the engine saw.
    for (auto& [size, blocks] : Free())
      for (void* b : blocks)
        std::free(static_cast<char*>(b) - kHeader);
    Free().clear();
  }
  ReusingAllocator(const ReusingAllocator&) = delete;
  ReusingAllocator& operator=(const ReusingAllocator&) = delete;
  bool Installed() const { return ok_; }

 private:
  static constexpr size_t kHeader = 16;  // keeps the block's size, and its alignment
  // A function-local static, because the engine calls the static methods below with no object; any
  // instance shares the one set of lists.
  static std::map<int, std::vector<void*>>& Free() {
    static std::map<int, std::vector<void*>> lists;
    return lists;
  }
  // Blocks are pooled by exact requested size, and the most recently released block of that size
  // is reused first, taken from the back of its list.
  static void* Malloc(int n) {
    auto& list = Free()[n];
    if (!list.empty()) {
      void* b = list.back();
      list.pop_back();
      return b;
    }
    // A fresh block stores n at its start, and the caller gets the address kHeader bytes further
    // on.
    auto* raw = static_cast<char*>(std::malloc(kHeader + static_cast<size_t>(n)));
    if (raw == nullptr) return nullptr;
    std::memcpy(raw, &n, sizeof n);
    return raw + kHeader;
  }
  // Reads the size that Malloc stored in the header, which is the requested size and not any
  // rounded size.
  static int Size(void* p) {
    int n = 0;
    std::memcpy(&n, static_cast<char*>(p) - kHeader, sizeof n);
    return n;
  }
  static void Release(void* p) { Free()[Size(p)].push_back(p); }
  // Always moves the data: a new block of n bytes receives min(n, old size) bytes, and the old
  // block is released only once the new one exists, so a failed call leaves p untouched.
  static void* Realloc(void* p, int n) {
    void* q = Malloc(n);
    if (q != nullptr) {
      std::memcpy(q, p, static_cast<size_t>(std::min(n, Size(p))));
      Release(p);
    }
    return q;
  }
  // Rounds up to a multiple of 8, e.g. 13 + 7 = 20, and 20 & ~7 = 16.
  static int Roundup(int n) { return (n + 7) & ~7; }
  static int Init(void*) { return SQLITE_OK; }
  static void Shutdown(void*) {}
  static constexpr sqlite3_mem_methods kMethods = {Malloc,  Release, Realloc,  Size,
                                                   Roundup, Init,    Shutdown, nullptr};

  sqlite3_mem_methods saved_{};
  bool ok_ = false;
};

class DisplayTest : public WorkLogTest {
 protected:
  void SetUp() override {
    WorkLogTest::SetUp();
    // The day before holds trade 4-10 with 2.0, so its cumulative on the shown day is 2.0 + 3.5 =
    // 5.5.
    Put(kBefore, 4, 10, "2.0", "山田工業");
    // Trade 4-99 lies outside the format; its 1.5 on the day before adds to row 65's cumulative.
    auto outsideBefore = Row(kBefore, 4, 99, "1.5");
    outsideBefore.大型 = 2;
    Put(outsideBefore);
    // The padded contractor and floor texts check that the display trims them. Only the entries
    // whose last field is 1 (the first and third) are expected in column 6.
    auto katawaku = Row(kDay, 4, 10, "3.5", " 山田工業 ");
    katawaku.入力[0] = {*engine::Currency::Parse("2.0"), 0, "3F", "柱", 0, "型枠建込", 1};
    katawaku.入力[1] = {*engine::Currency::Parse("0.5"), 0, "2F", "", 0, "片付け", 0};
    katawaku.入力[2] = {*engine::Currency::Parse("1.0"), 0, " 4F", "", 0, "墨出し ", 1};
    katawaku.特殊 = 1;
    katawaku.小型 = 4;
    Put(katawaku);
    // Its total is 0 although one entry holds 2.0, so the day column shows the total, which is
    // empty here, and not the entries.
    auto tekkin = Row(kDay, 4, 11, "0", "鉄筋興業");
    tekkin.入力[0].人工 = *engine::Currency::Parse("2.0");
    Put(tekkin);
    auto outside = Row(kDay, 4, 99, "2.0");
    outside.大型 = 3;
    Put(outside);
    Put(kDay, 3, 98, "0.5");
    Put(kDay, 10, 63, "1.0");
    auto info = Row(kDay, 11, 65, "1.0");
    info.天候 = "晴";
    info.最高気温 = 28;
    info.最低気温 = 19;
    info.メモ[0] = "足場点検";
    info.メモ[2] = "鉄骨搬入";
    Put(info);
  }
};

// Day totals: 3.5 + 0 + 2.0 + 0.5 + 1.0 + 1.0 = 8.0. Cumulative: 8.0 + 2.0 + 1.5 = 11.5.
TEST_F(DisplayTest, ShowsTheDayTradeByTrade) {
  B010_作業日誌& w = Open(kDay);
  // The caption names the site folder (the test's own folder here).
  EXPECT_EQ(w.windowTitle(), A010_初期メニュー::SiteCaption("作業日報入力"));
  EXPECT_TRUE(w.windowTitle().startsWith("作業日報入力 - "));
  EXPECT_EQ(w.SiteLabel()->text(), "本町ビル新築工事 ");
  EXPECT_EQ(w.DateLabel()->text(), "2024年 6月 5日（水）");
  EXPECT_EQ(w.天候(), "晴");

  EXPECT_EQ(Cell(2, 10), "型枠大工");
  EXPECT_EQ(Cell(3, 10), "3.5");
  EXPECT_EQ(Cell(4, 10), "5.5");
  EXPECT_EQ(Cell(5, 10), "山田工業");
  EXPECT_EQ(Cell(6, 10), "3F柱型枠建込 4F墨出し") << "entries 1 and 3 shown, trimmed";
  EXPECT_EQ(Cell(3, 11), "") << "man-days but a zero total";
  EXPECT_EQ(Cell(5, 11), "鉄筋興業");
  EXPECT_EQ(Cell(2, 1), "鳶工");
  EXPECT_EQ(Cell(4, 1), "") << "no records up to the day: empty, not 0.0";
  EXPECT_EQ(Cell(3, 42), "1.0");
  EXPECT_EQ(Cell(2, 44), "") << "the employees' place in format order stays empty";

  // Trades outside the format: the day and cumulatively in row 65.
  EXPECT_EQ(Cell(2, 65), "完了工事");
  // 2.0 for 4-99 plus 0.5 for 3-98; the cumulative 4.0 adds the day before's 1.5.
  EXPECT_EQ(Cell(3, 65), "2.5");
  EXPECT_EQ(Cell(4, 65), "4.0");
  // The day's 大型 for 4-99 is 3, not the day before's 2.
  EXPECT_EQ(Cell(10, 65), "3");
  EXPECT_EQ(Cell(5, 65), "");
  EXPECT_EQ(Cell(2, 66), "社員");
  EXPECT_EQ(Cell(3, 66), "1.0");

  EXPECT_EQ(w.Totals()->GetText(1, 1), "合計");
  EXPECT_EQ(w.Totals()->GetText(2, 1), "8.0");
  EXPECT_EQ(w.Totals()->GetText(3, 1), "11.5");

  // Log mode hides the vehicles and memos.
  Grid& g = *w.SpWork();
  g.SetCol(9);
  EXPECT_TRUE(g.ColHidden());
  g.SetCol(6);
  EXPECT_FALSE(g.ColHidden());
  EXPECT_FALSE(w.SizaiBand()->isVisible());
  EXPECT_TRUE(w.Toolbar1()->IsPressed(9));
  // The screenshot is written into the test's temporary folder.
  EXPECT_TRUE(w.grab().save(QString::fromStdString(dir.File("worklog_log_mode.png"))));
}

TEST_F(DisplayTest, MaterialsModeShowsVehiclesMemosAndTemperatures) {
  B010_作業日誌& w = Open(kDay);
  // Button 10 switches to materials mode, which disables its own menu item, hides column 6 and
  // puts the active column on 9.
  w.Toolbar1()->Click(10);
  EXPECT_TRUE(w.SizaiMode());
  EXPECT_TRUE(w.Toolbar1()->IsPressed(10));
  EXPECT_FALSE(w.Toolbar1()->IsPressed(9));
  EXPECT_TRUE(w.SizaiBand()->isVisible());
  EXPECT_FALSE(w.MenuAction("mnuSizai")->isEnabled());
  EXPECT_TRUE(w.MenuAction("mnuNippou")->isEnabled());
  Grid& g = *w.SpWork();
  g.SetCol(6);
  EXPECT_TRUE(g.ColHidden());
  g.SetCol(13);
  EXPECT_FALSE(g.ColHidden());
  EXPECT_EQ(g.ActiveCol(), 9);
  // Column 9 shows 特殊 1 and column 12 shows 小型 4, while column 10 stays empty because this row's
  // 大型 is zero.
  EXPECT_EQ(Cell(9, 10), "1");
  EXPECT_EQ(Cell(12, 10), "4");
  EXPECT_EQ(Cell(10, 10), "");
  EXPECT_EQ(Cell(13, 1), "足場点検");
  EXPECT_EQ(Cell(13, 3), "鉄骨搬入");
  EXPECT_EQ(Cell(9, 53), "最高気温");
  EXPECT_EQ(Cell(9, 54), "28");
  EXPECT_EQ(Cell(10, 54), "19");
  EXPECT_TRUE(w.grab().save(QString::fromStdString(dir.File("worklog_materials_mode.png"))));

  // The menu item goes back without changing the buttons' pressed state.
  w.MenuAction("mnuNippou")->trigger();
  EXPECT_FALSE(w.SizaiMode());
  EXPECT_TRUE(w.Toolbar1()->IsPressed(10));
}

TEST_F(DisplayTest, AnotherDayLeavesNothingOfTheFirst) {
  B010_作業日誌& w = Open(kDay);
  // The handler is registered before button 6 opens the any-day dialog, which then picks the day
  // before.
  OnDialog<B040_任意日編集>([](B040_任意日編集& d) {
    PickDay(d, kBefore);
    ClickOk(d);
  });
  w.Toolbar1()->Click(6);
  EXPECT_EQ(w.ShownDay(), kBefore);
  EXPECT_EQ(LastDay(), kBefore);
  EXPECT_EQ(w.DateLabel()->text(), "2024年 6月 4日（火）");
  // Only the day before's record is counted up to it, so the day and cumulative values are both
  // 2.0. Values from the day it left must be cleared, not kept.
  EXPECT_EQ(Cell(3, 10), "2.0");
  EXPECT_EQ(Cell(4, 10), "2.0");
  EXPECT_EQ(Cell(6, 10), "");
  EXPECT_EQ(Cell(9, 10), "");
  EXPECT_EQ(Cell(12, 10), "");
  EXPECT_EQ(Cell(5, 11), "");
  EXPECT_EQ(Cell(3, 42), "");
  EXPECT_EQ(Cell(3, 66), "");
  EXPECT_EQ(Cell(13, 1), "");
  EXPECT_EQ(Cell(13, 3), "");
  // Temperatures show 0 on a day without information, where trade cells show empty.
  EXPECT_EQ(Cell(9, 54), "0");
  EXPECT_EQ(Cell(10, 54), "0");
  EXPECT_EQ(Cell(3, 65), "1.5");
  EXPECT_EQ(Cell(4, 65), "1.5");
  EXPECT_EQ(Cell(10, 65), "2");
  // 2.0 + 1.5, the two records of the day before.
  EXPECT_EQ(w.Totals()->GetText(2, 1), "3.5");
}

// Adds `count` trades of work type 9 to the format, after its own rows.
void LengthenFormat(int count) {
  // Format rows take 行番 10 + k and codes 200 + k, which later tests delete by the condition >=
  // 200. An ASSERT failure returns only from this function.
  for (int k = 0; k < count; ++k) {
    ASSERT_TRUE(
        MasterDb.Execute("INSERT INTO [作業日誌書式] ([工種CD], [行番], [職種CD]) VALUES (9, ?, ?)",
                         {10 + k, 200 + k}));
    ASSERT_TRUE(
        MasterDb.Execute("INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (9, ?, ?)",
                         {200 + k, "追加" + std::to_string(k)}));
  }
}

TEST_F(DisplayTest, FormatRowsBeyondTheGridCountAsCompletedWorks) {
  // 30 more format rows: rows past the 64th have no grid row.
  LengthenFormat(30);
  Put(kDay, 9, 229, "4.0");
  B010_作業日誌& w = Open(kDay);
  // 2.5 outside plus 4.0 for 9-229 plus the 1.0 of 10-63 gives 7.5, and the day total rises from
  // 8.0 to 12.0.
  EXPECT_EQ(Cell(3, 65), "7.5") << "outside, 9-229 and the guards pushed past row 64";
  EXPECT_EQ(Cell(2, 66), "社員");
  EXPECT_EQ(w.Totals()->GetText(2, 1), "12.0");
}

TEST_F(DisplayTest, TheCumulativeColumnIsTheOpenSitesAfterASwitch) {
  // A second site with its own log of the same days.
  TempDir other;
  const std::string otherData = other.File("Nippou.accdb");
  ASSERT_TRUE(CreateBlankDataDb(otherData));
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  {
    engine::Database db;
    ASSERT_TRUE(db.Open(otherData));
    ASSERT_TRUE(
        db.Execute("INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD], "
                   "[人工合計]) VALUES ('0', ?, 4, 10, ?)",
                   {engine::Value::DateText(kDay), *engine::Currency::Parse("7.0")}));
    ASSERT_TRUE(db.Execute("UPDATE [管理情報] SET [最終記録日]=? WHERE [ID]=0",
                           {engine::Value::DateText(kDay)}));
  }
  DataDb.Close();
  MasterDb.Close();
  // Both files are closed before this line, so no connection opened under the old methods stays
  // open. OpenDB then reopens them under the reusing allocator.
  ReusingAllocator reuse;
  ASSERT_TRUE(reuse.Installed());
  ASSERT_TRUE(AppSql::OpenDB());
  {
    B010_作業日誌 w;
    ASSERT_TRUE(w.Load(Tou{}, "本町ビル新築工事"));
    // 2.0 + 3.5 from the first site's two days of trade 4-10.
    EXPECT_EQ(w.SpWork()->GetText(4, 10), "5.5");
  }
  // The data file is closed and the other site's opened in its place: the
  // engine hands the new connection the closed one's address.
  const sqlite3* before = DataDb.Handle();
  DataDb.Close();
  DataDbPath = otherData;
  ASSERT_TRUE(DataDb.Open(DataDbPath));
  // The closed connection's block sits at the back of its size list, so the next open of the same
  // size receives it.
  ASSERT_EQ(DataDb.Handle(), before) << "the allocator should give the address back";
  {
    B010_作業日誌 w;
    ASSERT_TRUE(w.Load(Tou{}, "駅前ビル新築工事"));
    // Only 7.0 is in the other file, so the cumulative must be 7.0, not a figure carried from the
    // first site's connection at the same address.
    EXPECT_EQ(w.SpWork()->GetText(3, 10), "7.0");
    EXPECT_EQ(w.SpWork()->GetText(4, 10), "7.0") << "the other site's figures";
    EXPECT_EQ(w.Totals()->GetText(3, 1), "7.0");
  }
}

TEST_F(DisplayTest, FormatTablesAreLaidOutAsTheGridHoweverLongTheFormat) {
  for (int more : {0, 22, 23, 30}) {
    SCOPED_TRACE(more);
    // Each pass first removes the previous pass's added rows, so every count starts from the base
    // format.
    ASSERT_TRUE(MasterDb.Execute("DELETE FROM [作業日誌書式] WHERE [職種CD]>=200"));
    ASSERT_TRUE(MasterDb.Execute("DELETE FROM [職種] WHERE [職種CD]>=200"));
    LengthenFormat(more);
    B010_作業日誌& w = Open(kDay);
    std::vector<AppSql::SyoshikiName> names;
    std::vector<AppSql::SyoshikiCode> codes;
    ASSERT_TRUE(AppSql::SelNisshiSyoshikiAry(names, codes));
    // However long the format is, the tables keep 66 entries, one per grid row, with index 64
    // being row 65 and index 65 being row 66.
    ASSERT_EQ(names.size(), 66u);
    ASSERT_EQ(codes.size(), 66u);
    for (int r = 1; r <= 66; ++r) {
      EXPECT_EQ(names[r - 1].職種名, Cell(2, r).toStdString()) << "row " << r;
      EXPECT_EQ(codes[r - 1].工種CD, Cell(7, r).toInt()) << "row " << r;
      EXPECT_EQ(codes[r - 1].職種CD, Cell(8, r).toInt()) << "row " << r;
    }
    EXPECT_EQ(names[64].職種名, "完了工事");
    EXPECT_EQ(codes[65].職種CD, 65);
    EXPECT_EQ(w.SpWork()->GetText(2, 66), "社員");
  }
}

TEST_F(DisplayTest, AnOrdinaryTradeInRows63And64KeepsTheDay) {
  LengthenFormat(30);
  constexpr const char* kLone = "2024/06/10";
  for (int row : {63, 64}) {
    SCOPED_TRACE(row);
    // Clears the day between passes so each pass starts with only the two fixed records.
    ASSERT_TRUE(AppSql::DelNisshi(0, kLone));
    Put(kLone, 10, 63, "1.0");
    Put(kLone, 11, 65, "2.0");
    B010_作業日誌& w = Open(kLone);
    EXPECT_EQ(w.CheckNinku(), -1) << "the fixed staff alone";
    // The trade's codes come from grid columns 7 and 8 of the row under test, the same columns the
    // format-tables test compares against the codes.
    Put(kLone, Cell(7, row).toInt(), Cell(8, row).toInt(), "1.5");
    B010_作業日誌& again = Open(kLone);
    ASSERT_EQ(Cell(3, row), "1.5");
    EXPECT_EQ(again.CheckNinku(), 0) << "a trade of the format counts";
  }
}

}  // namespace
}  // namespace korva::test
