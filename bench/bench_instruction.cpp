// Opening the work instruction sheet (the build from the log and the grid
// fill) for a day with 100 trades, on a 3-month and a 5-year site. Each
// site is a copy of the shared demo site whose last day is given 100 trades.
// Ends with "ratio: R" (5-year over 3-month).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "bench/bench_support.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "instruction/c010_instruction_screen.h"

using namespace korva;

namespace {

namespace fs = std::filesystem;

constexpr int kTrades = 100;
const Tou kTou{1, "A棟"};

// A private copy of the demo site, so the shared one stays as the other
// benchmarks expect it.
bench::SitePaths CopySite(int months) {
  const bench::SitePaths shared = bench::DemoSite(months);
  const fs::path dir = fs::temp_directory_path() / "korva-bench-instruction" /
                       (std::to_string(months) + "m-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench::SitePaths copy{(dir / "Nippou.accdb").string(), (dir / "Master.accdb").string()};
  fs::copy_file(shared.data, copy.data, fs::copy_options::overwrite_existing);
  fs::copy_file(shared.master, copy.master, fs::copy_options::overwrite_existing);
  return copy;
}

// Gives the last recorded day of building 1 log rows of 100 trades with
// man-days; trades the master lacks are added to it.
void FillDay(benchmark::State& state, const std::string& day) {
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, kTou.棟区分, day, 0, 0, false)) state.SkipWithError("SelNisshi");
  int have = 0;
  for (; !rs.Eof(); rs.MoveNext())
    if (rs.Cur("人工合計") != engine::Currency() && rs.Long("工種CD") < 10) ++have;
  for (int i = 0; have < kTrades; ++i) {
    const int kou = 1 + i % 9;
    const int syoku = 200 + i;
    const std::string name = "追加職種" + std::to_string(i + 1);
    if (!MasterDb.Execute("INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (?, ?, ?)",
                          {kou, syoku, name}))
      state.SkipWithError("職種");
    AppSql::NisshiRow r;
    r.棟区分 = kTou.棟区分;
    r.日付 = day;
    r.工種CD = kou;
    r.職種CD = syoku;
    r.業者名 = "協力会社" + std::to_string(i % 12 + 1);
    for (int n = 0; n < 2; ++n) {
      auto& e = r.入力[n];
      e.人工 = engine::Currency::FromUnits(1 + n);
      e.階 = std::to_string(2 + n) + "F";
      e.補足 = "柱";
      e.内容 = "作業" + std::to_string(n + 1);
      e.表示 = 1;
      r.人工合計 += e.人工;
    }
    if (!AppSql::InsNisshi(r)) state.SkipWithError("InsNisshi");
    ++have;
  }
}

void OpenSheet(benchmark::State& state, int months) {
  const bench::SitePaths site = CopySite(months);
  bench::OpenSite(site);
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri)) state.SkipWithError("SelKanri");
  FillDay(state, kanri.Text("最終記録日"));
  int trades = 0;
  for (auto _ : state) {
    std::string day;
    int count = 0;
    if (!C010_作業指示書::BuildSheet(kTou, day, count)) state.SkipWithError("BuildSheet");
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
