// A blank site (seeded master: trades 1–41 with the fixed staff, a format
// line per trade) for the settings screen, small attendance workbooks made
// with libxlsxwriter, and helpers to reach the screen's controls.
#pragma once

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "app/grid/grid.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/number_box.h"
#include "app/widgets/tab_control.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/schema.h"
#include "data/syokushu_upgrade.h"
#include "settings/f010_initial_settings.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::test {

// Writes an attendance-like workbook: `items` into column `letter` from
// `firstRow` down on the sheet `sheet`.
inline std::string MakeItemBook(const std::string& path, const std::vector<std::string>& items,
                                const std::string& sheet = "出面報告書", int firstRow = 7,
                                int column = 2) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.c_str());
  worksheet_write_string(ws, 1, 2, "出面報告書", nullptr);
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].empty())
      worksheet_write_string(ws, static_cast<lxw_row_t>(firstRow - 1 + i),
                             static_cast<lxw_col_t>(column), items[i].c_str(), nullptr);
  workbook_close(wb);
  return path;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeSite(false); }
  void TearDown() override {
    screen.reset();
    DataDb.Close();
    MasterDb.Close();
    qunsetenv("KORVA_HOME");
  }

  void MakeSite(bool legacyMaster) {
    ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb"), legacyMaster));
    DataDbPath = dir.File("Nippou.accdb");
    MasterDbPath = dir.File("Master.accdb");
    ASSERT_TRUE(AppSql::OpenDB());
    // The INI file of the construction report's item set-up stays in the
    // test's folder.
    std::filesystem::create_directories(dir.path() / "SYSTEM");
    qputenv("KORVA_HOME", QByteArray::fromStdString(dir.path().string()));
    XlsExt = ".xlsx";
  }

  // Settings row columns for a test.
  static void SetSettei(const std::string& column, const engine::Value& value) {
    ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [" + column + "]=? WHERE [ID]=0", {value}));
  }
  static engine::Value Settei(const std::string& column) {
    engine::Value v;
    EXPECT_TRUE(DataDb.QueryValue(v, "SELECT [" + column + "] FROM [初期設定] WHERE [ID]=0"));
    return v;
  }
  static long Count(engine::Database& db, const std::string& sql,
                    const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v, sql, params));
    return static_cast<long>(v.AsLong());
  }
  static std::string MasterText(const std::string& sql,
                                const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(MasterDb.QueryValue(v, sql, params));
    return v.AsText();
  }
  static std::string Cell(const std::string& column, int 工種CD, int 職種CD) {
    return MasterText("SELECT [" + column + "] FROM [職種] WHERE [工種CD]=? AND [職種CD]=?",
                      {工種CD, 職種CD});
  }

  F010_初期設定& Open() {
    screen = std::make_unique<F010_初期設定>();
    screen->show();
    EXPECT_TRUE(screen->Load());
    return *screen;
  }

  template <typename W>
  W* Find(const char* name) const {
    W* w = screen->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // Types into a number box and ends the edit as leaving the box does.
  void Type(const char* box, const QString& text) {
    auto* b = Find<widgets::NumberBox>(box);
    b->setText(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(b, &out);
    emit b->editingFinished();
  }

  static std::vector<std::string> Texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
      out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  // Selects the list entry with the text (the n-th of equal ones).
  static void Pick(QListWidget* list, const std::string& text, int nth = 0) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text && nth-- == 0) {
        list->setCurrentRow(i);
        return;
      }
    ADD_FAILURE() << "no entry " << text;
  }

  TempDir dir;
  ScriptedServices svc;
  std::unique_ptr<F010_初期設定> screen;
};

}  // namespace korva::test
