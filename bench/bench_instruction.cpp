// Opening the work instruction sheet (the build from the log and the grid
// fill) for a day with 100 trades, on a 3-month and a 5-year site. Each
// site is a copy of the shared demo site whose last day is given 100 trades.
// Ends with "ratio: R" (5-year over 3-month).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "instruction/c010_instruction_screen.h"
#include "reports/instruction_sheet.h"

using namespace korva;

namespace {

namespace fs = std::filesystem;

constexpr int kTrades = 100;
const Tou kTou{1, "A棟"};

void OpenSheet(benchmark::State& state, int months) {
  const bench::SitePaths site = bench::CopySite(months, "korva-bench-instruction");
  bench::OpenSite(site);
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri)) state.SkipWithError("SelKanri");
  if (!bench::FillDay(kanri.Text("最終記録日"), kTrades)) state.SkipWithError("FillDay");
  int trades = 0;
  for (auto _ : state) {
    std::string day;
    int count = 0;
    if (sheet::BuildSheet(kTou, day, count) != sheet::Fault::None)
      state.SkipWithError("BuildSheet");
    C010_作業指示書 screen;
    screen.resize(1600, 900);
    screen.Load(kTou, "ベンチ作業所", day, count);
    trades = screen.TradeCount();
  }
  state.counters["trades"] = trades;
  DataDb.Close();
  MasterDb.Close();
  fs::remove_all(fs::path(site.data).parent_path());
}

void BM_OpenSheet_3months(benchmark::State& s) {
  OpenSheet(s, 3);
}
void BM_OpenSheet_5years(benchmark::State& s) {
  OpenSheet(s, 60);
}

BENCHMARK(BM_OpenSheet_3months)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenSheet_5years)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return bench::RunWithRatio(argc, argv, "BM_OpenSheet_5years", "BM_OpenSheet_3months");
}
