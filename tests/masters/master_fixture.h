// A blank site for the master screens, with helpers that drive a grid the
// way a clerk does and read the master file from a second connection, which
// sees only what was committed.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/grid/grid.h"
#include "data/app_sql.h"
#include "data/fixture.h"
#include "masters/master_screen.h"

namespace korva::test {

class MasterTest : public SiteTest {
 protected:
  void TearDown() override {
    if (MasterDb.InTransaction()) (void)MasterDb.Rollback();
    SiteTest::TearDown();
  }

  static void RunEvents() {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }

  static QLineEdit* Editor(Grid& sp) {
    for (QLineEdit* e : sp.focusProxy()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }

  // Opens the cell's editor and types `text` over what it holds; with `end`
  // Enter ends the edit and the change is delivered.
  static void Type(Grid& sp, int col, int row, const QString& text, bool end = true) {
    sp.SetActiveCell(col, row);
    sp.SetEditMode(true);
    QLineEdit* editor = Editor(sp);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(text);
    if (!end) return;
    QTest::keyClick(editor, Qt::Key_Return);
    RunEvents();
  }
  static void Type(Grid& sp, int col, int row, const char* utf8, bool end = true) {
    Type(sp, col, row, QString::fromUtf8(utf8), end);
  }

  // Shows the screen as Display does, without its modal loop.
  template <typename Screen>
  static void Show(Screen& screen) {
    ASSERT_TRUE(screen.Load());
    screen.show();
    QApplication::setActiveWindow(&screen);
    RunEvents();
  }

  static std::vector<std::string> Column(Grid& sp, int col) {
    std::vector<std::string> texts;
    for (int r = 1; r <= sp.MaxRows(); ++r)
      texts.push_back(sp.GetText(col, r).toStdString());
    return texts;
  }

  // A second connection on the master file.
  engine::Database& Other() {
    if (!other_.IsOpen()) {
#ifdef KORVA_SITE_ON_SERVER
      EXPECT_TRUE(OpenOther(other_));
#else
      EXPECT_TRUE(other_.Open(MasterDbPath));
#endif
    }
    return other_;
  }
  int64_t CountOther(const std::string& sql, const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(Other().QueryValue(v, sql, params));
    return v.AsLong();
  }
  std::string TextOther(const std::string& sql, const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(Other().QueryValue(v, sql, params));
    return v.AsText();
  }
  static int64_t Count(engine::Database& db, const std::string& sql,
                       const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v, sql, params));
    return v.AsLong();
  }

  engine::Database other_;
};

}  // namespace korva::test
