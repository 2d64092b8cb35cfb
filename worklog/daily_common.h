// The daily report input and the side views of the log use the texts and
// view grids that every screen shares (app/screen_texts.h,
// app/widgets/view_grid.h) under the work log's names.
#pragma once

#include "app/screen_texts.h"
#include "app/widgets/view_grid.h"

namespace korva::worklog {

using screen::ShowError;
using widgets::AttachCopyMenu;
using widgets::SetupViewGrid;
using widgets::ViewColumn;

}  // namespace korva::worklog
