// The spreadsheet application of one report run: the workbooks it has open,
// its alert switch and the rows copied for pasting. Nothing leaves the layer
// as an exception: failures return false or nullptr and are recorded with
// korva::SetErr (1004 for workbook files).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "reports/xlsx/range.h"
#include "reports/xlsx/workbook.h"

namespace korva::xlsx {

class Application;

class Workbooks {
 public:
  explicit Workbooks(Application* app) : app_(app) {}
  // Opens an .xlsx workbook. Fails (1004) for a missing, unreadable or
  // corrupt file, a legacy .xls workbook, and, unless readOnly, a file that
  // another program has open.
  [[nodiscard]] Workbook* Open(const std::string& fileName, bool readOnly = false);
  int Count() const;
  // True when a workbook other than `except` is open under `path`.
  bool IsOpenElsewhere(const std::string& path, const Workbook* except) const;
  void CloseAll();

 private:
  Application* app_;
  std::vector<std::unique_ptr<Workbook>> books_;
};

// Rows held by Range::Copy until they are inserted elsewhere.
struct CopiedRows {
  Workbook* source = nullptr;
  int first = 0;
  int last = 0;
  std::shared_ptr<pugi::xml_document> rows;
  std::vector<Rect> merges;
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  std::string Version() const { return "16.0"; }
  bool DisplayAlerts() const { return displayAlerts_; }
  void SetDisplayAlerts(bool on) { displayAlerts_ = on; }
  xlsx::Workbooks& Workbooks() { return workbooks_; }
  // The block between two cells of one sheet; invalid when they are not.
  xlsx::Range Range(const xlsx::Range& from, const xlsx::Range& to) const;
  bool CutCopyMode() const { return copied_.has_value(); }
  void SetCutCopyMode(bool on);
  // Closes every workbook without saving; later opens fail.
  void Quit();
  bool Running() const { return running_; }

  std::optional<CopiedRows>& Copied() { return copied_; }

 private:
  bool displayAlerts_ = true;
  bool running_ = true;
  xlsx::Workbooks workbooks_;
  std::optional<CopiedRows> copied_;
};

}  // namespace korva::xlsx
