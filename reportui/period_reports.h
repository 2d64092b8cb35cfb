// The report sub-menu's reports: the period dialog, then the report; the
// day-labour report lists what it made. The completion report needs no period.
#pragma once

#include <string>
#include <vector>

#include "common/screen_router.h"
#include "common/tou.h"

class QWidget;

namespace korva::period_reports {

// Registers the openers of 作業集計表, 出面報告書, 常傭月報, 工事報告書,
// 任意帳票 and 完了報告書.
void Register();

// Each checks the entry (reports::CheckReady), asks for the period (D010_期間指定) and runs its
// report.
void 作業集計表(QWidget* parent = nullptr);
void 出面報告書(QWidget* parent = nullptr);
void 常傭月報(QWidget* parent = nullptr);
// These fill the site's own workbooks in place.
void 工事報告書(QWidget* parent = nullptr);
void 任意帳票(QWidget* parent = nullptr);
void 完了報告書();

}  // namespace korva::period_reports
