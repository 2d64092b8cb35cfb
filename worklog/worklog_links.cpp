#include "worklog/worklog_links.h"

namespace korva::worklog {

// Screens that have not landed yet answer "not confirmed".

int ShowDailyInput(QWidget*, int, int, const std::string&, int, int, const std::string&,
                   const std::string&, bool& changed) {
  changed = false;
  return 0;
}

int ShowMainWorks(QWidget*, int, const std::string&) {
  return 0;
}

int ShowBreakdown(QWidget*, int, int, const std::string&, int) {
  return 0;
}

int ShowProductivity(QWidget*, int, int, int, const std::string&) {
  return 0;
}

int ShowCumulativeDeliveries(QWidget*, int, int, const std::string&, const std::string&) {
  return 0;
}

int PrintWorkLog(QWidget*, int, const std::string&) {
  return 0;
}

bool OpenInstructionScreen(int, int, const std::string&) {
  return false;
}

}  // namespace korva::worklog
