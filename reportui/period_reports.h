// The report sub-menu's period reports: the period dialog, then the report;
// the day-labour report lists what it made.
#pragma once

#include <string>
#include <vector>

#include "common/tou.h"

class QWidget;

namespace korva::period_reports {

// Registers the openers of 作業集計表, 出面報告書 and 常傭月報.
void Register();

// Each asks for the period (D010_期間指定) and runs its report.
void 作業集計表(QWidget* parent = nullptr);
void 出面報告書(QWidget* parent = nullptr);
void 常傭月報(QWidget* parent = nullptr);

}  // namespace korva::period_reports
