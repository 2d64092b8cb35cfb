// Every way the site office changes the log leaves its trace in 変更履歴:
// a cell typed in the work log screen, the daily report input, the day move
// and the command line (korva-cli log set), each read back from the
// history.
#include <QTest>

#include <filesystem>

#include "app/widgets/combo_box.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/pc_identity.h"
#include "grid/grid_test_util.h"
#include "history_fixture.h"
#include "support/cli_run.h"
#include "worklog/b045_move.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b080_main_works.h"

namespace korva::test {
namespace {

constexpr const char* kDay = "2024/06/05";
constexpr const char* kOther = "2024/06/07";

class EveryWayTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    if (HasFatalFailure()) return;
    Put(kDay, 4, 10, "3.0", "山田工業");
    auto info = Row(kDay, 11, 65, "1.0");
    info.天候 = "晴";
    Put(info);
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [変更履歴]"));
  }

  // The recorded changes of one column of the trade (4, 10), newest first,
  // as "day: old -> new (operation, PC)".
  static std::vector<std::string> ChangesOf(const char* column) {
    AppSql::RirekiFilter trade;
    trade.工種CD = 4;
    trade.職種CD = 10;
    std::vector<AppSql::RirekiRow> rows;
    EXPECT_TRUE(AppSql::SelRirekiTerm(rows, trade));
    std::vector<std::string> out;
    for (const auto& r : rows)
      if (r.列 == column)
        out.push_back(r.日付 + ": " + r.旧値 + " -> " + r.新値 + " (" + r.操作 + ", " +
                      (r.PC == PcName() ? "this PC" : "PC '" + r.PC + "'") + ")");
    return out;
  }
};

TEST_F(EveryWayTest, TheWorkLogTheDailyInputTheDayMoveAndTheCommandLineAreRecorded) {
  B010_作業日誌& w = Open(kDay);
  // The work log screen: a vehicle count typed in materials mode.
  w.ChangeMode(true);
  Grid& g = *w.SpWork();
  g.SetActiveCell(10, 10);
  TypeInto(g, "7");
  PressEnter(g);
  RunEvents();
  EXPECT_EQ(ChangesOf("大型"), std::vector<std::string>{"2024/06/05: 0 -> 7 (変更, this PC)"});
  w.ChangeMode(false);

  // The daily report input: the contractor and the man-days.
  OnDialog<B050_日報入力>([](B050_日報入力& d) {
    d.cmbGyousya()->SetText("東和型枠");
    d.imNinku(0)->SetValue(3.5);
    d.Confirm();
  });
  emit g.Click(2, 10);
  RunEvents();
  EXPECT_EQ(ChangesOf("業者名"),
            std::vector<std::string>{"2024/06/05: 山田工業 -> 東和型枠 (変更, this PC)"});
  EXPECT_EQ(ChangesOf("人工合計"),
            std::vector<std::string>{"2024/06/05: 3 -> 3.5 (変更, this PC)"});

  // The day move: the trade's row goes to another day (the main works are
  // asked first, the day having been changed).
  OnDialog<B080_主な作業>([](B080_主な作業& d) { d.Confirm(); });
  OnDialog<B045_移動>([](B045_移動& d) {
    PickDay(d, kOther);
    ClickOk(d);
  });
  w.MoveDay();
  RunEvents();
  ASSERT_EQ(w.ShownDay(), kOther);
  EXPECT_EQ(ChangesOf("日付"),
            std::vector<std::string>{"2024/06/07: 2024/06/05 -> 2024/06/07 (変更, this PC)"});
  EXPECT_TRUE(svc.Texts().empty()) << svc.Texts().front();

  // The command line: another process on the same file.
  const std::string product = dir.File("product");
  std::filesystem::create_directories(product + "/SYSTEM");
  ASSERT_TRUE(WriteIniString("DB", "Data", DataDbPath, IniPath(product)));
  ASSERT_TRUE(WriteIniString("DB", "Master", MasterDbPath, IniPath(product)));
  const CliRun run =
      RunCommand(dir, CommandLine(std::string(KORVA_TEST_BINARY_DIR) + "/tools/korva-cli",
                                  {"log", "set", "--product", product, "--day", kOther,
                                   "--building", "0", "--trade", "4:10", "業者名=鈴木工務店"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ChangesOf("業者名"),
            (std::vector<std::string>{"2024/06/07: 東和型枠 -> 鈴木工務店 (変更, this PC)",
                                      "2024/06/05: 山田工業 -> 東和型枠 (変更, this PC)"}));
}

}  // namespace
}  // namespace korva::test
