// A site office evening on the work log: a trade's day entered through the
// daily report input with four entries, the log's totals and cumulative
// values, the next new day starting from the continuous input, the side
// views and the day's main works.
#include <QCheckBox>
#include <QComboBox>

#include "app/widgets/combo_box.h"
#include "app/widgets/tool_bar.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b080_main_works.h"
#include "worklog_fixture.h"

namespace korva::test {
namespace {

constexpr const char* kDay = "2024/06/05";   // Wednesday
constexpr const char* kNext = "2024/06/06";  // Thursday

class FlowTest : public WorkLogTest {
 protected:
  void SetUp() override {
    WorkLogTest::SetUp();
    Put(kDay, 4, 10, "1.5", "山田工業");  // an earlier day of the trade
    auto info = Row(kDay, 11, 65, "1.0");
    info.天候 = "晴";
    Put(info);
    ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  }
};

TEST_F(FlowTest, ATradesDayEnteredWithFourEntriesShowsInTheLogAndCarriesToTheNextDay) {
  B010_作業日誌& w = Open(kDay);
  const char* amounts[] = {"1.5", "2.0", "0.5", "1.2"};
  const char* contents[] = {"型枠建込み", "型枠解体", "墨出し", "清掃"};
  OnDialog<B050_日報入力>([&](B050_日報入力& d) {
    d.cmbGyousya()->SetText("東和型枠(株)");
    for (int i = 0; i < 4; ++i) {
      d.imNinku(i)->SetValue(std::stod(amounts[i]));
      d.cmbKai(i)->SetText("3F");
      d.cmbSagyou(i)->SetText(contents[i]);
      d.chkNisshi(i)->setChecked(true);
    }
    d.Confirm();
  });
  emit w.SpWork()->Click(2, 11);  // 鉄筋工 (4, 11)
  QCoreApplication::processEvents();
  EXPECT_TRUE(svc.Messages().empty()) << svc.Texts().front();
  // 1.5 + 2.0 + 0.5 + 1.2, exactly.
  EXPECT_EQ(Cell(3, 11), "5.2");
  EXPECT_EQ(Cell(4, 11), "5.2");
  EXPECT_EQ(Cell(5, 11), "東和型枠(株)");
  EXPECT_EQ(Cell(6, 11), "3F型枠建込み 3F型枠解体 3F墨出し 3F清掃");
  EXPECT_EQ(Cell(4, 10), "1.5");
  EXPECT_EQ(w.Totals()->GetText(2, 1), "7.7");  // 1.5 + 5.2 + 1.0 (employees)
  EXPECT_TRUE(NippouEntered);
  // The contractor and contents were learnt once.
  EXPECT_GT(AppSql::SelGyousyaID("東和型枠(株)"), 0);
  EXPECT_GT(AppSql::SelSagyouID(4, 11, "墨出し"), 0);

  // Leaving a day with a new daily report asks for the day's main works
  // first; the next day starts from the continuous input: the contractor is
  // kept, a subcontracted trade's man-days are not.
  bool mainWorksAsked = false;
  OnDialog<B080_主な作業>([&](B080_主な作業& d) {
    mainWorksAsked = true;
    d.Confirm();
  });
  OnDialog<B020_新規入力>([](B020_新規入力& d) {
    Box(d, "imDay")->SetDateText(kNext);
    d.findChild<QComboBox*>("cmbTenki")->setCurrentIndex(0);
    ClickOk(d);
  });
  w.Toolbar1()->Click(5);
  QCoreApplication::processEvents();
  EXPECT_TRUE(mainWorksAsked);
  EXPECT_EQ(w.ShownDay(), kNext);
  EXPECT_EQ(Cell(5, 11), "東和型枠(株)");
  EXPECT_EQ(Cell(3, 11), "");
  EXPECT_EQ(Cell(4, 11), "5.2");  // cumulative up to the new day
}

TEST_F(FlowTest, SideViewsAndMainWorksOpenFromTheLog) {
  B010_作業日誌& w = Open(kDay);
  bool breakdownShown = false;
  OnDialog<B060_人工内訳>([&](B060_人工内訳& d) {
    breakdownShown = d.isVisible();
    d.reject();
  });
  emit w.SpWork()->Click(6, 10);
  QCoreApplication::processEvents();
  EXPECT_TRUE(breakdownShown);
  OnDialog<B080_主な作業>([](B080_主な作業& d) {
    d.cmbSagyou(0)->SetText("3F 型枠建込み");
    d.Confirm();
  });
  w.Toolbar1()->Click(4);
  QCoreApplication::processEvents();
  engine::Value v;
  ASSERT_TRUE(DataDb.QueryValue(v, "SELECT 主な作業1 FROM 作業日誌 WHERE 職種CD=65"));
  EXPECT_EQ(v.AsText(), "3F 型枠建込み");
}

}  // namespace
}  // namespace korva::test
