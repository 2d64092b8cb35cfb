// The data reads of showing one day of the work log: the day's rows and the
// cumulative man-days of each of the 66 format trades, on a 3-month and a
// 5-year site. Ends with "ratio: R" (5-year over 3-month).
#include <vector>

#include "bench/bench_support.h"
#include "data/app_sql.h"

using namespace korva;

namespace {

void ShowDayReads(benchmark::State& state, int months) {
  bench::OpenSite(bench::DemoSite(months));
  bench::ShowDayReads(state);
  DataDb.Close();
  MasterDb.Close();
}

void BM_ShowDay_3months(benchmark::State& s) {
  ShowDayReads(s, 3);
}
void BM_ShowDay_5years(benchmark::State& s) {
  ShowDayReads(s, 60);
}

BENCHMARK(BM_ShowDay_3months)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ShowDay_5years)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv, "BM_ShowDay_5years", "BM_ShowDay_3months");
}
