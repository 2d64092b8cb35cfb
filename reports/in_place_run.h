// The run of the reports that fill a workbook the site keeps (the
// construction report, the free-form report, the completion report): the
// site's own file is opened, filled and saved where it lies, with no working
// copy. The user's workbook is replaced only as a whole: the filled workbook
// is written to a temporary file beside it, synced and renamed over it, so a
// failed or interrupted run leaves the old file as it was.
#pragma once

#include <functional>
#include <string>

#include "reports/report_run.h"
#include "reports/xlsx/xlsx.h"

namespace korva::reports {

// Fills the open workbook; false after it has shown its message.
using InPlaceFill = std::function<bool(xlsx::Workbook&)>;

// Opens the workbook at `path` (not read-only), fills it and saves it in
// place. Refused with "EXCELリンクに失敗しました." (the detail says why)
// before anything is read: no path, a missing file, a read-only file or
// folder, a file that another program holds open, a legacy .xls workbook,
// a file that is not a workbook. A failed fill closes the workbook unsaved.
// The caller shows the end message.
RunResult RunInPlace(const std::string& path, const InPlaceFill& fill);

// A failure of the run itself through the common error box:
// "EXCELリンクに失敗しました." with `detail` as its description.
void LinkFailed(const std::string& detail);

}  // namespace korva::reports
