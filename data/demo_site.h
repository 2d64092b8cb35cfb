// A whole product folder with a demo work site: SYSTEM with its Korva.ini,
// MST with the blank files, 作業所/<name>/ with both databases filled with
// months of realistic daily logs, FILE and TEMP.
#pragma once

#include <string>

namespace korva {

struct DemoOptions {
  std::string name = "デモ作業所";
  int months = 3;
  // Last recorded day ("yyyy/mm/dd"); empty means yesterday.
  std::string lastDay;
  // A server site's connection text (postgresql://…?site=NAME): the site is
  // made blank on that server and filled there; the product folder keeps
  // the settings file and the site folder with its workbooks.
  std::string server;
};

// Writes the blank databases into `dir` ("Nippou.accdb", "Master.accdb").
[[nodiscard]] bool MakeBlankDatabases(const std::string& dir);

// Builds the product folder. Leaves the databases open as DataDb/MasterDb.
// The made-up past is not a change: the history starts empty.
[[nodiscard]] bool MakeDemoSite(const std::string& productDir, const DemoOptions& options);

// Types the log of the open site's days from `from` to `to` ("yyyy/mm/dd")
// again as the office does, with the history on: each day's rows are made
// with their contractor, then every other filled field is saved cell by
// cell. The log ends as it was; the history holds the edits.
[[nodiscard]] bool MakeDemoEdits(const std::string& from, const std::string& to);

}  // namespace korva
