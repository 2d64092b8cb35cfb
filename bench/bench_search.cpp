// The looks back into the log on a 3-month and a 5-year site: a search over
// every work content of the site's busiest trade (all buildings), and the
// man-day chart of the whole history (figures read and the chart built, by
// work type, per week on the short site and per month on the long one, as
// the screen chooses). Ends with "ratio: R" (5-year chart over 3-month chart).
#include <QApplication>
#include <QChart>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/bench_support.h"
#include "charts/chart_figures.h"
#include "charts/manday_chart.h"
#include "data/app_sql.h"
#include "data/app_sql_search.h"
#include "data/app_sql_worklog.h"

using namespace korva;

namespace {

struct Busy {
  int 工種CD = 0, 職種CD = 0;
  std::vector<std::string> contents;
};

// The trade with the most man-days and every content entered for it.
Busy BusiestTrade(benchmark::State& state) {
  Busy busy;
  std::vector<AppSql::NinkuKikanRow> rows;
  if (!AppSql::SumNinkuKikan(rows, 0, "", "", true)) state.SkipWithError("SumNinkuKikan");
  std::map<std::pair<int, int>, engine::Currency> sums;
  for (const auto& r : rows)
    sums[{r.工種CD, r.職種CD}] += r.人工合計;
  engine::Currency most;
  for (const auto& [key, sum] : sums)
    if (sum > most && std::find(AppSql::kKoteiSyokushu.begin(), AppSql::kKoteiSyokushu.end(),
                                key) == AppSql::kKoteiSyokushu.end()) {  // staff: no contents
      most = sum;
      busy.工種CD = key.first;
      busy.職種CD = key.second;
    }
  engine::Recordset rs;
  if (!AppSql::SelNaiyouList(rs, busy.工種CD, busy.職種CD)) state.SkipWithError("SelNaiyouList");
  for (; !rs.Eof(); rs.MoveNext())
    busy.contents.push_back(rs.Text("内容"));
  return busy;
}

void Search(benchmark::State& state, int months) {
  bench::OpenSite(bench::DemoSite(months));
  const Busy busy = BusiestTrade(state);
  size_t found = 0;
  for (auto _ : state) {
    engine::Recordset rs;
    if (!AppSql::SumNinkuUchiwake(rs, "-1", busy.工種CD, busy.職種CD, busy.contents, "", ""))
      state.SkipWithError("SumNinkuUchiwake");
    found = rs.RecordCount();
    benchmark::DoNotOptimize(found);
  }
  state.counters["contents"] = static_cast<double>(busy.contents.size());
  state.counters["rows"] = static_cast<double>(found);
  DataDb.Close();
  MasterDb.Close();
}

void Chart(benchmark::State& state, int months) {
  bench::OpenSite(bench::DemoSite(months));
  charts::Request rq;
  rq.unit = months > 24 ? charts::Unit::Month : charts::Unit::Week;
  size_t bars = 0;
  for (auto _ : state) {
    charts::Figures figures;
    if (charts::ReadFigures(rq, figures) != charts::Fault::None) state.SkipWithError("figures");
    std::unique_ptr<QChart> chart(charts::MakeChart(figures, "bench"));
    bars = figures.labels.size() * figures.series.size();
    benchmark::DoNotOptimize(chart.get());
  }
  state.counters["bars"] = static_cast<double>(bars);
  DataDb.Close();
  MasterDb.Close();
}

void BM_Search_3months(benchmark::State& s) {
  Search(s, 3);
}
void BM_Search_5years(benchmark::State& s) {
  Search(s, 60);
}
void BM_Chart_3months(benchmark::State& s) {
  Chart(s, 3);
}
void BM_Chart_5years(benchmark::State& s) {
  Chart(s, 60);
}

BENCHMARK(BM_Search_3months)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Search_5years)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chart_3months)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Chart_5years)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return bench::RunWithRatio(argc, argv, "BM_Chart_5years", "BM_Chart_3months");
}
