/*
 * Makes, copies and opens the demo sites the benchmarks run on, fills a day with extra trades,
 * runs the three period reports and keeps each benchmark's time per iteration. DemoSite builds a
 * product folder once per month count and table layout under the temp folder and reuses it on
 * later runs. CopySite and ReportSiteCopy hand a benchmark its own copy of that site, so writes
 * such as FillDay leave the shared one as the others expect. OpenSite points the process-wide
 * database paths at a site and must run before any AppSql read. TimeKeeper stores times as runs
 * are reported, and RunWithRatio reads two of them back once every benchmark has finished.
 */
#include "bench/bench_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/sub_main.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/app_sql_worklog.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/schema.h"
#include "reports/attendance_report.h"
#include "reports/attendance_summary_report.h"
#include "reports/day_labour_report.h"

namespace korva::bench {

namespace fs = std::filesystem;

// A mark of the tables' layout: a demo site kept from a build with another
// layout is not used (its figures would be the old layout's).
std::string LayoutMark() {
  // Every table statement is joined, hashed and reduced modulo 1000000007 to form the folder
  // suffix, so a changed layout names a different folder unless the hashes happen to collide.
  std::string all;
  for (const TableDef& t : SiteTables())
    for (const std::string& sql : FileTableStatements(t))
      all += sql + ";";
  return std::to_string(std::hash<std::string>{}(all) % 1000000007u);
}

SitePaths DemoSite(int months) {
  fs::path product =
      fs::temp_directory_path() / "korva-bench" / (std::to_string(months) + "m-" + LayoutMark());
  fs::path site = product / "作業所" / "ベンチ作業所";
  SitePaths paths{(site / "Nippou.accdb").string(), (site / "Master.accdb").string()};
  // The settings file marks a finished product; a folder without it is wiped and rebuilt, so a
  // partly written site is never reused.
  if (!fs::exists(product / "SYSTEM" / "Korva.ini")) {
    fs::remove_all(product);
    DemoOptions opt;
    opt.name = "ベンチ作業所";
    opt.months = months;
    opt.lastDay = "2026/11/30";
    // Failure ends the whole process, since no benchmark can run without its site.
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

SitePaths CopySite(int months, const std::string& folder) {
  const SitePaths shared = DemoSite(months);
  // The process id keeps copies of concurrent runs apart; overwrite_existing replaces a leftover
  // file with the same name.
  const fs::path dir = fs::temp_directory_path() / folder /
                       (std::to_string(months) + "m-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  SitePaths copy{(dir / "Nippou.accdb").string(), (dir / "Master.accdb").string()};
  fs::copy_file(shared.data, copy.data, fs::copy_options::overwrite_existing);
  fs::copy_file(shared.master, copy.master, fs::copy_options::overwrite_existing);
  return copy;
}

SitePaths ReportSiteCopy(const std::string& folder, const std::string& templateDir) {
  const SitePaths copy = CopySite(60, folder);
  engine::Database data, master;
  const std::string book = templateDir + "/出面報告書.xlsx";
  // These are separate handles on the copy, not the process-wide databases. The master update sets
  // each trade's column text, e.g. 職種CD 30 gives 30 % 24 = 6 and so 'C14', keeping every trade in
  // C8 to C31.
  if (!data.Open(copy.data) || !master.Open(copy.master) ||
      !data.Execute("UPDATE [初期設定] SET [出面報告書ファイル名]=?, "
                    "[出面報告書シート名]='出面報告書' WHERE [ID]=0",
                    {engine::Value(book)}) ||
      !master.Execute("UPDATE [職種] SET [XL出面報告書]='C' || (8 + ([職種CD] % 24))")) {
    std::fprintf(stderr, "cannot prepare the site copy for the reports\n");
    std::exit(1);
  }
  return copy;
}

bool PeriodReports(const std::string& from, const std::string& to, const std::string& templateDir,
                   const std::string& outDir) {
  const Tou tou{1, "A棟"};
  reports::ReportOptions o;
  o.templateFolder = templateDir;
  o.open = false;
  // Each report writes its own workbook; the day-labour one is given the folder and lists its
  // workbooks in `created`, and an empty list counts as failure.
  o.outPath = outDir + "/作業集計表" + XlsExt;
  if (帳票_出面月報::OutputReport(from, to, tou, o) != reports::RunResult::Done) return false;
  o.outPath = outDir + "/出面報告書" + XlsExt;
  if (帳票_出面報告書::OutputReport(from, to, tou, o) != reports::RunResult::Done) return false;
  o.outPath = outDir;
  std::vector<std::string> created;
  return 帳票_常傭月報::OutputReport(from, to, tou, o, created) == reports::RunResult::Done &&
         !created.empty();
}

MsgAnswer YesServices::MsgBox(const std::string& text, MsgIcon, MsgButtons buttons, MsgAnswer,
                              const std::string&) {
  // Only Ok-only messages are printed; any other question is answered Yes whatever its default.
  if (buttons == MsgButtons::Ok) std::fprintf(stderr, "message: %s\n", text.c_str());
  return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
}

bool FillDay(const std::string& day, int trades) {
  constexpr int kBuilding = 1;
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, kBuilding, day, 0, 0, false)) return false;
  int have = 0;
  for (; !rs.Eof(); rs.MoveNext())
    if (rs.Cur("人工合計") != engine::Currency() && rs.Long("工種CD") < 10) ++have;
  for (int i = 0; have < trades; ++i) {
    const int kou = 1 + i % 9;
    const int syoku = 200 + i;
    const std::string name = "追加職種" + std::to_string(i + 1);
    if (!MasterDb.Execute("INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (?, ?, ?)",
                          {kou, syoku, name}))
      return false;
    AppSql::NisshiRow r;
    r.棟区分 = kBuilding;
    r.日付 = day;
    r.工種CD = kou;
    r.職種CD = syoku;
    r.業者名 = "協力会社" + std::to_string(i % 12 + 1);
    // Two entries of 1 and 2 man-days, so each added row totals 3.
    for (int n = 0; n < 2; ++n) {
      auto& e = r.入力[n];
      e.人工 = engine::Currency::FromUnits(1 + n);
      e.階 = std::to_string(2 + n) + "F";
      e.補足 = "柱";
      e.内容 = "作業" + std::to_string(n + 1);
      e.表示 = 1;
      r.人工合計 += e.人工;
    }
    if (!AppSql::InsNisshi(r)) return false;
    ++have;
  }
  return true;
}

void TimeKeeper::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& r : runs) {
    // Aggregate rows and runs without iterations are skipped, the latter to avoid dividing by
    // zero; seconds accumulated × 1e6 ÷ iterations gives microseconds.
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
  // A missing or zero fast time prints 0 rather than dividing by it; the return value is 0 either
  // way.
  std::printf("ratio: %.2f\n", f > 0 ? s / f : 0.0);
  benchmark::Shutdown();
  return 0;
}

void WorklogDayReads(benchmark::State& state) {
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri)) state.SkipWithError("SelKanri");
  const std::string day = kanri.Text("最終記録日");
  // The screen builds its cumulative index once per change of the log and
  // keeps it over day switches: the first build is left out of the figure.
  std::vector<AppSql::RuikeiRow> first;
  if (!AppSql::SumNinkuRuikei(first, 1, day)) state.SkipWithError("SumNinkuRuikei");
  for (auto _ : state) {
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, 1, day, 0, 0, false)) state.SkipWithError("SelNisshi");
    std::vector<AppSql::RuikeiRow> rows;
    if (!AppSql::SumNinkuRuikei(rows, 1, day)) state.SkipWithError("SumNinkuRuikei");
    benchmark::DoNotOptimize(rs.RecordCount());
    benchmark::DoNotOptimize(rows.size());
  }
}

void ShowDayReads(benchmark::State& state) {
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri)) state.SkipWithError("SelKanri");
  std::string day = kanri.Text("最終記録日");
  std::vector<AppSql::SyoshikiName> names;
  std::vector<AppSql::SyoshikiCode> codes;
  // Exactly 66 format trades are required: with the day's row read, an iteration makes 67
  // statements.
  if (!AppSql::SelNisshiSyoshikiAry(names, codes) || codes.size() != 66)
    state.SkipWithError("format");
  for (auto _ : state) {
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, 1, day, 0, 0, false)) state.SkipWithError("SelNisshi");
    engine::Currency sum;
    for (const auto& c : codes)
      sum += AppSql::SumNinkuTotal(1, day, c.工種CD, c.職種CD, false);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}

}  // namespace korva::bench
