/*
 * Forwards each work log request to the matching dialog's static Display, and sends the chart, the
 * report and the instruction screen through the router's links or the report module.
 */
#include "worklog/worklog_links.h"

#include "common/screen_router.h"
#include "reports/worklog_report.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b070_productivity.h"
#include "worklog/b080_main_works.h"
#include "worklog/b090_cumulative_deliveries.h"
#include "worklog/b100_history.h"

namespace korva::worklog {

int ShowDailyInput(QWidget* parent, int mode, int 棟区分, const std::string& day, int 工種CD,
                   int 職種CD, const std::string& 職種名, const std::string& person,
                   bool& changed) {
  return B050_日報入力::Display(parent, mode, 棟区分, day, 工種CD, 職種CD, 職種名, person, changed);
}

int ShowMainWorks(QWidget* parent, int 棟区分, const std::string& day) {
  return B080_主な作業::Display(parent, 棟区分, day);
}

int ShowBreakdown(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名, int row,
                  const std::vector<std::pair<int, int>>& joken) {
  return B060_人工内訳::Display(parent, 棟区分, 職種CD, 職種名, row, joken);
}

int ShowHistory(QWidget* parent, int 棟区分, const std::string& day, int 工種CD, int 職種CD,
                const std::string& 職種名) {
  return B100_変更履歴::Display(parent, 棟区分, day, 工種CD, 職種CD, 職種名);
}

int ShowProductivity(QWidget* parent, int 棟区分, int 工種CD, int 職種CD,
                     const std::string& 職種名) {
  return B070_職種歩掛::Display(parent, 棟区分, 工種CD, 職種CD, 職種名);
}

int ShowCumulativeDeliveries(QWidget* parent, int 棟区分, int 職種CD, const std::string& 職種名,
                             const std::string& day) {
  return B090_搬出入累計::Display(parent, 棟区分, 職種CD, 職種名, day);
}

int ShowChart(QWidget* parent, int 棟区分, const std::string& day) {
  // The chart has no dialog of its own here and is reached only through the manDayChart link.
  return FollowLink(Links().manDayChart, 0, parent, 棟区分, day);
}

// The report opens the finished workbook (or its PDF) through the service
// interface; -1 when it did.
int PrintWorkLog(QWidget*, int 棟区分, const std::string& 棟名) {
  reports::ReportOptions options;
  // When AskPdf gives false, no report is produced and 0 is returned.
  if (!reports::AskPdf(options)) return 0;
  const auto result = 帳票_作業日誌::OutputReport(Tou{棟区分, 棟名}, options);
  // Only a finished run counts as confirmed; any other result gives 0.
  return result == reports::RunResult::Done ? -1 : 0;
}

bool OpenInstructionScreen(int mode, int 棟区分, const std::string& 棟名) {
  const auto& open = Links().instructionSheet;
  // The link is tested for being set before it is called, so an absent instruction screen yields
  // false instead of a call.
  return open && open(mode, 棟区分, 棟名);
}

}  // namespace korva::worklog
