// A blank site with helpers to write the day's log, open the instruction
// sheet, edit its cells as the user does and make single statements fail.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/a010_main_menu.h"
#include "app/grid/grid.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "instruction/c010_instruction_screen.h"
#include "support/log_rows.h"
#include "support/modal.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"
#include "worklog/worklog_state.h"

namespace korva::test {

// While it lives, cancels any modal dialog that opens and notes it.
class DialogGuard {
 public:
  DialogGuard() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened_ = true;
        d->reject();
      }
    });
    timer_.start();
  }
  bool Opened() const { return opened_; }

 private:
  QTimer timer_;
  bool opened_ = false;
};

inline void RunEvents() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Denies statements on one table (and column) of a database at prepare
// time, so that one AppSql procedure fails while the others run.
class Deny {
 public:
  Deny(engine::Database& db, int action, std::string table, std::string column = {})
      : db_(db), action_(action), table_(std::move(table)), column_(std::move(column)) {
    sqlite3_set_authorizer(db_.Handle(), &Deny::Check, this);
  }
  ~Deny() { sqlite3_set_authorizer(db_.Handle(), nullptr, nullptr); }
  Deny(const Deny&) = delete;
  Deny& operator=(const Deny&) = delete;

 private:
  static int Check(void* self, int action, const char* a1, const char* a2, const char*,
                   const char*) {
    auto* d = static_cast<Deny*>(self);
    if (action != d->action_) return SQLITE_OK;
    // No table: the column names a function (SQLITE_FUNCTION gives its name
    // second).
    if (!d->table_.empty() && (a1 == nullptr || d->table_ != a1)) return SQLITE_OK;
    if (!d->column_.empty() && (a2 == nullptr || d->column_ != a2)) return SQLITE_OK;
    return SQLITE_DENY;
  }
  engine::Database& db_;
  int action_;
  std::string table_;
  std::string column_;
};

class InstructionTest : public ::testing::Test {
 public:
  static constexpr const char* kDay = "2005/03/01";

  void SetUp() override {
    ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb")));
    DataDbPath = dir.File("Nippou.accdb");
    MasterDbPath = dir.File("Master.accdb");
    ASSERT_TRUE(AppSql::OpenDB());
    ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [工事名称]='本町ビル新築工事'"));
  }
  void TearDown() override {
    screen.reset();
    if (C010_作業指示書* open = C010_作業指示書::Current()) delete open;
    if (A010_初期メニュー* menu = A010_初期メニュー::Current()) delete menu;
    DataDb.Close();
    MasterDb.Close();
    LastRecordDay.clear();
    NippouEntered = false;
  }

  using Entry = LogEntry;
  // A log row of building 0 on the day.
  static void Put(int kou, int syoku, const std::string& gyousya, std::vector<Entry> entries,
                  const std::string& day = kDay, int tou = 0) {
    ASSERT_TRUE(AppSql::InsNisshi(LogRowOf(tou, day, kou, syoku, gyousya, entries)));
  }
  static void Gyousya(const std::string& name, const std::string& p1, const std::string& p2 = "",
                      const std::string& p3 = "", const std::string& p4 = "") {
    ASSERT_TRUE(AppSql::InsGyousya(name, p1, p2, p3, p4));
  }
  // The stored persons of the newest contractor of that name.
  static std::vector<std::string> Persons(const std::string& name) {
    engine::Recordset rs;
    EXPECT_TRUE(MasterDb.OpenRecordset(
        rs, "SELECT * FROM [業者] WHERE [業者名]=? ORDER BY [ID] DESC", {name}));
    std::vector<std::string> persons;
    for (int n = 1; n <= 4 && !rs.Eof(); ++n)
      persons.push_back(rs.Text("担当者" + std::to_string(n)));
    return persons;
  }
  static engine::Value Value(engine::Database& db, const std::string& sql,
                             const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v, sql, params)) << sql;
    return v;
  }
  static long Count(engine::Database& db, const std::string& table) {
    return static_cast<long>(Value(db, "SELECT COUNT(*) FROM [" + table + "]").AsLong());
  }
  // A column of the building-0 sheet row of the trade.
  static engine::Value Siji(int syoku, const std::string& column, int tou = 0) {
    return Value(DataDb,
                 "SELECT [" + column + "] FROM [作業指示書] WHERE [棟区分]=? AND [職種CD]=?",
                 {tou, syoku});
  }
  static engine::Value Nisshi(int syoku, const std::string& column) {
    return Value(DataDb, "SELECT [" + column + "] FROM [作業日誌] WHERE [日付]=? AND [職種CD]=?",
                 {engine::Value::DateText(kDay), syoku});
  }

  // Builds and opens the sheet of building 0 on `day` (the last recorded day).
  C010_作業指示書& Open(const std::string& day = kDay) {
    EXPECT_TRUE(AppSql::UpdKanriLastDate(day));
    std::string sheetDay;
    int count = 0;
    EXPECT_TRUE(C010_作業指示書::BuildSheet(Tou{}, sheetDay, count));
    screen = std::make_unique<C010_作業指示書>();
    screen->resize(1280, 900);
    screen->show();
    screen->Load(Tou{}, "本町ビル新築工事", sheetDay, count);
    return *screen;
  }

  Grid& Sp() { return *screen->SpWork(); }
  QString Cell(int col, int row) { return Sp().GetText(col, row); }

  // Opens the editor of a cell and gives back its text box.
  QLineEdit* Edit(int col, int row) {
    RunEvents();
    Sp().SetActiveCell(col, row);
    Sp().SetEditMode(true);
    for (QLineEdit* e : Sp().findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    ADD_FAILURE() << "no editor on " << col << "," << row;
    return nullptr;
  }
  // Types a text into a cell and ends the edit with Enter.
  void Type(int col, int row, const QString& text) {
    QLineEdit* e = Edit(col, row);
    if (e == nullptr) return;
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
    RunEvents();
  }
  // Picks item `item` of a drop-down cell; with `then` the picked text is
  // typed over before the edit ends.
  void Pick(int col, int row, int item, const QString* then = nullptr) {
    QLineEdit* e = Edit(col, row);
    if (e == nullptr) return;
    auto* combo = qobject_cast<QComboBox*>(e->parentWidget());
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    if (then != nullptr) combo->setEditText(*then);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    RunEvents();
  }
  QStringList List(int col, int row) {
    Sp().SetCol(col);
    Sp().SetRow(row);
    Sp().SetBlockMode(false);
    const QString joined = Sp().ComboList();
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('\t'));
  }

  TempDir dir;
  ScriptedServices svc;
  std::unique_ptr<C010_作業指示書> screen;
};

}  // namespace korva::test
