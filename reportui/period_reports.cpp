/*
 * Each opener asks D010_期間指定 for a period in its own Mode and passes from, to and tou to its
 * report; cancelling the dialog ends the opener without a message. Register binds each opener to
 * its ScreenId and calls it with a null parent.
 */
#include "reportui/period_reports.h"

#include "common/screen_router.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/start_up.h"
#include "reports/attendance_report.h"
#include "reports/attendance_summary_report.h"
#include "reports/completion_report.h"
#include "reports/construction_report.h"
#include "reports/day_labour_report.h"
#include "reports/free_form_report.h"
#include "reports/report_ready.h"
#include "reportui/d010_period.h"
#include "reportui/d020_day_labour_list.h"

namespace korva::period_reports {

using reports::CheckReady;

void 作業集計表(QWidget* parent) {
  Period p;
  if (!D010_期間指定::Ask(parent, D010_期間指定::期間集計, &p)) return;
  reports::ReportOptions options;
  // AskPdf runs after the period dialog, so cancelling it still leaves the period that Confirm
  // stored in 管理情報.
  if (!reports::AskPdf(options)) return;
  (void)帳票_出面月報::OutputReport(p.from, p.to, p.tou, options);
}

void 出面報告書(QWidget* parent) {
  // CheckReady runs before the dialog, so an entry that is not ready never shows it; 作業集計表, 常傭月報
  // and 任意帳票 skip this check.
  if (!CheckReady(ScreenId::出面報告書)) return;
  Period p;
  if (!D010_期間指定::Ask(parent, D010_期間指定::出面報告書, &p)) return;
  reports::ReportOptions options;
  if (!reports::AskPdf(options)) return;
  (void)帳票_出面報告書::OutputReport(p.from, p.to, p.tou, options);
}

void 常傭月報(QWidget* parent) {
  Period p;
  if (!D010_期間指定::Ask(parent, D010_期間指定::常傭月報, &p)) return;
  // Default options with no PDF question; the same options also choose the folder that D020_常傭月報
  // opens from.
  const reports::ReportOptions options;
  std::vector<std::string> created;
  // The list appears only when the run reports Done and has made at least one workbook.
  if (帳票_常傭月報::OutputReport(p.from, p.to, p.tou, options, created) !=
          reports::RunResult::Done ||
      created.empty())
    return;
  D020_常傭月報::Display(帳票_常傭月報::OutputFolder(options), created, parent);
}

void 工事報告書(QWidget* parent) {
  if (!CheckReady(ScreenId::工事報告書)) return;
  Period p;
  if (!D010_期間指定::Ask(parent, D010_期間指定::工事報告書, &p)) return;
  (void)帳票_工事報告書::OutputReport(p.from, p.to, p.tou);
}

void 任意帳票(QWidget* parent) {
  Period p;
  if (!D010_期間指定::Ask(parent, D010_期間指定::任意帳票, &p)) return;
  (void)帳票_任意帳票::OutputReport(p.from, p.to, p.tou);
}

void 完了報告書() {
  if (!CheckReady(ScreenId::完了報告書)) return;
  // path is passed empty, and its value is not read afterwards.
  std::string path;
  (void)帳票_完了報告書::OutputReport(path);
}

void Register() {
  RegisterScreen(ScreenId::作業集計表, [] { 作業集計表(); });
  RegisterScreen(ScreenId::出面報告書, [] { 出面報告書(); });
  RegisterScreen(ScreenId::常傭月報, [] { 常傭月報(); });
  RegisterScreen(ScreenId::工事報告書, [] { 工事報告書(); });
  RegisterScreen(ScreenId::任意帳票, [] { 任意帳票(); });
  RegisterScreen(ScreenId::完了報告書, [] { 完了報告書(); });
}

}  // namespace korva::period_reports
