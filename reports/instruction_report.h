// 帳票_作業指示書: the work instruction sheet of a building into a working
// copy of "Bfrm": the cover 作業指示書表紙 and one page of 作業指示書2 per ten
// instruction rows, each page below a manual page break.
#pragma once

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva {

// True while an instruction-sheet print started from the cover page runs:
// the finished workbook then opens on the cover.
extern bool flg_Hyoushi;

}  // namespace korva

namespace korva::帳票_作業指示書 {

// The whole run; every outcome is shown to the user.
reports::RunResult OutputReport(const Tou& tou, const reports::ReportOptions& options = {});
// Fills the open working workbook; false after its message was shown.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, xlsx::Application& app, const Tou& tou);

// The one call of the instruction screen (fromCover false) and the cover
// page (true): sets flg_Hyoushi and prints.
reports::RunResult PrintSijisyo(const Tou& tou, bool fromCover,
                                const reports::ReportOptions& options = {});

}  // namespace korva::帳票_作業指示書
