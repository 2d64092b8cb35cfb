/*
 * Sets up locked view grids and their copy popup. SetupViewGrid turns redraw off, writes header
 * texts in row 0 and widths, then selects each column with row -1 to give it its cell type. It
 * then selects -1, -1 to lock every cell before redrawing once.
 */
#include "app/widgets/view_grid.h"

#include <QCursor>
#include <QMenu>

#include "app/grid/grid.h"

namespace korva::widgets {

void SetupViewGrid(Grid& sp, const std::vector<ViewColumn>& columns, int rows) {
  // Redraw stays off until the end so the grid repaints once, not after every setting.
  sp.SetReDraw(false);
  sp.SetMaxCols(static_cast<int>(columns.size()));
  sp.SetMaxRows(rows);
  sp.SetRowHeadersShow(false);
  for (int c = 1; c <= static_cast<int>(columns.size()); ++c) {
    const ViewColumn& col = columns[c - 1];
    sp.SetText(c, 0, col.header);
    if (col.width > 0) sp.SetColWidth(c, col.width);
    sp.SetCol(c);
    sp.SetRow(-1);
    sp.SetCellType(col.type);
  }
  sp.SetCol(-1);
  sp.SetRow(-1);
  sp.SetLock(true);
  sp.SetReDraw(true);
}

QMenu* AttachCopyMenu(Grid& sp) {
  // Parented to the grid, the menu dies with it, so the by-reference capture of sp cannot outlive
  // the grid.
  auto* menu = new QMenu(QStringLiteral("編集(&E)"), &sp);
  menu->addAction(QStringLiteral("ｺﾋﾟｰ(&C)"), &sp, [&sp] { sp.ClipboardCopy(); });
  // The menu is the connection's context, so the connection ends with the menu.
  QObject::connect(&sp, &Grid::RightClick, menu, [menu] { menu->popup(QCursor::pos()); });
  return menu;
}

}  // namespace korva::widgets
