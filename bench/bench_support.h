// Shared pieces of the benchmarks: demo sites made once per run and a
// reporter that keeps each benchmark's time per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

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
