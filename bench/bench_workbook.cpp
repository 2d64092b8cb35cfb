// Filling the report templates: the work log (A1:J73, 66 trades) and a
// 100-trade instruction sheet (cover and ten pages, each a copied page with a
// page break, written one block per page), once with the workbook layer and
// once by driving LibreOffice through its automation interface the way a
// desktop system drives its spreadsheet application. A run is the whole
// report: template copied, opened, filled, saved and closed; the office's
// start-up is not timed. Ends with "ratio: R" (automation / layer).
//
// Beside the comparison, the two reports themselves run as the program runs
// them (records read, template copied, filled, saved; nothing opened) on
// a copy of the 3-month demo site whose last day is given 100 trades.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/office_automation.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "reports/instruction_report.h"
#include "reports/instruction_sheet.h"
#include "reports/worklog_report.h"
#include "reports/xlsx/xlsx.h"

using namespace korva;
using namespace korva::xlsx;
namespace fs = std::filesystem;

namespace {

constexpr int kPageRows = 58;
constexpr int kTrades = 100;
const char* const kDay = "2026年11月30日（月）";
const char* const kProject = "ベンチ工事 A棟";

std::string Num(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, '0') + s;
}

fs::path OutFolder(const std::string& side) {
  fs::path dir = fs::temp_directory_path() / "korva-bench-workbook" / side;
  fs::create_directories(dir);
  return dir;
}

// Copies the template to the working file and opens it, as a report run does.
Workbook* OpenWorkingCopy(Application& app, const std::string& form, const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / (form + ".xlsx"), path, ec);
  app.SetDisplayAlerts(false);
  return ec ? nullptr : app.Workbooks().Open(path.string(), false);
}

bool SaveAndQuit(Application& app, Workbook* wb) {
  wb->SetSaved(false);
  const bool ok = wb->Close(true);
  app.Quit();
  return ok;
}

void FillWorkLogTrades(Array& b) {
  for (int i = 1; i <= 66; ++i) {
    const int r = 6 + i;
    b(r, 1) = i <= 30 ? "躯体" : "仕上";
    b(r, 2) = "職種" + Num(i, 2);
    b(r, 4) = 100.0 + 3 * i;
    if (i % 4 == 0) continue;  // no record that day
    b(r, 3) = (i % 7) + 0.5;
    b(r, 5) = "協力会社" + Num(i, 2);
    b(r, 6) = " " + std::to_string(i % 9 + 1) + "F 柱・梁 型枠組立 " + std::to_string(i % 9 + 2) +
              "F 床 配筋";
    if (i < 2 || i > 51) continue;
    const int machines[] = {i % 3, i % 2, 1, 0};
    for (int m = 0; m < 4; ++m)
      if (machines[m]) b(r, 7 + m) = static_cast<double>(machines[m]);
  }
}

bool FillWorkLog() {
  Application app;
  Workbook* wb = OpenWorkingCopy(app, "Afrm", OutFolder("layer") / "作業日報.xlsx");
  Worksheet* ws = wb ? wb->Worksheets("作業日誌") : nullptr;
  if (!ws) return false;
  Array b = ws->Range("A1", "J73").Value();
  FillWorkLogTrades(b);
  b(3, 2) = kProject;
  b(4, 2) = kDay;
  b(69, 7) = kDay;
  for (int k = 1; k <= 10; ++k)
    b(58 + k, 7) = "連絡事項 " + std::to_string(k) + ": 午後から足場点検";
  b(73, 5) = "本日の主な作業";
  b(73, 6) = "3F 床コンクリート打設 外部足場 盛替え";
  b(73, 7) = "晴";
  b(73, 8) = 12.0;
  b(73, 9) = 3.0;
  b(73, 10) = 7.5;
  b(73, 3) = "=SUM(R[-66]C:R[-1]C)";
  b(73, 4) = "=SUM(R[-66]C:R[-1]C)";
  return ws->Range("A1", "J73").SetValue(b) && SaveAndQuit(app, wb);
}

