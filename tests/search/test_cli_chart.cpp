// korva-cli chart on a demo site, run as a separate program without a
// display.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/app_sql.h"
#include "data/demo_site.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace korva::test {
namespace {

// Runs the built korva-cli chart with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed from
// its environment. args is pasted into the shell line as it stands, so any path in it needs its
// own quotes.
CliRun Cli(const TempDir& dir, const std::string& args) {
  // No display and no platform chosen: the command finds its own way.
  return RunCommand(dir, std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                             KORVA_TEST_BINARY_DIR + "/tools/korva-cli' chart " + args);
}

TEST(CliChart, DrawsTheDemoSiteAsPngAndPdfWithoutADisplay) {
  TempDir dir;
  DemoOptions options;
  options.months = 3;
  options.lastDay = "2024/05/31";
  ASSERT_TRUE(MakeDemoSite(dir.File("コルバ"), options));
  // These are closed here so that the separate process opens the site's files on its own.
  DataDb.Close();
  MasterDb.Close();
  const std::string product = " --product '" + dir.File("コルバ") + "'";

  // Days over May on building 1. On success the written path is printed on a line of its own.
  CliRun r = Cli(dir, "--from 2024/05/01 --to 2024/05/31 --building 1 --out '" +
                          dir.File("日.png") + "'" + product);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, dir.File("日.png") + "\n");
  const QImage png(QString::fromStdString(dir.File("日.png")));
  EXPECT_EQ(png.size(), QSize(1600, 900));

  // No period is given: this is a monthly chart by trade, written as a PDF.
  r = Cli(dir, "--by trade --unit month --out '" + dir.File("月.pdf") + "'" + product);
  ASSERT_EQ(r.code, 0) << r.err;
  QFile pdf(QString::fromStdString(dir.File("月.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  // The whole chart on the page: its title, axes and legend (compared in
  // the compatibility form: pdftotext gives "⼈⼯" for 人工).
  const CliRun text = RunCommand(dir, "pdftotext '" + dir.File("月.pdf") + "' -");
  const QString words = QString::fromStdString(text.out).normalized(QString::NormalizationForm_KC);
  for (const char* word : {"人工の推移", "デモ作業所", "累計人工", "その他"})
    EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word << " in:\n" << text.out;

  // One refused command line: the exit code expected, and a text that its error output must
  // contain.
  struct Wrong {
    const char* args;
    int code;
    const char* says;
  };
  // Usage mistakes end with 2. A well-formed request for a building the site lacks ends with 1.
  const Wrong wrongs[] = {
      {"--from 2024/05/01", 2, "--out FILE.png|.pdf is needed"},
      {"--by floor --out x.png", 2, "--by needs work-type or trade"},
      {"--out x.svg", 2, "--out names a .png or .pdf file"},
      {"--from 2024/05/31 --to 2024/05/01 --out x.png", 2, "--from is after --to"},
      {"--trades 4:10 --out x.png", 2, "--trades goes with --by trade"},
      {"--unit day --from 2020/01/01 --out x.png", 2, "週または月"},
      {"--building 7 --out x.png", 1, "棟区分 7 はこの作業所にありません."},
      {"--unit year --out x.png", 2, "korva-cli chart: --unit needs day, week or month\n"},
      {"--by trade --trades 4 --out x.png", 2,
       "korva-cli chart: --trades needs pairs 工種CD:職種CD joined by commas\n"},
      {"--out x.png --cover", 2, "korva-cli chart: unknown option '--cover'\n"},
      {"--out ''", 2, "korva-cli chart: --out needs a file\n"},
  };
  for (const Wrong& w : wrongs) {
    SCOPED_TRACE(w.args);
    // The product folder is appended to each, so only the wrong option can cause the refusal.
    r = Cli(dir, std::string(w.args) + product);
    EXPECT_EQ(r.code, w.code);
    EXPECT_NE(r.err.find(w.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace korva::test
