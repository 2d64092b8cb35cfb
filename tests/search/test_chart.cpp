// The man-day chart: its figures against the work log's day and cumulative
// columns, the periods of weeks and months, the screen E020_人工グラフ and
// its ways in (main menu, work log toolbar).
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>

#include "app/grid/grid.h"
#include "app/widgets/date_box.h"
#include "app/widgets/tool_bar.h"
#include "charts/chart_figures.h"
#include "charts/e020_manday_chart.h"
#include "charts/manday_chart.h"
#include "common/tou.h"
#include "data/demo_site.h"
#include "search/search_fixture.h"
#include "support/cli_run.h"
#include "support/modal.h"
#include "support/shots.h"
#include "worklog/b010_worklog_screen.h"

namespace korva::test {
namespace {

using charts::ManDays;

// Turns the amounts into their ToString texts, so a whole row of figures compares in one EXPECT_EQ
// and a failure prints readable numbers such as 1234.5.
std::vector<std::string> Texts(const std::vector<engine::Currency>& values) {
  std::vector<std::string> out;
  for (const auto& v : values)
    out.push_back(v.ToString());
  return out;
}

class ChartTest : public SearchTest {
 protected:
  // The work log screen opened by OpenLog is destroyed first, before the base fixture's own
  // teardown runs.
  void TearDown() override {
    screen.reset();
    SearchTest::TearDown();
  }
  // A week of building 1 (and some of building 2, which never counts):
  // trades of the format, the fixed staff, and a trade outside the format.
  void WriteWeek() {
    // Each call stores one record for contractor 業者 on building b and trade kou:syo, with a single
    // slot that holds the man-days and the content 作業.
    auto put = [this](int b, const char* day, int kou, int syo, const char* ninku) {
      Insert(Row(b, day, kou, syo, "業者", {{ninku, "", "", "作業"}}));
    };
    put(1, "2024/05/01", 4, 10, "3.5");
    put(1, "2024/05/01", 11, 65, "2");
    put(1, "2024/05/02", 4, 10, "4.25");
    put(1, "2024/05/02", 4, 11, "1.05");
    put(1, "2024/05/02", 4, 99, "2.5");  // outside the format: 完了工事
    put(1, "2024/05/03", 10, 63, "1");
    put(1, "2024/05/06", 4, 11, "1234.5");
    put(1, "2024/05/07", 5, 15, "0.04");
    put(1, "2024/05/07", 5, 16, "0.04");
    put(2, "2024/05/02", 4, 10, "100");
    // The last managed day becomes the end of the chart's default period and the day the work log
    // opens on.
    ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/05/07"));
  }
  B010_作業日誌& OpenLog(int building) {
    screen = std::make_unique<B010_作業日誌>();
    screen->resize(1280, 900);
    EXPECT_TRUE(screen->Load(Tou{building, "A棟"}, "本町ビル新築工事"));
    return *screen;
  }
  std::unique_ptr<B010_作業日誌> screen;
};

TEST_F(ChartTest, DayFiguresAgreeWithTheWorkLogsDayAndCumulativeTotals) {
  WriteWeek();
  charts::Request rq;
  rq.棟区分 = 1;
  rq.from = "2024/05/02";
  rq.to = "2024/05/07";
  charts::Figures f;
  ASSERT_EQ(charts::ReadFigures(rq, f), charts::Fault::None);
  ASSERT_EQ(f.labels.size(), 6u);
  // Building 1 before 05/02 has only 05/01: 3.5 + 2 = 5.5.
  EXPECT_EQ(f.opening.ToString(), "5.5");
  // 05/02 sums 4.25 + 1.05 + 2.5 = 7.8, so the trade outside the format counts in the day's total,
  // while building 2's 100 does not. 05/04 and 05/05 have no records and give 0, and 05/07 is 0.04
  // + 0.04.
  EXPECT_EQ(Texts(f.totals), (std::vector<std::string>{"7.8", "1", "0", "0", "1234.5", "0.08"}));
  B010_作業日誌& log = OpenLog(1);
  // Row 1 of the log's totals grid holds the day total in column 2 and the cumulative total in
  // column 3. Each must read as ManDays formats the chart's figure for that day, for example 13.3
  // = 5.5 + 7.8 on 05/02.
  for (size_t i = 0; i < f.labels.size(); ++i) {
    SCOPED_TRACE(f.labels[i]);
    (void)log.DispNisshi(f.labels[i]);
    EXPECT_EQ(log.Totals()->GetText(2, 1).toStdString(), ManDays(f.totals[i]));
    EXPECT_EQ(log.Totals()->GetText(3, 1).toStdString(), ManDays(f.cumulative[i]));
  }
  // Series by work type, named from the master, summing to the totals.
  std::vector<std::string> names;
  for (const auto& s : f.series)
    names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"躯体工事", "鉄骨工事", "常駐"}));
  // Work type 4 takes all of 05/02's 7.8, its 4:99 slot included, and 05/06's 1234.5.
  EXPECT_EQ(Texts(f.series[0].values),
            (std::vector<std::string>{"7.8", "0", "0", "0", "1234.5", "0"}));
}

