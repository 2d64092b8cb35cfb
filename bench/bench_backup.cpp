// A site's backup on the 5-year demo site: the online copy of both files
// with its integrity check and manifest, and the full check of a backup
// before a restore. The daily backup runs beside the screens; these figures
// say how long it keeps a thread busy.
#include <filesystem>

#include "bench_support.h"
#include "data/app_state.h"
#include "data/site_backup.h"

namespace {

using korva::bench::DemoSite;

void BM_BackupFiveYearSite(benchmark::State& state) {
  auto site = DemoSite(60);
  for (auto _ : state) {
    korva::BackupInfo made;
    if (!korva::BackupSiteFiles(site.data, site.master, "manual", &made))
      state.SkipWithError("backup failed");
    state.PauseTiming();
    std::filesystem::remove_all(made.folder);
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(site.data)) / 1e6;
}
BENCHMARK(BM_BackupFiveYearSite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VerifyFiveYearBackup(benchmark::State& state) {
  auto site = DemoSite(60);
  korva::BackupInfo made;
  if (!korva::BackupSiteFiles(site.data, site.master, "manual", &made)) {
    state.SkipWithError("backup failed");
    return;
  }
  for (auto _ : state) {
    korva::BackupInfo info;
    std::string problem;
    if (!korva::VerifyBackup(made.folder, info, problem)) state.SkipWithError("verify failed");
  }
  std::filesystem::remove_all(made.folder);
}
BENCHMARK(BM_VerifyFiveYearBackup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
