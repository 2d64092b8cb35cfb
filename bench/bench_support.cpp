#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>

#include "data/app_sql.h"
#include "data/demo_site.h"

namespace korva::bench {

namespace fs = std::filesystem;

SitePaths DemoSite(int months) {
  fs::path product = fs::temp_directory_path() / "korva-bench" / (std::to_string(months) + "m");
  fs::path site = product / "作業所" / "ベンチ作業所";
  SitePaths paths{(site / "Nippou.accdb").string(), (site / "Master.accdb").string()};
  if (!fs::exists(product / "SYSTEM" / "Korva.ini")) {
    fs::remove_all(product);
    DemoOptions opt;
    opt.name = "ベンチ作業所";
    opt.months = months;
    opt.lastDay = "2026/11/30";
    if (!MakeDemoSite(product.string(), opt)) {
      std::fprintf(stderr, "cannot make the %d-month demo site\n", months);
      std::exit(1);
    }
  }
  return paths;
}

void OpenSite(const SitePaths& site) {
  DataDbPath = site.data;
  MasterDbPath = site.master;
  if (!AppSql::OpenDB()) {
    std::fprintf(stderr, "cannot open %s\n", site.data.c_str());
    std::exit(1);
  }
}

void TimeKeeper::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& r : runs) {
    if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
    micros_[r.benchmark_name()] = r.real_accumulated_time * 1e6 / static_cast<double>(r.iterations);
  }
}

double TimeKeeper::Micros(const std::string& name) const {
  for (const auto& [n, t] : micros_)
    if (n.rfind(name, 0) == 0) return t;
  return 0;
}

int RunWithRatio(int argc, char** argv, const std::string& slow, const std::string& fast) {
  benchmark::Initialize(&argc, argv);
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  double s = keeper.Micros(slow), f = keeper.Micros(fast);
  std::printf("%s: %.1f us\n%s: %.1f us\n", fast.c_str(), f, slow.c_str(), s);
  std::printf("ratio: %.2f\n", f > 0 ? s / f : 0.0);
  benchmark::Shutdown();
  return 0;
}

}  // namespace korva::bench