TEST_F(ChartTest, WeeksAndMonthsAndTradesWithTheRestAsOthers) {
  WriteWeek();
  charts::Request rq;
  rq.棟区分 = 0;           // every building
  rq.from = "2024/04/28";  // a Sunday
  rq.to = "2024/05/14";
  rq.unit = charts::Unit::Week;
  rq.by = charts::By::Trade;
  rq.trades = {{4, 11}, {9, 39}};
  charts::Figures f;
  ASSERT_EQ(charts::ReadFigures(rq, f), charts::Fault::None);
  // Weeks run Monday to Sunday. The Sunday 04/28 is a period of its own, and the last week is cut
  // at the requested end 05/14, as lastDays shows.
  EXPECT_EQ(f.labels, (std::vector<std::string>{"2024/04/28～", "2024/04/29～", "2024/05/06～",
                                                "2024/05/13～"}));
  EXPECT_EQ(f.lastDays,
            (std::vector<std::string>{"2024/04/28", "2024/05/05", "2024/05/12", "2024/05/14"}));
  ASSERT_EQ(f.series.size(), 3u);
  EXPECT_EQ(f.series[0].name, "鉄筋工");
  // Trade 4:11 has 1.05 in the week of 04/29 and 1234.5 in the week of 05/06.
  EXPECT_EQ(Texts(f.series[0].values), (std::vector<std::string>{"0", "1.05", "1234.5", "0"}));
  EXPECT_EQ(f.series[1].name, "外構工");  // ticked, without man-days
  EXPECT_EQ(f.series[2].name, "その他");
  // その他 takes every other trade of both buildings: 3.5 + 2 + 4.25 + 2.5 + 1 + 100 = 113.25 in the
  // second week, and 0.04 + 0.04 in the third.
  EXPECT_EQ(Texts(f.series[2].values), (std::vector<std::string>{"0", "113.25", "0.08", "0"}));
  // 1.05 + 113.25 = 114.3, then adding 1234.5 + 0.08 gives 1348.88, unchanged in the last week.
  EXPECT_EQ(Texts(f.cumulative), (std::vector<std::string>{"0", "114.3", "1348.88", "1348.88"}));

  rq.unit = charts::Unit::Month;
  rq.trades.clear();  // the busiest trades
  rq.from = "2024/05/02";
  ASSERT_EQ(charts::ReadFigures(rq, f), charts::Fault::None);
  EXPECT_EQ(f.labels, std::vector<std::string>{"2024/05"});
  // The month's first day is the requested start, not the 1st.
  EXPECT_EQ(f.firstDays, std::vector<std::string>{"2024/05/02"});
  // Both buildings before 05/02 have only building 1's 05/01, which is 5.5.
  EXPECT_EQ(f.opening.ToString(), "5.5");
  // With no trades given, 4:11 leads the series at 1.05 + 1234.5 = 1235.55.
  EXPECT_EQ(f.series.front().name, "鉄筋工");
  // 1348.88 less the opening 5.5.
  EXPECT_EQ(f.totals[0].ToString(), "1343.38");
  // The bar text rounds to one decimal with thousands separators, so 1235.55 gives 1,235.6. The
  // period shown is cut to the request, 05/02 to 05/14.
  EXPECT_EQ(charts::BarText(f, 0, 0),
            "2024/05/02～2024/05/14 鉄筋工 1,235.6人工（計 1,343.4・累計 1,348.9）");

  rq.from = "2024/06/01";
  // A start after the end is refused as a fault of the period.
  EXPECT_EQ(charts::ReadFigures(rq, f), charts::Fault::Period);
  rq.from = "2000/01/01";
  rq.unit = charts::Unit::Day;
  // Daily periods since 2000 are refused as too many.
  EXPECT_EQ(charts::ReadFigures(rq, f), charts::Fault::TooMany);
}

