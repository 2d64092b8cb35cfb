// Shared pieces of the benchmarks: demo sites made once per run and a
// reporter that keeps each benchmark's time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/services.h"

namespace korva::bench {

// Makes (once per run) a demo product folder with a site of `months` months
// ending on a fixed day, and returns the site's data and master paths.
struct SitePaths {
  std::string data;
  std::string master;
};
SitePaths DemoSite(int months);

// Opens the site as the process-wide databases.
void OpenSite(const SitePaths& site);

// A private copy of the `months` demo site in a folder of its own under
// <temp>/<folder>, so the shared one stays as the other benchmarks expect it.
SitePaths CopySite(int months, const std::string& folder);

// A private copy of the 5-year demo site under <temp>/<folder> whose trades
// are assigned to the items of the attendance workbook in `templateDir`, so
// the period reports fill every item. Exits the benchmark when the copy
// cannot be made.
SitePaths ReportSiteCopy(const std::string& folder, const std::string& templateDir);

// The three period reports of building 1 for one period (the monthly
// attendance sheet, the attendance report, the day-labour report) with the
// templates of `templateDir`, their workbooks written into `outDir`. False
// when one of them failed.
[[nodiscard]] bool PeriodReports(const std::string& from, const std::string& to,
                                 const std::string& templateDir, const std::string& outDir);

// Answers every question Yes (the day-labour report asks before it replaces
// the workbooks of the run before), prints any message and opens nothing.
class YesServices final : public Services {
 public:
  MsgAnswer MsgBox(const std::string& text, MsgIcon, MsgButtons buttons, MsgAnswer,
                   const std::string&) override;
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
  bool ShellOpen(const std::string&) override { return true; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetClipboardImage(const std::vector<uint8_t>&) override {}
  std::vector<uint8_t> ClipboardImage() override { return {}; }
  void SetBusy(bool) override {}
};

// Gives `day` of building 1 of the open site log rows of `trades` trades
// with man-days; trades the master lacks are added to it. False when a
// read or write failed.
[[nodiscard]] bool FillDay(const std::string& day, int trades);

class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  double Micros(const std::string& name) const;

 private:
  std::map<std::string, double> micros_;
};

// The reads of the work log's day switch: the day's rows and the cumulative
// man-days of every trade up to the day from the cumulative index.
void WorklogDayReads(benchmark::State& state);

// The data reads of showing one day of the work log on the open site, once
// per iteration: the last recorded day's rows and the cumulative man-days of
// each of the 66 format trades.
void ShowDayReads(benchmark::State& state);

// Runs the registered benchmarks, prints each and the ratio line
// "ratio: R" of `slow` over `fast` (microseconds per iteration).
int RunWithRatio(int argc, char** argv, const std::string& slow, const std::string& fast);

}  // namespace korva::bench