bool FillCover(Worksheet* ws) {
  Array b = ws->Range("A1", "Q56").Value();
  b(5, 3) = kProject;
  b(5, 12) = kDay;
  b(7, 3) = "安全第一 無事故無災害";
  for (int n = 0; n < 9; ++n) {
    b(19 + n, 3) = "搬入業者" + std::to_string(n + 1);
    b(19 + n, 4) = 8.0 + n % 3;
    b(19 + n, 11) = static_cast<double>(n + 1);
  }
  for (int n = 0; n < 6; ++n) {
    b(30 + n, 3) = "行事" + std::to_string(n + 1);
    b(30 + n, 11) = "指示事項" + std::to_string(n + 1);
  }
  return ws->Range("A1", "Q56").SetValue(b);
}

bool FillPage(Worksheet* page, Worksheet* out, int index, int firstTrade) {
  Array b = page->Range("A1", "I58").Value();
  b(7, 1) = kProject;
  b(6, 4) = kDay;
  for (int k = 0; k < 10; ++k) {
    const int n = firstTrade + k, r = 10 + 5 * k;
    b(r, 1) = "協力会社" + Num(n, 3);
    b(r, 3) = "職種" + Num(n % 20, 2);
    b(r + 3, 1) = "責任者" + Num(n, 3);
    b(r + 3, 2) = static_cast<double>(n % 5 + 1);
    for (int s = 0; s < 4; ++s) {
      b(r + s, 4) = std::to_string(s + 1) + "F東側 補足 型枠建込み";
      b(r + s, 5) = "コメント" + std::to_string(s + 1);
      b(r + s, 7) = "開口部養生の確認";
    }
  }
  const int top = kPageRows * index + 1;
  return out->Range(out->Cells(top, 1), out->Cells(top + kPageRows - 1, 9)).SetValue(b);
}

// Page 0 is a copy of the hidden page sheet; every further page is its rows
// inserted below with a manual page break above them.
Worksheet* AddPage(Workbook* wb, Worksheet* page, Worksheet* out, int index) {
  if (index == 0) {
    out = page->Copy(wb->Worksheets(1));
    return out && out->SetName("作業指示書2") && out->SetVisible(true) ? out : nullptr;
  }
  const int top = kPageRows * index + 1;
  if (!page->Rows(1, kPageRows).Copy() || !out->Rows(top).Insert(xlShiftDown)) return nullptr;
  wb->App().SetCutCopyMode(false);
  return out->HPageBreaks().Add(out->Rows(top)) ? out : nullptr;
}

bool FillInstruction() {
  Application app;
  Workbook* wb = OpenWorkingCopy(app, "Bfrm", OutFolder("layer") / "コルバ.xlsx");
  Worksheet* cover = wb ? wb->Worksheets("作業指示書表紙") : nullptr;
  Worksheet* page = wb ? wb->Worksheets("作業指示書") : nullptr;
  if (!cover || !page || !FillCover(cover)) return false;
  Worksheet* out = nullptr;
  for (int i = 0; i * 10 < kTrades; ++i) {
    out = AddPage(wb, page, out, i);
    if (!out || !FillPage(page, out, i, 10 * i + 1)) return false;
  }
  return wb->Worksheets(1)->Activate() && SaveAndQuit(app, wb);
}

void Layer(benchmark::State& state, bool (*fill)()) {
  for (auto _ : state)
    if (!fill()) state.SkipWithError("the workbook layer failed");
}

// ---- The reports on a 100-trade day ----

const Tou kTou{1, "A棟"};

// The site of the report runs: the instruction sheet built from the day's
// log as the instruction screen builds it. False (with the reason printed)
// when the site cannot be made.
bool PrepareReportSite(bench::SitePaths& site) {
  site = bench::CopySite(3, "korva-bench-workbook");
  bench::OpenSite(site);
  engine::Recordset kanri;
  std::string day;
  int rows = 0;
  const bool ok = AppSql::SelKanri(kanri) && !kanri.Eof() &&
                  bench::FillDay(kanri.Text("最終記録日"), kTrades) &&
                  sheet::BuildSheet(kTou, day, rows) == sheet::Fault::None && rows >= kTrades;
  if (!ok) std::printf("bench_workbook: cannot give the demo site a %d-trade day\n", kTrades);
  return ok;
}

reports::ReportOptions SilentRun() {
  reports::ReportOptions o;
  o.templateFolder = KORVA_TEMPLATE_DIR;
  o.open = false;
  return o;
}

void Report(benchmark::State& state, reports::RunResult (*run)()) {
  for (auto _ : state)
    if (run() != reports::RunResult::Done) state.SkipWithError("the report failed");
}