TEST_F(ChartTest, ScreenDrawsHoversAndWritesPngAndPdf) {
  WriteWeek();
  E020_人工グラフ s;
  // Building -1 with the site not kept per building: the building combo stays hidden and every
  // building counts.
  ASSERT_TRUE(s.Load(-1, ""));
  EXPECT_EQ(s.windowTitle(), "人工グラフ");
  EXPECT_TRUE(s.cmbTou()->isHidden());
  // The default period ends on the last managed day, 05/07, which gives seven daily periods.
  EXPECT_EQ(s.imFrom()->DateText(), "2024/05/01");
  EXPECT_EQ(s.imTo()->DateText(), "2024/05/07");
  EXPECT_TRUE(s.optDay()->isChecked());
  ASSERT_NE(s.chartView()->chart(), nullptr);
  EXPECT_EQ(s.Figures().labels.size(), 7u);
  EXPECT_EQ(s.lblInfo()->text(), "期間の人工 1,348.9・累計 1,348.9");  // both buildings
  // Series 0 at period 1 (05/02) is building 1's 7.8 plus building 2's 100 = 107.8. The cumulative
  // is 5.5 + 107.8 = 113.3.
  s.Hover(0, 1, true);
  EXPECT_EQ(s.lblInfo()->text().toStdString(),
            "2024/05/02 躯体工事 107.8人工（計 107.8・累計 113.3）");
  // Series -1 gives the cumulative reading of a period, here the last one, 05/07.
  s.Hover(-1, 6, true);
  EXPECT_EQ(s.lblInfo()->text().toStdString(), "2024/05/07までの累計 1,348.9人工");

  // By trade: the busiest are ticked for the user.
  s.optSyokushu()->setChecked(true);
  ASSERT_TRUE(s.Draw());
  // Seven trades carry man-days, but 4:99 lies outside the format and is no trade of the master,
  // so six are ticked.
  int ticked = 0;
  for (int r = 0; r < s.lstSyokushu()->count(); ++r)
    ticked += s.lstSyokushu()->item(r)->checkState() == Qt::Checked;
  EXPECT_EQ(ticked, 6);  // every trade of the master with man-days (at most ten)

  // The queued path is what the save dialog answers. Without an extension, .png is added, while
  // the .PDF path is written as given.
  services.QueueFile(dir.File("グラフ"));
  ASSERT_TRUE(s.Export(false));
  QImage png(QString::fromStdString(dir.File("グラフ.png")));
  EXPECT_EQ(png.size(), QSize(1600, 900));
  services.QueueFile(dir.File("グラフ.PDF"));
  ASSERT_TRUE(s.Export(true));
  QFile pdf(QString::fromStdString(dir.File("グラフ.PDF")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  // Each written file is also opened, in the order it was written.
  EXPECT_EQ(services.Opened(),
            (std::vector<std::string>{dir.File("グラフ.png"), dir.File("グラフ.PDF")}));
  services.QueueFile(std::nullopt);
  EXPECT_FALSE(s.Export(false));  // cancelled
}

// The PDF page holds the whole chart, as the picture does: the title, the
// axes' titles and the legend are text on the page. (pdftotext gives some
// ideographs as the radicals of the same shape, "⼈⼯" for 人工: the text is
// compared in its compatibility form.)
TEST_F(ChartTest, PdfPageHoldsTheWholeChart) {
  WriteWeek();
  charts::Request rq;
  rq.棟区分 = 1;
  charts::Figures f;
  ASSERT_EQ(charts::ReadFigures(rq, f), charts::Fault::None);
  const std::string pdf = dir.File("グラフ.pdf");
  ASSERT_TRUE(charts::SaveChart(f, charts::ChartTitle("本町ビル", "A棟", f), pdf));
  // With "-", pdftotext writes the page's text to standard output, which run.out holds.
  const CliRun run = RunCommand(dir, "pdftotext '" + pdf + "' -");
  ASSERT_EQ(run.code, 0) << run.err;
  const QString text = QString::fromStdString(run.out).normalized(QString::NormalizationForm_KC);
  for (const char* word : {"人工の推移", "本町ビル", "A棟", "2024/05/01", "2024/05/07", "累計人工",
                           "躯体工事", "鉄骨工事", "社員", "累計"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in:\n" << run.out;
}

TEST_F(ChartTest, RefusedPeriodsAreExplainedAtTheFieldAndTheChartStays) {
  WriteWeek();
  E020_人工グラフ s;
  ASSERT_TRUE(s.Load(-1, ""));
  // The periods of the first drawing are kept, to show that refused drawings leave the chart as it
  // was.
  const size_t periods = s.Figures().labels.size();
  ASSERT_TRUE(s.imFrom()->SetDateText("2024/06/01"));
  EXPECT_FALSE(s.Draw());
  EXPECT_EQ(s.lblInfo()->text(), "期間の開始日が終了日より後になっています.");
  // The reason is shown in the info label and repeated as the date field's tooltip.
  EXPECT_EQ(s.imFrom()->toolTip(), s.lblInfo()->text());
  ASSERT_TRUE(s.imFrom()->SetDateText("2020/01/01"));
  EXPECT_FALSE(s.Draw());
  // From 2020, daily periods are too many, and the message points to weeks or months.
  EXPECT_NE(s.lblInfo()->text().indexOf("週または月"), -1);
  s.imTo()->ClearDate();
  EXPECT_FALSE(s.Draw());
  EXPECT_EQ(s.lblInfo()->text(), "終了日を入力してください.");
  EXPECT_EQ(s.Figures().labels.size(), periods);
  // Refusals are told at the field and the label only; no message box is raised.
  EXPECT_TRUE(services.Messages().empty());
}

TEST_F(ChartTest, TheWorkLogsToolbarOpensItOnTheShownBuildingAndDay) {
  WriteWeek();
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelSyokiSettei(rs));
  ASSERT_TRUE(rs.Edit());
  // With 棟別指示 = 1 the site is kept per building, so the chart's building combo lists the
  // registered buildings.
  ASSERT_TRUE(rs.SetField("棟別指示", 1));
  ASSERT_TRUE(rs.Update());
  ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
  ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/05/03"));
  B010_作業日誌& log = OpenLog(1);
  ASSERT_EQ(log.ShownDay(), "2024/05/03");
  EXPECT_EQ(log.Toolbar1()->Caption(14), "グラフ");
  bool seen = false;
  // The callback runs on the chart dialog that the toolbar click opens; seen proves that it was
  // opened.
  OnDialog<E020_人工グラフ>([&](E020_人工グラフ& chart) {
    seen = true;
    EXPECT_EQ(chart.cmbTou()->currentText(), "A棟");
    EXPECT_EQ(chart.imTo()->DateText(), "2024/05/03");
    // Building 1 through 05/03: 5.5 + 7.8 + 1 = 14.3.
    EXPECT_EQ(chart.Figures().cumulative.back().ToString(), "14.3");
  });
  log.Toolbar1()->Click(14);
  EXPECT_TRUE(seen);
}

// The demo site: the chart of the last weeks agrees with the work log of
// each day, and the screen is pictured at 1600 px.
TEST(ChartOnTheDemoSite, AgreesWithTheWorkLogAndIsPictured) {
  TempDir dir;
  ScriptedServices services;
  DemoOptions options;
  options.months = 3;
  options.lastDay = "2024/05/31";
  ASSERT_TRUE(MakeDemoSite(dir.path().string(), options));
  charts::Request rq;
  rq.棟区分 = 1;
  rq.from = "2024/05/13";
  rq.to = "2024/05/31";
  charts::Figures f;
  ASSERT_EQ(charts::ReadFigures(rq, f), charts::Fault::None);
  {
    B010_作業日誌 log;
    log.resize(1280, 900);
    ASSERT_TRUE(log.Load(Tou{1, "A棟（住宅棟）"}, "デモ作業所"));
    // Every day from 05/13 to 05/31 is compared, as with the hand-made week.
    for (size_t i = 0; i < f.labels.size(); ++i) {
      SCOPED_TRACE(f.labels[i]);
      (void)log.DispNisshi(f.labels[i]);
      EXPECT_EQ(log.Totals()->GetText(2, 1).toStdString(), ManDays(f.totals[i]));
      EXPECT_EQ(log.Totals()->GetText(3, 1).toStdString(), ManDays(f.cumulative[i]));
    }
  }
  E020_人工グラフ chart;
  ASSERT_TRUE(chart.Load(1, ""));
  chart.resize(1600, 900);
  chart.show();
  QApplication::processEvents();
  // The third series at the second-to-last period is hovered, so the picture shows a filled info
  // line.
  chart.Hover(2, chart.Figures().labels.size() - 2, true);
  KeepShot(chart, "e020_manday_chart.png");
  chart.optSyokushu()->setChecked(true);
  ASSERT_TRUE(chart.Draw());
  QApplication::processEvents();
  KeepShot(chart, "e020_manday_chart_trades.png");
  // The databases the demo site was read from stay open until here. With no fixture, the test
  // closes them itself.
  DataDb.Close();
  MasterDb.Close();
}

}  // namespace
}  // namespace korva::test
