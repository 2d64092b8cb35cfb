// A site on a PostgreSQL server against the same site in its embedded files:
// the time of pg-import of the 5-year demo site (goal under 10 s), and the
// work log's day switch reads (the day's rows and the cumulative man-days of
// every trade, as the screen reads them) on both engines over the loopback
// socket, a month of every period report (2026/10, building 1) on both
// engines, and for comparison the day reads of the work log report (the
// cumulative man-days asked trade by trade: 67 statements). Ends with
// "ratio: R", R = server time ÷ file time of the work log's day switch (goal
// R ≤ 3). The server is a throw-away one started for the run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/pg_migrate.h"
#include "support/pg_server.h"

using namespace korva;

namespace {

std::string g_conninfo;
std::string g_schema;
// The site both engines hold: the 5-year demo site with its trades assigned
// to the attendance workbook's items.
bench::SitePaths g_site;

void DayReads(benchmark::State& state, bool server, void (*reads)(benchmark::State&)) {
  const bench::SitePaths site = g_site;
  if (server) {
    if (!DataDb.OpenServer(g_conninfo, g_schema) || !MasterDb.OpenServer(g_conninfo, g_schema))
      state.SkipWithError(Err().description.c_str());
  } else {
    bench::OpenSite(site);
  }
  reads(state);
  DataDb.Close();
  MasterDb.Close();
}

void BM_DaySwitch_File(benchmark::State& s) {
  DayReads(s, false, bench::WorklogDayReads);
}
void BM_DaySwitch_Server(benchmark::State& s) {
  DayReads(s, true, bench::WorklogDayReads);
}
void BM_ReportDayReads_File(benchmark::State& s) {
  DayReads(s, false, bench::ShowDayReads);
}
void BM_ReportDayReads_Server(benchmark::State& s) {
  DayReads(s, true, bench::ShowDayReads);
}

// The three period reports of one month, each workbook written.
void MonthReports(benchmark::State& state) {
  XlsExt = ".xlsx";
  const std::string out =
      (std::filesystem::temp_directory_path() / "korva-bench-postgres" / std::to_string(::getpid()))
          .string();
  std::filesystem::create_directories(out);
  for (auto _ : state)
    if (!bench::PeriodReports("2026/10/01", "2026/10/31", KORVA_TEMPLATE_DIR, out))
      state.SkipWithError(("a report failed: " + Err().description).c_str());
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
}
void BM_MonthReports_File(benchmark::State& s) {
  DayReads(s, false, MonthReports);
}
void BM_MonthReports_Server(benchmark::State& s) {
  DayReads(s, true, MonthReports);
}

BENCHMARK(BM_DaySwitch_File)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_DaySwitch_Server)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ReportDayReads_File)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ReportDayReads_Server)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_MonthReports_File)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MonthReports_Server)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  test::PgServer& server = test::PgServer::Shared();
  if (server.state() != test::PgServer::State::Running) {
    std::fprintf(stderr, "bench_postgres: no test server: %s\n", server.Reason().c_str());
    return 1;
  }
  const std::string db = server.CreateDatabase();
  if (db.empty()) {
    std::fprintf(stderr, "bench_postgres: %s\n", server.Reason().c_str());
    return 1;
  }
  g_conninfo = server.ConnInfo(db);
  g_site = bench::ReportSiteCopy("korva-bench-postgres-site", KORVA_TEMPLATE_DIR);
  const bench::SitePaths& site = g_site;
  bench::YesServices services;
  SetSvc(&services);
  PgImportOptions options;
  options.siteName = "デモ作業所";
  PgMigrateResult result;
  const auto start = std::chrono::steady_clock::now();
  const bool imported = PgImport(site.data, site.master, g_conninfo, options, result);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!imported) {
    std::fprintf(stderr, "bench_postgres: pg-import: %s\n", Err().description.c_str());
    return 1;
  }
  int64_t rows = 0;
  for (const PgTableCheck& t : result.tables)
    rows += t.source.rows;
  std::printf("pg-import 5-year site: %.2f s for %lld rows with digests (goal under 10 s)\n",
              seconds, static_cast<long long>(rows));
  g_schema = result.schema;
  const int rc = bench::RunWithRatio(argc, argv, "BM_DaySwitch_Server", "BM_DaySwitch_File");
  SetSvc(nullptr);
  return rc;
}
