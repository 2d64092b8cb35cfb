// Fuzz entry for what the parts of a workbook say. The input is the parts as
// text (parts_text.h), zipped here, so that a mutation reaches the XML,
// the relationships and the content types instead of failing the zip's
// checksum. The workbook is opened as a report run opens the site's own
// workbook; every sheet is read, written and given copied rows, the first
// sheet is copied and the copy renamed, another sheet renamed, and the
// result saved and read back. A save that succeeded must give a workbook
// that opens again with what was written; anything refused must fail
// cleanly, nothing may crash. Built into test_xlsx_fuzz and, with
// KORVA_LIBFUZZER under clang, into fuzz_xlsx_parts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/engine/errinfo.h"
#include "fuzz_entries.h"
#include "parts_text.h"
#include "reports/xlsx/xlsx.h"

namespace {

using namespace korva::xlsx;

constexpr size_t kMaxParts = 64;
constexpr const char* kMark = "印";

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz_xlsx_parts: %s (%s)\n", what, korva::Err().description.c_str());
  std::abort();
}

void ExerciseSheet(Application& app, Worksheet* ws) {
  Array block = ws->Range("A1", "H30").Value();
  block(1, 2) = "=R[1]C+SUM(R[2]C:R[4]C)";
  block(2, 3) = "作業所";
  block(3, 3) = 2.5;
  block(4, 1) = "'=文字";
  (void)ws->Range("A1", "H30").SetValue(block);
  if (ws->Rows(2, 3).Copy()) (void)ws->Rows(6).Insert(xlShiftDown);
  app.SetCutCopyMode(false);
  (void)ws->Rows(1).Insert(xlShiftDown);
  (void)ws->HPageBreaks().Add(ws->Rows(4));
}

// Opens, changes and saves the workbook at `in` under `out`; true when it
// was saved with the mark written into the copied sheet.
bool Change(const std::string& in, const std::string& out, bool& saved) {
  Application app;
  app.SetDisplayAlerts(false);
  Workbook* wb = app.Workbooks().Open(in, false);
  if (!wb) return false;
  for (int i = 1; i <= wb->WorksheetCount(); ++i)
    if (Worksheet* ws = wb->Worksheets(i)) ExerciseSheet(app, ws);
  bool marked = false;
  if (Worksheet* first = wb->Worksheets(1)) {
    Worksheet* last = wb->Worksheets(wb->WorksheetCount());
    if (Worksheet* copy = first->Copy(last)) {
      marked = copy->SetName("写し") && copy->Cells(2, 2).SetValue(kMark);
    }
    (void)first->SetName("改名 'A'");
  }
  wb->SetSaved(false);
  saved = wb->Close(true, out);
  if (!saved) (void)wb->Close(false);
  return marked;
}

}  // namespace

int korva::fuzz::WorkbookParts(const uint8_t* data, size_t size) {
  auto parts = test::ParseParts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parts.size() > kMaxParts) parts.resize(kMaxParts);
  const std::string in = (WorkFolder() / "parts.xlsx").string();
  const std::string out = (WorkFolder() / "parts-out.xlsx").string();
  std::error_code ec;
  std::filesystem::remove(out, ec);
  if (!test::ZipParts(in, parts)) return 0;
  bool saved = false;
  const bool marked = Change(in, out, saved);
  if (!saved) return 0;
  // What was saved opens again and holds what was written.
  Application app;
  Workbook* wb = app.Workbooks().Open(out, true);
  if (!wb) Broken("a saved workbook does not open again");
  Worksheet* copy = wb->Worksheets("写し");
  if (marked && !copy) Broken("the copied sheet is missing");
  if (marked) {
    const Array mark = copy->Range("B2").Value();
    if (mark.Rows() != 1 || !(mark(1, 1) == engine::Value(kMark)))
      Broken("the copied sheet lost the value written into it");
  }
  for (int i = 1; i <= wb->WorksheetCount(); ++i)
    if (Worksheet* ws = wb->Worksheets(i)) (void)ws->Range("A1", "H30").Value();
  app.Quit();
  return 0;
}

KORVA_FUZZ_ENTRY(korva::fuzz::WorkbookParts)
