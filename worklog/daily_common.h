// Helpers shared by the daily report input and the side views of the log:
// the error box, the locked read-only grids and their copy popup.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "app/grid/grid_cell.h"

class QMenu;

namespace korva {
class Grid;
}

namespace korva::worklog {

// The error box of the dialogs: error icon, application title.
void ShowError(const std::string& text);

// One column of a side view's grid.
struct ViewColumn {
  const char* header;
  double width;  // characters; 0 keeps the grid's default
  grid::CellType type;
};

// Sets up a side view's grid: the columns, every cell locked, no row headers.
void SetupViewGrid(Grid& sp, const std::vector<ViewColumn>& columns, int rows);

// The popup "編集(&E)" with "ｺﾋﾟｰ(&C)" that copies the selected cells; opened
// by a right-click on the grid. Returned so that tests can trigger its item.
QMenu* AttachCopyMenu(Grid& sp);

}  // namespace korva::worklog
