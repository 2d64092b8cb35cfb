// The change history's cost: the work log's per-cell save with and without
// the history's triggers (a copy of the 3-month demo site each), and on the
// 5-year demo site after a year of typical edits the history's size and the
// time to read a month of it. Ends with "ratio: R": the median save with the
// history ÷ the median save without, the saves made in turn on the two copies.
// KORVA_BENCH_SAVES_ONLY=1 leaves out the year of edits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.h"
#include "data/app_sql.h"
#include "data/change_history.h"
#include "data/demo_site.h"
#include "data/engine/errinfo.h"

using namespace korva;
namespace fs = std::filesystem;

namespace {

// One cell of one log row, saved as the work log saves a cell: its own
// short transaction. A save on a file waits mostly for the disk, whose
// speed on a shared machine wanders by more than the history costs: each
// iteration saves on both copies of the site, in turn, and each benchmark
// reports the time of its own copy's saves (a pair shares the disk's mood).
struct CellSite {
  engine::Database db;
  engine::Value day, kou, syoku;
  bool Open(bool history) {
    const bench::SitePaths site = bench::CopySite(3, history ? "history-on" : "history-off");
    if (!db.Open(site.data)) return false;
    if (history ? !TellHistory(db) : !DropHistoryTriggers(db)) return false;
    return db.QueryValue(day, "SELECT max([日付]) FROM [作業日誌]", {},
                         engine::Value::Kind::Date) &&
           db.QueryValue(kou,
                         "SELECT min([工種CD]) FROM [作業日誌] WHERE [日付]=? AND [棟区分]='1'",
                         {day}) &&
           db.QueryValue(syoku,
                         "SELECT min([職種CD]) FROM [作業日誌] WHERE [日付]=? AND [棟区分]='1' "
                         "AND [工種CD]=?",
                         {day, kou}) &&
           !syoku.IsNull();
  }
  // Seconds one save took, or a negative number when it failed.
  double Save(int64_t n) {
    const engine::Currency v = engine::Currency::FromRaw(5000 * (1 + n % 20));
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = db.BeginTrans() &&
                    db.Execute(
                        "UPDATE [作業日誌] SET [人工1]=? WHERE [棟区分]='1' AND [日付]=? AND "
                        "[工種CD]=? AND [職種CD]=?",
                        {v, day, kou, syoku}) &&
                    db.CommitTrans();
    return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1;
  }
};

// The times of every save of the run, in seconds.
std::vector<double> g_with, g_without;

void BM_CellSave_Pairs(benchmark::State& state) {
  CellSite with, without;
  if (!with.Open(true) || !without.Open(false)) {
    state.SkipWithError(("no site: " + Err().description).c_str());
    return;
  }
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    // Turn about, so that neither copy always follows the other's sync.
    const double first = n % 2 ? with.Save(n) : without.Save(n);
    const double second = n % 2 ? without.Save(n) : with.Save(n);
    if (first < 0 || second < 0) {
      state.SkipWithError(("save failed: " + Err().description).c_str());
      break;
    }
    g_with.push_back(n % 2 ? first : second);
    g_without.push_back(n % 2 ? second : first);
    state.SetIterationTime(first + second);
  }
}

BENCHMARK(BM_CellSave_Pairs)->Unit(benchmark::kMicrosecond)->MinTime(4.0)->UseManualTime();

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v)
    sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// A year of edits on the 5-year site: sizes and the read of one month.
void YearOfEdits() {
  const bench::SitePaths site = bench::CopySite(60, "history-year");
  bench::OpenSite(site);
  engine::Value last;
  if (!DataDb.QueryValue(last, "SELECT max([日付]) FROM [作業日誌]", {},
                         engine::Value::Kind::Date)) {
    std::printf("history: the site cannot be read\n");
    return;
  }
  const engine::Date to = *last.AsDate();
  const engine::Date from = to.AddDays(-364);
  const auto before = fs::file_size(site.data);
  const auto t0 = std::chrono::steady_clock::now();
  if (!MakeDemoEdits(from.ToSlashText(), to.ToSlashText())) {
    std::printf("history: the edits failed\n");
    return;
  }
  const double editSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  engine::Value rows;
  (void)DataDb.QueryValue(rows, "SELECT count(*) FROM [変更履歴]", {}, engine::Value::Kind::Long);
  DataDb.Close();
  MasterDb.Close();
  const auto after = fs::file_size(site.data);
  std::printf(
      "history after a year of edits on the 5-year site: %lld rows, data file %.1f MB -> "
      "%.1f MB (+%.1f MB, %.0f bytes a row), edits typed in %.1f s\n",
      static_cast<long long>(rows.AsLong()), before / 1e6, after / 1e6, (after - before) / 1e6,
      rows.AsLong() > 0 ? static_cast<double>(after - before) / rows.AsLong() : 0.0, editSeconds);
  // Opening a month of it: the site opened afresh, the month's rows read.
  bench::OpenSite(site);
  const engine::Date monthFrom = engine::Date{to.year, to.month, 1};
  const auto t1 = std::chrono::steady_clock::now();
  engine::Recordset rs;
  int64_t read = 0;
  if (DataDb.OpenRecordset(rs,
                           "SELECT * FROM [変更履歴] WHERE [日付] BETWEEN ? AND ? ORDER BY [日時] "
                           "DESC, [ID] DESC",
                           {engine::Value(monthFrom), engine::Value(to)}))
    for (; !rs.Eof(); rs.MoveNext(), ++read)
      (void)rs.Text("新値");
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
  std::printf("history: one month (%lld rows) read in %.1f ms (goal under 100 ms)\n",
              static_cast<long long>(read), ms);
  DataDb.Close();
  MasterDb.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("KORVA_BENCH_SAVES_ONLY") == nullptr) YearOfEdits();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The median save of each copy: a stall of the disk now and then lands on
  // one copy's save at random and would move a mean by more than the
  // history's cost.
  const double with = Median(g_with) * 1e6, without = Median(g_without) * 1e6;
  std::printf("cell saves: %zu pairs; mean %.1f us with history, %.1f us without\n", g_with.size(),
              Mean(g_with) * 1e6, Mean(g_without) * 1e6);
  std::printf(
      "BM_CellSave_WithoutHistory: %.1f us (median)\nBM_CellSave_WithHistory: %.1f us (median)\n",
      without, with);
  std::printf("ratio: %.2f\n", without > 0 ? with / without : 0.0);
  return 0;
}
