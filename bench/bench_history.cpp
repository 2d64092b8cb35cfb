// The change history's cost: the work log's per-cell save with and without
// the history's triggers (a copy of the 3-month demo site each), and on the
// 5-year demo site after a year of typical edits the history's size and the
// time to read a month of it. Ends with "ratio: R" (with ÷ without).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "data/app_sql.h"
#include "data/change_history.h"
#include "data/demo_site.h"

using namespace korva;
namespace fs = std::filesystem;

namespace {

// One cell of one log row, saved as the work log saves a cell: its own
// short transaction.
void CellSaves(benchmark::State& state, bool history) {
  const bench::SitePaths site = bench::CopySite(3, history ? "history-on" : "history-off");
  bench::OpenSite(site);
  if (!history && !DropHistoryTriggers(DataDb)) state.SkipWithError("triggers not dropped");
  engine::Value day, building, kou, syoku;
  if (!DataDb.QueryValue(day, "SELECT max([日付]) FROM [作業日誌]", {},
                         engine::Value::Kind::Date) ||
      !DataDb.QueryValue(
          kou, "SELECT min([工種CD]) FROM [作業日誌] WHERE [日付]=? AND [棟区分]='1'", {day}) ||
      !DataDb.QueryValue(syoku,
                         "SELECT min([職種CD]) FROM [作業日誌] WHERE [日付]=? AND [棟区分]='1' "
                         "AND [工種CD]=?",
                         {day, kou}))
    state.SkipWithError("no log row");
  int64_t n = 0;
  for (auto _ : state) {
    const engine::Currency v = engine::Currency::FromRaw(5000 * (1 + n++ % 20));
    if (!DataDb.BeginTrans() ||
        !DataDb.Execute("UPDATE [作業日誌] SET [人工1]=? WHERE [棟区分]='1' AND [日付]=? AND "
                        "[工種CD]=? AND [職種CD]=?",
                        {v, day, kou, syoku}) ||
        !DataDb.CommitTrans())
      state.SkipWithError("save failed");
  }
  DataDb.Close();
  MasterDb.Close();
}

void BM_CellSave_WithHistory(benchmark::State& s) {
  CellSaves(s, true);
}
void BM_CellSave_WithoutHistory(benchmark::State& s) {
  CellSaves(s, false);
}

BENCHMARK(BM_CellSave_WithHistory)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CellSave_WithoutHistory)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
  YearOfEdits();
  return bench::RunWithRatio(argc, argv, "BM_CellSave_WithHistory", "BM_CellSave_WithoutHistory");
}
