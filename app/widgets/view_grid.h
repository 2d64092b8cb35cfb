// The locked read-only grids of the side views and the search, and their
// copy popup.
#pragma once

#include <vector>

#include "app/grid/grid_cell.h"

class QMenu;

namespace korva {
class Grid;
}

namespace korva::widgets {

// One column of a view's grid.
struct ViewColumn {
  const char* header;
  double width;  // characters; 0 keeps the grid's default
  grid::CellType type;
};

// Sets up a view's grid: the columns, every cell locked, no row headers.
void SetupViewGrid(Grid& sp, const std::vector<ViewColumn>& columns, int rows);

// The popup "編集(&E)" with "ｺﾋﾟｰ(&C)" that copies the selected cells; opened
// by a right-click on the grid. Returned so that tests can trigger its item.
QMenu* AttachCopyMenu(Grid& sp);

}  // namespace korva::widgets
