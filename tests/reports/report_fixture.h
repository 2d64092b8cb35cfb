// A site with both databases in a temporary product folder, the report
// templates of the build, and ways to look into the produced workbooks: the
// workbook layer for cell values, LibreOffice headless for what a real
// spreadsheet program computes and prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "reports/instruction_report.h"
#include "reports/report_run.h"
#include "reports/xlsx/xlsx.h"
#include "support/csv.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::test {

namespace fs = std::filesystem;

inline bool HaveTool(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The values of a block of a sheet of a saved workbook; an empty array when
// the file or sheet cannot be read.
inline xlsx::Array ReadBlock(const std::string& path, const std::string& sheet,
                             const std::string& from, const std::string& to) {
  xlsx::Application app;
  xlsx::Workbook* wb = app.Workbooks().Open(path, true);
  xlsx::Worksheet* ws = wb ? wb->Worksheets(sheet) : nullptr;
  return ws ? ws->Range(from, to).Value() : xlsx::Array();
}

// Shown texts of one sheet as LibreOffice computes them: [row-1][col-1].
class ShownSheet {
 public:
  ShownSheet(const TempDir& scratch, const std::string& workbook, const std::string& sheet) {
    const fs::path out = scratch.path() / "csv";
    fs::create_directories(out);
    fs::copy_file(workbook, out / "book.xlsx", fs::copy_options::overwrite_existing);
    // Field 12 = -1: every sheet into book-<sheet>.csv.
    const std::string cmd = "cd '" + out.string() + "' && soffice -env:UserInstallation=file://" +
                            scratch.path().string() +
                            "/lo --headless --convert-to "
                            "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,"
                            "false,false,-1' book.xlsx >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    records_ = CsvRecords(FileText(out / ("book-" + sheet + ".csv")));
  }
  bool Loaded() const { return records_.size() > 1; }
  std::string At(int row, int col) const {
    if (row < 1 || static_cast<size_t>(row) > records_.size()) return {};
    const auto& r = records_[row - 1];
    return static_cast<size_t>(col) <= r.size() && col >= 1 ? r[col - 1] : std::string();
  }

 private:
  std::vector<std::vector<std::string>> records_;
};

// The text of every page of a PDF, in order.
inline std::vector<std::string> PdfPages(const TempDir& scratch, const std::string& pdf) {
  const std::string text = (scratch.path() / "pdf.txt").string();
  const std::string cmd = "pdftotext -layout '" + pdf + "' '" + text + "'";
  std::vector<std::string> pages;
  if (std::system(cmd.c_str()) != 0) return pages;
  std::istringstream in(FileText(text));
  for (std::string page; std::getline(in, page, '\f');)
    pages.push_back(page);
  while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
    pages.pop_back();
  return pages;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site = dir.path() / "作業所" / "本町ビル";
    fs::create_directories(site);
    DataDbPath = (site / "Nippou.accdb").string();
    MasterDbPath = (site / "Master.accdb").string();
    ASSERT_TRUE(CreateBlankDataDb(DataDbPath));
    ASSERT_TRUE(CreateBlankMasterDb(MasterDbPath));
    ASSERT_TRUE(AppSql::OpenDB());
    ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [工事名称]=? WHERE [ID]=0",
                               {engine::Value("本町ビル新築工事")}));
    ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
    ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
    XlsExt = ".xlsx";
    options.templateFolder = KORVA_TEMPLATE_DIR;
    flg_Hyoushi = false;
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
    flg_Hyoushi = false;
  }

  std::string Working(const std::string& base) const { return (site / (base + ".xlsx")).string(); }

  static constexpr const char* kDay = "2025/03/01";
  static constexpr const char* kHeading = "2025年 3月 1日（土）";
  static constexpr const char* kTitle = "本町ビル新築工事 A棟";
  TempDir dir;
  fs::path site;
  ScriptedServices services;
  reports::ReportOptions options;
};

}  // namespace korva::test
