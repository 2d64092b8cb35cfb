// The spreadsheet-automation side of bench_workbook: one python3-uno process
// (bench/uno/fill_workbook.py) that starts a headless LibreOffice once and
// fills the templates on command, timing each fill and save itself.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace korva::bench {

class OfficeAutomation {
 public:
  OfficeAutomation() = default;
  ~OfficeAutomation();
  OfficeAutomation(const OfficeAutomation&) = delete;
  OfficeAutomation& operator=(const OfficeAutomation&) = delete;

  // Starts the script; false with Why() set when python3, uno or
  // LibreOffice is missing or the office does not come up.
  bool Start(const std::string& templates, const std::string& out);
  // Runs one command ("worklog", "instruction"); the seconds the fill and
  // save took, or a negative number on failure (Why() says why).
  double Run(const std::string& command);
  const std::string& Why() const { return why_; }

 private:
  std::string ReadLine();
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  std::string why_;
};

}  // namespace korva::bench
