// The layers of the program: every include of the tree runs down the table
// of docs/layers.md, and korva-cli loads no Qt Widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/screen_router.h"
#include "include_rules.h"
#include "support/cli_run.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::layers {
namespace {

namespace fs = std::filesystem;

const std::string kSource = KORVA_SOURCE_DIR;

std::vector<Layer> Table() {
  std::string error;
  std::vector<Layer> table = ReadTable(kSource + "/docs/layers.md", error);
  EXPECT_TRUE(error.empty()) << error;
  return table;
}

TEST(Layers, TheTableNamesEveryLayerOnce) {
  const std::vector<Layer> table = Table();
  std::vector<std::string> names;
  for (const Layer& layer : table) {
    EXPECT_FALSE(layer.folders.empty()) << layer.name;
    names.push_back(layer.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"main", "tools", "screens", "shell", "widgets",
                                             "reports", "data", "common", "xlsx", "engine"}));
  for (const Layer& layer : table)
    for (const std::string& name : layer.mayInclude)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
          << layer.name << " names an unknown layer " << name;
}

TEST(Layers, EveryIncludeOfTheTreeRunsDownTheTable) {
  const std::vector<Layer> table = Table();
  ASSERT_FALSE(table.empty());
  std::string report;
  for (const Break& b : CheckTree(kSource, table))
    report += Describe(b) + "\n";
  EXPECT_TRUE(report.empty()) << report;
}

// A small tree written into a temporary folder, checked against the table of
// docs/layers.md.
class Tree : public ::testing::Test {
 protected:
  // Each tree is a folder of its own in the test's folder.
  void Write(const std::string& tree, const std::string& file, const std::string& text) {
    const fs::path path = dir_.path() / tree / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::vector<std::string> Breaks(const std::string& tree) {
    std::vector<std::string> lines;
    for (const Break& b : CheckTree((dir_.path() / tree).string(), Table()))
      lines.push_back(Describe(b));
    return lines;
  }
  test::TempDir dir_;
};

TEST_F(Tree, AnIncludeUpALayerOrAcrossScreenFoldersNamesFileLineAndBothLayers) {
  struct Case {
    const char* file;
    const char* include;
    const char* found;  // "" when the include is allowed
  };
  const Case cases[] = {
      {"reports/xlsx/a.cpp", "common/app_paths.h",
       "reports/xlsx/a.cpp:3: #include \"common/app_paths.h\": xlsx (reports/xlsx/) may not "
       "include common (common/)"},
      {"worklog/a.cpp", "instruction/c010.h",
       "worklog/a.cpp:3: #include \"instruction/c010.h\": screens (worklog/) may not include "
       "screens (instruction/)"},
      {"app/a.cpp", "settings/f015.h",
       "app/a.cpp:3: #include \"settings/f015.h\": shell (app/) may not include screens "
       "(settings/)"},
      {"charts/chart_figures.cpp", "charts/manday_chart.h",
       "charts/chart_figures.cpp:3: #include \"charts/manday_chart.h\": reports "
       "(charts/chart_figures.*) may not include screens (charts/)"},
      {"data/a.cpp", "tests/support/temp_dir.h",
       "data/a.cpp:3: #include \"tests/support/temp_dir.h\": data (data/) may not include "
       "tests/"},
      {"data/engine/a.h", "data/app_sql.h",
       "data/engine/a.h:3: #include \"data/app_sql.h\": engine (data/engine/) may not include "
       "data (data/)"},
      // Allowed: down the table, inside a folder, the figures from a screen,
      // the grid and the widgets both ways, tests anywhere.
      {"charts/e020.cpp", "charts/chart_figures.h", ""},
      {"charts/chart_figures.cpp", "charts/chart_figures.h", ""},
      {"worklog/b.cpp", "worklog/b010.h", ""},
      {"app/grid/g.cpp", "app/widgets/w.h", ""},
      {"app/widgets/w.cpp", "app/grid/g.h", ""},
      {"main/m.cpp", "worklog/b010.h", ""},
      {"tests/t.cpp", "main/screens.h", ""},
      {"data/b.cpp", "data/engine/value.h", ""},
  };
  int tree = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
    const std::string name = std::to_string(++tree);
    Write(name, c.file,
          std::string("// x\n\n#include \"") + c.include + "\"\n#include \"ui_x.h\"\n");
    const std::vector<std::string> found = Breaks(name);
    if (*c.found == '\0') {
      EXPECT_TRUE(found.empty()) << found.front();
    } else {
      EXPECT_EQ(found, std::vector<std::string>{c.found});
    }
  }
}

