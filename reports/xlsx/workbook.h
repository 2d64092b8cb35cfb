// An open workbook: its package, its sheets and how it is saved.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "reports/xlsx/package.h"
#include "reports/xlsx/worksheet.h"

namespace korva::xlsx {

class Application;

class Workbook {
 public:
  Workbook(Application* app, std::string path, bool readOnly);
  ~Workbook();

  const std::string& FullName() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  bool IsOpen() const { return open_; }
  bool Saved() const { return saved_; }
  void SetSaved(bool saved) { saved_ = saved; }

  // By name (letter case ignored) or by 1-based position; nullptr and
  // error 9 when there is no such sheet.
  [[nodiscard]] Worksheet* Worksheets(const std::string& name);
  [[nodiscard]] Worksheet* Worksheets(int index);
  int WorksheetCount() const { return static_cast<int>(sheets_.size()); }
  Worksheet* ActiveSheet() const { return active_; }

  // Closes the workbook; with saveChanges it is first saved to its own path
  // or, when fileName is given, under that name. A failed save (1004) leaves
  // the workbook open and the files on disk as they were.
  [[nodiscard]] bool Close(bool saveChanges, const std::string& fileName = "");

  // Used by the layer itself.
  [[nodiscard]] bool Load();
  Application& App() const { return *app_; }
  Package& Pkg() { return package_; }
  // The shared string at `index`; empty beyond the table.
  std::string SharedString(size_t index);
  size_t SharedStringCount();
  int IndexOf(const Worksheet* sheet) const;
  const std::vector<std::unique_ptr<Worksheet>>& Sheets() const { return sheets_; }
  int VisibleCount() const;
  void SetActive(Worksheet* sheet) { active_ = sheet; }
  void Changed() { saved_ = false; }
  Worksheet* CopySheet(Worksheet* source, Worksheet* before);
  bool DeleteSheet(Worksheet* sheet);
  bool RenameSheet(Worksheet* sheet, const std::string& name);
  void ShiftReferences(Worksheet* sheet, int at, int count);

 private:
  bool LoadSheets();
  bool CheckTarget(const std::string& target) const;
  [[nodiscard]] bool PrepareForSave();
  std::string NewPartName(const std::string& folder, const std::string& stem,
                          const std::string& ext) const;
  std::string AddRelationship(const std::string& type, const std::string& target);
  void AddOverride(const std::string& part, const std::string& contentType);
  // The part's Override in the content types (empty when it has none).
  std::string ContentTypeOf(const std::string& part);
  // The part's content type, by its Override or by its extension's Default.
  std::string PartContentType(const std::string& part);
  // True for the parts the workbook is made of: the workbook, the content
  // types, the shared strings, a sheet, any relationships part.
  bool IsStructural(const std::string& part) const;
  [[nodiscard]] bool CloneRelatedParts(const std::string& sourcePart, const std::string& copyPart);
  [[nodiscard]] bool DropCalcChain();
  void Release();

  Application* app_;
  std::string path_;
  bool readOnly_;
  bool open_ = false;
  bool saved_ = true;
  Package package_;
  std::string workbookPart_;
  std::string sharedPart_;
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  std::vector<std::unique_ptr<Worksheet>> removed_;
  Worksheet* active_ = nullptr;
  std::vector<std::string> sharedStrings_;
  bool sharedLoaded_ = false;
};

}  // namespace korva::xlsx