void BM_Report_WorkLog(benchmark::State& s) {
  Report(s, [] { return 帳票_作業日誌::OutputReport(kTou, SilentRun()); });
}
void BM_Report_Instruction(benchmark::State& s) {
  Report(s, [] { return 帳票_作業指示書::PrintSijisyo(kTou, false, SilentRun()); });
}

BENCHMARK(BM_Report_WorkLog)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Report_Instruction)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- The automation side ----

bench::OfficeAutomation* gOffice = nullptr;

void Automation(benchmark::State& state, const char* command) {
  for (auto _ : state) {
    const double seconds = gOffice->Run(command);
    if (seconds < 0) {
      state.SkipWithError(gOffice->Why().c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_Layer_WorkLog(benchmark::State& s) {
  Layer(s, FillWorkLog);
}
void BM_Layer_Instruction(benchmark::State& s) {
  Layer(s, FillInstruction);
}
void BM_Automation_WorkLog(benchmark::State& s) {
  Automation(s, "worklog");
}
void BM_Automation_Instruction(benchmark::State& s) {
  Automation(s, "instruction");
}

BENCHMARK(BM_Layer_WorkLog)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Layer_Instruction)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Automation_WorkLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_Automation_Instruction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// One untimed run of each report on both sides: the first document an office
// loads pulls in its filters, the first layer run warms the file cache.
bool WarmUp(bench::OfficeAutomation& office) {
  if (!FillWorkLog() || !FillInstruction()) {
    std::printf("bench_workbook: the workbook layer cannot fill the templates in %s\n",
                KORVA_TEMPLATE_DIR);
    return false;
  }
  if (office.Run("worklog") < 0 || office.Run("instruction") < 0) {
    std::printf("bench_workbook: LibreOffice automation failed: %s\n", office.Why().c_str());
    return false;
  }
  return true;
}

void PrintReports(const bench::TimeKeeper& keeper) {
  std::printf("reports on a %d-trade day: work log %.2f ms, instruction sheet %.2f ms per run\n",
              kTrades, keeper.Micros("BM_Report_WorkLog") / 1000,
              keeper.Micros("BM_Report_Instruction") / 1000);
}

// Closes the report site and removes its copy.
struct SiteCleanup {
  bench::SitePaths site;
  ~SiteCleanup() {
    DataDb.Close();
    MasterDb.Close();
    std::error_code ec;
    if (!site.data.empty()) fs::remove_all(fs::path(site.data).parent_path(), ec);
  }
};

}  // namespace

// KORVA_BENCH_LAYER_ONLY=1 runs the layer side and the reports alone (for
// profiling them): no office is started and no ratio is printed.
int LayerOnly() {
  if (!FillWorkLog() || !FillInstruction()) return 1;
  SiteCleanup cleanup;
  if (!PrepareReportSite(cleanup.site)) return 1;
  bench::TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper, "BM_Layer|BM_Report");
  benchmark::Shutdown();
  const double layer = keeper.Micros("BM_Layer_WorkLog") + keeper.Micros("BM_Layer_Instruction");
  PrintReports(keeper);
  std::printf("layer (work log + instruction sheet): %.2f ms per run\n", layer / 1000);
  return 0;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const char* only = std::getenv("KORVA_BENCH_LAYER_ONLY"); only && *only == '1')
    return LayerOnly();
  SiteCleanup cleanup;
  if (!PrepareReportSite(cleanup.site)) return 1;
  bench::OfficeAutomation office;
  if (!office.Start(KORVA_TEMPLATE_DIR, OutFolder("automation").string())) {
    std::printf("bench_workbook: LibreOffice automation is not available: %s\n",
                office.Why().c_str());
    return 2;
  }
  if (!WarmUp(office)) return 1;
  gOffice = &office;
  bench::TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();
  const double layer = keeper.Micros("BM_Layer_WorkLog") + keeper.Micros("BM_Layer_Instruction");
  const double automation =
      keeper.Micros("BM_Automation_WorkLog") + keeper.Micros("BM_Automation_Instruction");
  PrintReports(keeper);
  std::printf("layer (work log + instruction sheet): %.2f ms per run\n", layer / 1000);
  std::printf("automation (work log + instruction sheet): %.2f ms per run\n", automation / 1000);
  std::printf("ratio: %.1f\n", layer > 0 ? automation / layer : 0.0);
  return layer > 0 && automation > 0 ? 0 : 1;
}
