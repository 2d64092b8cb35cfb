// korva-cli on the same demo site kept in files and on the test server:
// every report kind gives the same workbooks, cell for cell, read back
// through the workbook layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "data/server_site.h"
#include "reports/xlsx/xlsx.h"
#include "support/cli_run.h"
#include "support/pg_site.h"
#include "support/temp_dir.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// Every cell of every sheet of a workbook, "sheet!row,col" -> shown value,
// empty cells left out; a note under "" when the workbook does not open.
std::map<std::string, std::string> Cells(const fs::path& path) {
  std::map<std::string, std::string> out;
  xlsx::Application app;
  xlsx::Workbook* wb = app.Workbooks().Open(path.string(), true);
  if (wb == nullptr) {
    out[""] = "does not open: " + path.string();
    return out;
  }
  for (int i = 1; i <= wb->WorksheetCount(); ++i) {
    xlsx::Worksheet* ws = wb->Worksheets(i);
    if (ws == nullptr) continue;
    const xlsx::Array a = ws->Range("A1", "BZ600").Value();
    for (int r = 1; r <= a.Rows(); ++r)
      for (int c = 1; c <= a.Cols(); ++c) {
        const std::string v = a(r, c).AsText();
        if (!v.empty()) out[ws->Name() + "!" + std::to_string(r) + "," + std::to_string(c)] = v;
      }
  }
  return out;
}

// The workbooks of a product folder, by their path inside it.
std::vector<fs::path> Workbooks(const fs::path& product) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(product)) {
    const fs::path rel = fs::relative(e.path(), product);
    if (e.path().extension() == ".xlsx" && *rel.begin() != "SYSTEM" && *rel.begin() != "MST")
      out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class CliServerParity : public ::testing::Test {
 protected:
  int Cli(const std::vector<std::string>& args) {
    const CliRun run = RunCommand(dir, CommandLine(KORVA_CLI, args));
    err = run.err;
    out = run.out;
    return run.code;
  }
  // A product folder with the build's templates and the demo site in it
  // (on the server when `server` is given), then every report kind.
  void MakeAndReport(const fs::path& product, const std::string& server) {
    fs::create_directories(product / "SYSTEM");
    for (const auto& form : fs::directory_iterator(KORVA_TEMPLATE_DIR))
      if (form.path().extension() == ".xlsx")
        fs::copy_file(form.path(), product / "SYSTEM" / form.path().filename());
    std::vector<std::string> demo = {"demo-site",  product.string(), "--months", "2",
                                     "--last-day", "2025/03/31",     "--name",   "本町"};
    if (!server.empty()) demo.insert(demo.end(), {"--server", server});
    ASSERT_EQ(Cli(demo), 0) << err;
    const std::vector<std::string> period = {"--building", "1",    "--from",
                                             "2025/02/01", "--to", "2025/03/31"};
    const struct {
      const char* kind;
      bool period;
      const char* out;  // a workbook or a folder; "" in place
    } kinds[] = {{"instruction", false, "out/instruction.xlsx"},
                 {"worklog", false, "out/worklog.xlsx"},
                 {"attendance-summary", true, "out/attendance-summary.xlsx"},
                 {"attendance", true, "out/attendance.xlsx"},
                 {"day-labour", true, "out/day-labour"},
                 {"construction", true, ""},
                 {"free-form", true, ""},
                 {"completion", false, ""}};
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.kind);
      std::vector<std::string> args = {"report", k.kind, "--product", product.string(), "--yes"};
      if (k.period) args.insert(args.end(), period.begin(), period.end());
      if (*k.out != '\0') {
        // A folder output must exist; a workbook's folder too.
        const fs::path target = product / k.out;
        fs::create_directories(target.extension() == ".xlsx" ? target.parent_path() : target);
        args.insert(args.end(), {"--out", target.string()});
      }
      if (std::string(k.kind) == "worklog") args.insert(args.end(), {"--day", "2025/03/31"});
      EXPECT_EQ(Cli(args), 0) << err << out;
    }
  }

  TempDir dir;
  std::string err, out;
};

TEST_F(CliServerParity, EveryReportIsTheSameOnBothEngines) {
  ServerSite site;
  KORVA_PG_SITE(site, "本町");
  const fs::path files = dir.path() / "f", onServer = dir.path() / "s";
  MakeAndReport(files, "");
  MakeAndReport(onServer, ServerSiteText(site));
  if (HasFailure()) return;
  const auto books = Workbooks(files);
  ASSERT_GE(books.size(), 5u);
  EXPECT_EQ(Workbooks(onServer), books);
  for (const fs::path& book : books) {
    SCOPED_TRACE(book.string());
    const auto a = Cells(files / book);
    const auto b = Cells(onServer / book);
    EXPECT_GT(a.size(), 10u);
    // The differing cells, named, rather than two whole maps.
    std::vector<std::string> differ;
    for (const auto& [cell, value] : a) {
      auto it = b.find(cell);
      if (it == b.end() || it->second != value)
        differ.push_back(cell + ": " + value + " / " + (it == b.end() ? "(empty)" : it->second));
    }
    for (const auto& [cell, value] : b)
      if (!a.count(cell)) differ.push_back(cell + ": (empty) / " + value);
    if (differ.size() > 20) differ.resize(20);
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
  }
}

}  // namespace
}  // namespace korva::test
