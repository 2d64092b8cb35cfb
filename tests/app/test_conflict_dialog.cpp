// The dialog of a save that met another PC's change: it shows both values per
// field, Enter and Escape keep the stored values, and only its own button
// keeps the typed ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/conflict_dialog.h"
#include "app/qt_services.h"
#include "support/shots.h"

namespace korva::test {
namespace {

ConflictRequest Request() {
  return {
      "1棟 2026/11/12 型枠大工", "事務所2", {{"人工1", "12.0", "10.0"}, {"天候", "晴れ", "曇り"}}};
}

TEST(ConflictDialog, ShowsStoredAndTypedValuesPerField) {
  ConflictDialog box(Request());
  auto* grid = box.findChild<QTableWidget*>("grdConflict");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(0, 0)->text(), "人工1");
  EXPECT_EQ(grid->item(0, 1)->text(), "12.0");
  EXPECT_EQ(grid->item(0, 2)->text(), "10.0");
  EXPECT_EQ(grid->item(1, 1)->text(), "晴れ");
  EXPECT_TRUE(box.findChild<QLabel*>("lblConflict")->text().contains("他のPC（事務所2）"));
  box.resize(560, box.sizeHint().height());
  box.show();
  KeepShot(box, "conflict-dialog.png");
}

TEST(ConflictDialog, EnterAndEscapeTakeTheStoredValues) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    ConflictDialog box(Request());
    QTimer::singleShot(0, &box, [&box, key] { QTest::keyClick(&box, Qt::Key(key)); });
    box.exec();
    EXPECT_EQ(box.Choice(), ConflictChoice::TakeTheirs) << key;
  }
}

TEST(ConflictDialog, OnlyItsButtonKeepsTheTypedValues) {
  ConflictDialog box(Request());
  QTimer::singleShot(0, &box, [&box] { box.findChild<QPushButton*>("cmdMine")->click(); });
  box.exec();
  EXPECT_EQ(box.Choice(), ConflictChoice::KeepMine);
  EXPECT_EQ(ConflictHeading({"", "", {}}),
            "この行は他のPCで変更されています.\n保存する値を選んでください.");
}

}  // namespace
}  // namespace korva::test
