// The period reports on the 5-year demo site: the monthly attendance sheet,
// the attendance report and the day-labour report, each for a month and for
// the last whole year of the site (2025/12/01 to 2026/11/30). A month's
// figure is the mean of the twelve months of that year, each run once per
// iteration: the site's months differ (the last one, the end of the works,
// has a third of the day labour of an average month), so no single month
// stands for the year. Prints each figure, the sum of the three months and
// last "ratio: R" = (year of the day-labour report) ÷ (month of it).
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench/bench_support.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "reports/attendance_report.h"
#include "reports/attendance_summary_report.h"
#include "reports/day_labour_report.h"

using namespace korva;

namespace {

const Tou kTou{1, "A棟"};
constexpr const char* kYearFrom = "2025/12/01";
constexpr const char* kTo = "2026/11/30";

// The twelve months of the year: first and last day.
std::vector<std::pair<std::string, std::string>> Months() {
  std::vector<std::pair<std::string, std::string>> months;
  for (int i = 0; i < 12; ++i) {
    const int year = 2025 + (11 + i) / 12, month = (11 + i) % 12 + 1;
    const engine::Date first{year, month, 1};
    months.emplace_back(first.ToSlashText(), engine::Date::LastOfMonth(year, month).ToSlashText());
  }
  return months;
}

using Run = std::function<reports::RunResult(const std::string&, const std::string&)>;

// The site copy, opened once.
void OpenCopy() {
  static bool open = false;
  if (open) return;
  bench::OpenSite(bench::ReportSiteCopy("korva-bench-reports", KORVA_TEMPLATE_DIR));
  XlsExt = ".xlsx";
  open = true;
}

reports::ReportOptions Options() {
  reports::ReportOptions o;
  o.templateFolder = KORVA_TEMPLATE_DIR;
  o.open = false;
  return o;
}

void Check(benchmark::State& state, reports::RunResult r) {
  if (r != reports::RunResult::Done) state.SkipWithError("the report failed");
}

// One iteration: the year, or each of its months with the mean as the time.
void Measure(benchmark::State& state, bool month, const Run& run) {
  OpenCopy();
  const auto months = Months();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (month) {
      for (const auto& [from, to] : months)
        Check(state, run(from, to));
    } else {
      Check(state, run(kYearFrom, kTo));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / (month ? 12.0 : 1.0));
  }
}

void BM_AttendanceSummary(benchmark::State& state, bool month) {
  const auto options = Options();
  Measure(state, month, [&](const std::string& from, const std::string& to) {
    return 帳票_出面月報::OutputReport(from, to, kTou, options);
  });
}

void BM_Attendance(benchmark::State& state, bool month) {
  const auto options = Options();
  Measure(state, month, [&](const std::string& from, const std::string& to) {
    return 帳票_出面報告書::OutputReport(from, to, kTou, options);
  });
}

void BM_DayLabour(benchmark::State& state, bool month) {
  const auto options = Options();
  size_t books = 0;
  Measure(state, month, [&](const std::string& from, const std::string& to) {
    std::vector<std::string> created;
    const auto r = 帳票_常傭月報::OutputReport(from, to, kTou, options, created);
    if (created.empty()) state.SkipWithError("no day-labour workbook");
    books += created.size();
    return r;
  });
  // Workbooks per run (per month for the months).
  state.counters["workbooks"] = benchmark::Counter(
      static_cast<double>(books) / (month ? 12.0 : 1.0), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_AttendanceSummary, month, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AttendanceSummary, year, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Attendance, month, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Attendance, year, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DayLabour, month, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DayLabour, year, false)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::YesServices services;
  SetSvc(&services);
  benchmark::Initialize(&argc, argv);
  bench::TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  const double summary = keeper.Micros("BM_AttendanceSummary/month");
  const double attendance = keeper.Micros("BM_Attendance/month");
  const double month = keeper.Micros("BM_DayLabour/month");
  const double year = keeper.Micros("BM_DayLabour/year");
  std::printf(
      "a month (mean of the year's) of every report: %.1f ms (作業集計表 %.1f + 出面報告書 %.1f + "
      "常傭月報 %.1f)\n",
      (summary + attendance + month) / 1000, summary / 1000, attendance / 1000, month / 1000);
  std::printf("常傭月報 month: %.1f ms\n常傭月報 year: %.1f ms\n", month / 1000, year / 1000);
  std::printf("ratio: %.2f\n", month > 0 ? year / month : 0.0);
  benchmark::Shutdown();
  SetSvc(nullptr);
  DataDb.Close();
  MasterDb.Close();
  return 0;
}
