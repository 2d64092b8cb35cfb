// Switching the day the work log shows (DispNisshi with the grid filled) on
// a 3-month and a 5-year site. Ends with "ratio: R" (5-year over 3-month).
#include <QApplication>

#include <cstdlib>

#include "bench/bench_support.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "worklog/b010_worklog_screen.h"

using namespace korva;

namespace {

// Opens a demo site of `months` months and flips the screen between the last logged day and the
// day before it, so every iteration is a real switch of days.
void SwitchDay(benchmark::State& state, int months) {
  bench::OpenSite(bench::DemoSite(months));
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri)) state.SkipWithError("SelKanri");
  const std::string last = kanri.Text("最終記録日");
  // If the last day does not parse, the day before 2024/01/01 is used, so the loop still
  // alternates two different dates.
  const std::string before =
      engine::Date::Parse(last).value_or(engine::Date{2024, 1, 1}).AddDays(-1).ToSlashText();
  {
    B010_作業日誌 screen;
    screen.resize(1280, 900);
    if (!screen.Load(Tou{1, "A棟"}, "デモ作業所")) state.SkipWithError("Load");
    bool flip = false;
    for (auto _ : state) {
      benchmark::DoNotOptimize(screen.DispNisshi(flip ? last : before));
      flip = !flip;
    }
  }
  // The screen is destroyed first, then both databases are closed, so the next benchmark opens its
  // own site.
  DataDb.Close();
  MasterDb.Close();
}

void BM_SwitchDay_3months(benchmark::State& s) {
  SwitchDay(s, 3);
}
void BM_SwitchDay_5years(benchmark::State& s) {
  SwitchDay(s, 60);
}

BENCHMARK(BM_SwitchDay_3months)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SwitchDay_5years)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Widgets are built with no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return bench::RunWithRatio(argc, argv, "BM_SwitchDay_5years", "BM_SwitchDay_3months");
}
