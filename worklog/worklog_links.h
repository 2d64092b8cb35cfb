// The one place through which the work log screen opens the dialogs and
// screens it calls: its own dialogs directly, the chart and the instruction
// sheet through the typed links of common/screen_router.h. Each function
// shows its dialog modally (parent: the work log window) and returns what
// the dialog returns: -1 when the user confirmed, 0 otherwise.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace korva::worklog {

// Daily report input of one trade (mode 0 from the work log; mode 1 from the
// instruction screen). `changed` is set when anything but the floors changed.
int ShowDailyInput(QWidget* parent, int mode, int 棟区分, const std::string& day, int 工種CD,
                   int 職種CD, const std::string& 職種名, const std::string& person, bool& changed);
// Main works, weather and temperatures of the day.
int ShowMainWorks(QWidget* parent, int 棟区分, const std::string& day);
// Man-day breakdown of a trade (row 65: the completed works, every trade but
// the listed ones of `joken`).
int ShowBreakdown(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名, int row,
                  const std::vector<std::pair<int, int>>& joken);
// Productivity of a trade.
int ShowProductivity(QWidget* parent, int 棟区分, int 工種CD, int 職種CD,
                     const std::string& 職種名);
// Cumulative deliveries of a trade up to the day.
int ShowCumulativeDeliveries(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                             const std::string& day);
// The changes of the day (a trade code 0: of every trade); -1 when a value
// was written back.
int ShowHistory(QWidget* parent, int 棟区分, const std::string& day, int 工種CD, int 職種CD,
                const std::string& 職種名);
// The man-day chart of the building section up to the day ("準備中" without
// its link).
int ShowChart(QWidget* parent, int 棟区分, const std::string& day);
// The work log report of the building section.
int PrintWorkLog(QWidget* parent, int 棟区分, const std::string& 棟名);
// The work instruction screen (mode 1 from the work log). Returns false when
// that screen is not available, in which case the caller shows the main menu.
bool OpenInstructionScreen(int mode, int 棟区分, const std::string& 棟名);

}  // namespace korva::worklog
