// bench_workbook_memory: the peak memory of filling a site's own workbook in
// place when one of its sheets holds a million rows.
//
// The free-form site workbook of the templates is given, on its sheet
// "工事完了報告", rows numbered up to 1,000,000 (one number each, about
// 51 MiB of sheet XML). A fresh process then does what the free-form report
// does with it: opens it, writes its table (C5:E38, totals as formulas) and
// saves over it. The peak resident memory of that process (getrusage of the
// finished child) is the figure; making the input (done by another child)
// is not counted. The same
// fill with the sheet parsed whole is measured beside it, and a process that
// only starts gives the floor every process has.
//
//   bench_workbook_memory [ROWS]
//
// The last line is "ratio: R", R = peak bytes of the fill ÷ sheet XML bytes.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "reports/xlsx/sheet_rows.h"
#include "reports/xlsx/xlsx.h"

namespace fs = std::filesystem;
using namespace korva;

extern char** environ;

namespace {

constexpr const char* kSheet = "工事完了報告";
constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

// The free-form report's fill: the table of the period's figures, the
// totals as formulas, saved over the file.
int Fill(const std::string& path, bool whole) {
  if (whole) xlsx::SetRowTextFrom(std::numeric_limits<size_t>::max());
  xlsx::Application app;
  app.SetDisplayAlerts(false);
  xlsx::Workbook* wb = app.Workbooks().Open(path, false);
  xlsx::Worksheet* ws = wb ? wb->Worksheets(kSheet) : nullptr;
  if (!ws) return 2;
  xlsx::Array table(34, 3);
  for (int r = 1; r <= 30; ++r) {
    table(r, 1) = 0.5 * r;
    table(r, 2) = 10.0 + r;
  }
  table(32, 1) = "=SUM(R[-31]C:R[-2]C)";
  table(32, 2) = "=SUM(R[-31]C:R[-2]C)";
  if (!ws->Range("C5", "E38").SetValue(table)) return 3;
  wb->SetSaved(false);
  if (!wb->Close(true)) return 4;
  app.Quit();
  return 0;
}

struct ChildRun {
  bool ok = false;
  long peakKiB = 0;
  double seconds = 0;
};

// Runs this program again with `args`; its peak resident memory.
ChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<std::string> all{"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

// A copy of the free-form site workbook whose sheet gets rows up to `rows`.
bool MakeWorkbook(const std::string& path, int rows) {
  fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "工事完了報告会.xlsx", path,
                fs::copy_options::overwrite_existing);
  int err = 0;
  zip_t* z = zip_open(path.c_str(), 0, &err);
  if (!z) return false;
  const zip_int64_t index = zip_name_locate(z, kSheetPart, 0);
  zip_stat_t st;
  if (index < 0 || zip_stat_index(z, index, 0, &st) != 0) {
    zip_discard(z);
    return false;
  }
  std::string sheet(st.size, '\0');
  zip_file_t* f = zip_fopen_index(z, index, 0);
  const bool read = f && zip_fread(f, sheet.data(), st.size) == static_cast<zip_int64_t>(st.size);
  if (f) zip_fclose(f);
  const size_t close = sheet.rfind("</sheetData>");
  const size_t lastRow = sheet.rfind("<row r=\"", close);
  if (!read || close == std::string::npos || lastRow == std::string::npos) {
    zip_discard(z);
    return false;
  }
  const int first = std::atoi(sheet.c_str() + lastRow + 8) + 1;
  std::string added;
  added.reserve(static_cast<size_t>(rows - first + 1) * 48);
  for (int r = first; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    added += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
  }
  sheet.insert(close, added);
  added = {};
  zip_source_t* src = zip_source_buffer(z, sheet.data(), sheet.size(), 0);
  if (!src || zip_file_replace(z, static_cast<zip_uint64_t>(index), src, 0) != 0 ||
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0) {
    if (src) zip_source_free(src);
    zip_discard(z);
    return false;
  }
  return zip_close(z) == 0;
}

// The size of the sheet's XML in the workbook; 0 when it cannot be read.
size_t SheetBytes(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) return 0;
  zip_stat_t st;
  const bool ok = zip_stat(z, kSheetPart, 0, &st) == 0;
  zip_discard(z);
  return ok ? static_cast<size_t>(st.size) : 0;
}

// The filled table and the last generated row read back.
bool Check(const std::string& path, int rows) {
  xlsx::Application app;
  xlsx::Workbook* wb = app.Workbooks().Open(path, true);
  xlsx::Worksheet* ws = wb ? wb->Worksheets(kSheet) : nullptr;
  if (!ws) return false;
  const xlsx::Array table = ws->Range("C5", "D5").Value();
  const xlsx::Array last = ws->Cells(rows, 1).Value();
  const bool ok =
      table(1, 1).AsReal() == 0.5 && table(1, 2).AsReal() == 11.0 && last(1, 1).AsReal() == rows;
  (void)wb->Close(false);
  return ok;
}

double MiB(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  // The children: each is a fresh process, so its peak is its own. (A
  // process started from a large one would inherit that one's peak, so the
  // input is made by a child too and this process stays small.)
  if (argc >= 4 && std::strcmp(argv[1], "--make") == 0)
    return MakeWorkbook(argv[2], std::atoi(argv[3])) ? 0 : 1;
  if (argc >= 3 && std::strcmp(argv[1], "--fill") == 0)
    return Fill(argv[2], argc >= 4 && std::strcmp(argv[3], "--whole") == 0);
  if (argc >= 2 && std::strcmp(argv[1], "--idle") == 0) return 0;
  const int rows = argc >= 2 ? std::atoi(argv[1]) : 1000000;
  if (rows < 100 || rows > 1048576) {
    std::fprintf(stderr, "rows: 100 to 1048576\n");
    return 1;
  }
  char folder[] = "/tmp/bench_workbook_memory.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  const std::string book = dir + "/工事完了報告会.xlsx";
  const std::string wholeBook = dir + "/whole.xlsx";
  std::error_code ec;
  const bool made = RunChild({"--make", book, std::to_string(rows)}).ok;
  const size_t xml = made ? SheetBytes(book) : 0;
  if (xml == 0 || !fs::copy_file(book, wholeBook, ec)) {
    std::fprintf(stderr, "could not make the workbook\n");
    fs::remove_all(dir, ec);
    return 1;
  }
  std::printf("sheet: %d rows, %.1f MiB of XML, file %.1f MiB\n", rows, MiB(xml),
              MiB(static_cast<double>(fs::file_size(book))));

  const ChildRun idle = RunChild({"--idle"});
  const ChildRun fill = RunChild({"--fill", book});
  const ChildRun whole = RunChild({"--fill", wholeBook, "--whole"});
  const bool ok = idle.ok && fill.ok && whole.ok && Check(book, rows) && Check(wholeBook, rows);
  fs::remove_all(dir, ec);
  if (!ok) {
    std::fprintf(stderr, "a fill failed\n");
    return 1;
  }
  const double peak = fill.peakKiB * 1024.0;
  std::printf("process floor:            %7.1f MiB\n", MiB(idle.peakKiB * 1024.0));
  std::printf("fill, rows kept as text:  %7.1f MiB peak, %.2f s\n", MiB(peak), fill.seconds);
  std::printf("fill, sheet parsed whole: %7.1f MiB peak, %.2f s (ratio %.2f)\n",
              MiB(whole.peakKiB * 1024.0), whole.seconds, whole.peakKiB * 1024.0 / xml);
  std::printf("ratio: %.2f\n", peak / static_cast<double>(xml));
  return 0;
}
