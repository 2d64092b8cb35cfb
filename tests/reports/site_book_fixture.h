// The reports that fill a site's own workbooks: the sample workbooks of the
// build copied into the site folder and named in the settings row as the
// demo site names them, trades mapped to their rows, records of the log.
#pragma once

#include <sys/stat.h>

#include "report_fixture.h"
#include "support/log_rows.h"

namespace korva::test {

class SiteBookTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    construction = (site / "工事報告書.xlsx").string();
    freeForm = (site / "工事完了報告会.xlsx").string();
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "工事報告書.xlsx", construction);
    fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / "工事完了報告会.xlsx", freeForm);
    ini = dir.File("Korva.ini");
    ASSERT_TRUE(DataDb.Execute(
        "UPDATE [初期設定] SET [工事報告書ファイル名]=?, [日誌シート名]=?, [進捗シート名]=?, "
        "[任意帳票ファイル名]=?, [任意帳票シート名]=?, [任意セル]=?, [最終セル]=? WHERE [ID]=0",
        {engine::Value(construction), engine::Value("3工事日誌"),
         engine::Value("4-1 工事進捗説明書"), engine::Value(freeForm),
         engine::Value("工事完了報告"), engine::Value("B5"), engine::Value("B38")}));
  }

  // A settings column of the site's workbooks.
  void Setting(const std::string& column, const std::string& value) {
    ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [" + column + "]=? WHERE [ID]=0",
                               {engine::Value(value)}));
  }
  // The trade's report code in 職種 (XL工事報告書 or XL任意帳票).
  void Map(int kou, int syoku, const std::string& column, const std::string& code) {
    ASSERT_TRUE(
        MasterDb.Execute("UPDATE [職種] SET [" + column + "]=? WHERE [工種CD]=? AND [職種CD]=?",
                         {code.empty() ? engine::Value() : engine::Value(code), engine::Value(kou),
                          engine::Value(syoku)}));
  }
  // A record of the log with its man-days and machines.
  void Log(int building, const std::string& day, int kou, int syoku, const char* ninku,
           std::array<int, 4> machines = {}) {
    AppSql::NisshiRow r = LogRow(building, day, kou, syoku, ninku);
    r.特殊 = machines[0];
    r.大型 = machines[1];
    r.中型 = machines[2];
    r.小型 = machines[3];
    ASSERT_TRUE(AppSql::InsNisshi(r));
  }
  // The day-information record of a day with its three main works.
  void MainWorks(int building, const std::string& day, std::array<std::string, 3> works) {
    AppSql::NisshiRow r = LogRow(building, day, 11, 65, "0");
    r.主な作業 = works;
    ASSERT_TRUE(AppSql::InsNisshi(r));
  }
  // Writes cells into a workbook as its user would, before a run.
  static void Poke(const std::string& path, const std::string& sheet,
                   const std::vector<std::pair<std::string, engine::Value>>& cells) {
    xlsx::Application app;
    xlsx::Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    xlsx::Worksheet* ws = wb->Worksheets(sheet);
    ASSERT_NE(ws, nullptr);
    for (const auto& [cell, value] : cells)
      ASSERT_TRUE(ws->Range(cell).SetValue(value));
    ASSERT_TRUE(wb->Close(true));
  }
  static engine::Value Cell(const std::string& path, const std::string& sheet,
                            const std::string& cell) {
    return ReadBlock(path, sheet, cell, cell)(1, 1);
  }
  // Files of the site folder other than the databases and workbooks it
  // started with: a run leaves no temporary file behind.
  std::vector<std::string> Strays() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(site)) {
      const std::string name = e.path().filename().string();
      if (name != "Nippou.accdb" && name != "Master.accdb" && name != "工事報告書.xlsx" &&
          name != "工事完了報告会.xlsx")
        out.push_back(name);
    }
    return out;
  }
  std::string FirstMessage() const {
    return services.Messages().empty() ? std::string() : services.Messages()[0].text;
  }
  static bool Starts(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
  }

  static constexpr const char* kJournal = "3工事日誌";
  static constexpr const char* kProgress = "4-1 工事進捗説明書";
  static constexpr const char* kFreeSheet = "工事完了報告";
  std::string construction;
  std::string freeForm;
  std::string ini;
};

}  // namespace korva::test
