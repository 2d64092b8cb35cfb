// Driving a grid the way a user does: typing into cells, ending edits,
// counting the grid's events.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <utility>
#include <vector>

#include "app/grid/grid.h"

namespace korva::test {

// Records every Change the grid reports, with the active cell seen by the
// handler.
struct ChangeLog {
  explicit ChangeLog(Grid& grid) {
    QObject::connect(&grid, &Grid::Change, [this, &grid](int col, int row) {
      changes.emplace_back(col, row);
      active.emplace_back(grid.ActiveCol(), grid.ActiveRow());
    });
  }
  std::vector<std::pair<int, int>> changes;
  std::vector<std::pair<int, int>> active;
};

inline QWidget* ViewOf(Grid& grid) {
  return grid.focusProxy();
}

// The open editor; a closed one waiting for deletion is not it.
inline QLineEdit* OpenLineEditor(Grid& grid) {
  for (QLineEdit* editor : ViewOf(grid)->findChildren<QLineEdit*>())
    if (editor->isVisible()) return editor;
  return nullptr;
}

// Types ASCII `keys` into the active cell: the first key starts the edit as
// on a real keyboard, the rest goes to the opened editor.
inline void TypeInto(Grid& grid, const char* keys) {
  const QString text = QString::fromLatin1(keys);
  if (text.isEmpty()) return;
  QTest::keyClick(ViewOf(grid), text.at(0).toLatin1());
  if (QLineEdit* editor = OpenLineEditor(grid)) QTest::keyClicks(editor, text.mid(1));
}

inline void PressEnter(Grid& grid) {
  if (QLineEdit* editor = OpenLineEditor(grid)) QTest::keyClick(editor, Qt::Key_Return);
}

// Lets the event loop run until the events an edit posted (its commit, then
// the grid's Change) are delivered.
inline void RunEvents() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

}  // namespace korva::test