TEST_F(Tree, AFileOutsideTheTableIsNamedAndBuildTreesAreLeftOut) {
  Write("t", "tools/x.cpp", "#include \"main/screens.h\"\n");  // tools may not include main
  Write("t", "util/y.cpp", "int y;\n");
  Write("t", "build-x/CMakeCache.txt", "");
  Write("t", "build-x/worklog/z.cpp", "#include \"instruction/c010.h\"\n");
  Write("t", ".git/a.cpp", "#include \"instruction/c010.h\"\n");
  EXPECT_EQ(Breaks("t"), (std::vector<std::string>{
                             "tools/x.cpp:1: #include \"main/screens.h\": tools (tools/) may not "
                             "include main (main/)",
                             "util/y.cpp: in no folder of the layer table"}));
}

// A screen reaches another through a typed link: an empty one shows the
// notice of a screen that is not there; a filled one passes the arguments,
// the caller's flag by reference, and gives back the dialog's result.
TEST(Links, AnEmptyLinkShowsTheNoticeAndAFilledOneAnswersAsTheDialog) {
  test::ScriptedServices services;
  const ScreenLinks saved = Links();
  Links() = {};
  bool changed = false;
  EXPECT_EQ(FollowLink(Links().dailyInput, 0, nullptr, 1, 1, std::string("2024/05/01"), 4, 20,
                       std::string("型枠"), std::string("山田"), changed),
            0);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"この機能は準備中です."});
  Links().dailyInput = [](QWidget*, int mode, int 棟区分, const std::string& day, int 工種CD,
                          int 職種CD, const std::string& 職種名, const std::string&,
                          bool& touched) {
    touched = mode == 1 && 棟区分 == 1 && day == "2024/05/01" && 工種CD == 4 && 職種CD == 20 &&
              職種名 == "型枠";
    return -1;
  };
  EXPECT_EQ(FollowLink(Links().dailyInput, 0, nullptr, 1, 1, std::string("2024/05/01"), 4, 20,
                       std::string("型枠"), std::string("山田"), changed),
            -1);
  EXPECT_TRUE(changed);
  EXPECT_EQ(services.Texts().size(), 1u);
  Links() = saved;
}

// The libraries a program loads, as ldd lists them.
std::string Loads(const std::string& program) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("ldd '" + program + "'").c_str(), "r"),
                                             ::pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
    out.append(buffer.data(), n);
  return out;
}

TEST(Programs, KorvaCliLoadsNoQtWidgetsAndTheChartProgramDoes) {
  const std::string cli = Loads(KORVA_CLI);
  ASSERT_NE(cli.find("libc.so"), std::string::npos) << cli;
  EXPECT_EQ(cli.find("libQt6Widgets"), std::string::npos) << cli;
  EXPECT_EQ(cli.find("libQt6"), std::string::npos) << cli;
  // The check sees Qt where it is: the chart command's own program.
  const std::string chart = Loads(KORVA_CHART);
  EXPECT_NE(chart.find("libQt6Widgets"), std::string::npos) << chart;
}

// korva-cli runs the chart program from its own folder; without it there the
// chart command fails with a message naming the missing program.
TEST(Programs, KorvaCliChartWithoutTheChartProgramBesideItSaysWhatIsMissing) {
  test::TempDir dir;
  const fs::path cli = dir.path() / "korva-cli";
  fs::copy_file(KORVA_CLI, cli);
  const test::CliRun run =
      test::RunCommand(dir, test::CommandLine(cli.string(), {"chart", "--out", dir.File("x.png")}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("korva-cli: chart: cannot run " + (dir.path() / "korva-chart").string()),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.File("x.png")));
}

}  // namespace
}  // namespace korva::layers
