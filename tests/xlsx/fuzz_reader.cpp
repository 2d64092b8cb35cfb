// Fuzz entry for the workbook reader. The input is the bytes of a workbook
// file: it is opened as a report run opens its working file, every sheet is
// read and written back as a block, rows are copied and inserted with a page
// break, a sheet is copied, and the result is saved under another name.
// Anything the layer refuses must fail cleanly; nothing may crash, hang or
// grow without bound. Built into test_xlsx_fuzz (GCC, seed corpus driver) and,
// with KORVA_LIBFUZZER under clang, into the libFuzzer binary fuzz_xlsx_reader.
// Its seeds: the templates and the workbooks of tests/xlsx/corpus/parts,
// zipped.
#include <fstream>
#include <string>

#include "fuzz_entries.h"
#include "reports/xlsx/xlsx.h"

namespace {

using namespace korva::xlsx;

void ExerciseSheet(Application& app, Worksheet* ws) {
  (void)ws->Name();
  (void)ws->Visible();
  Array block = ws->Range("A1", "J80").Value();
  block(1, 1) = "=SUM(R[1]C:R[3]C)";
  block(2, 2) = "'0123";
  block(3, 3) = 1.5;
  block(4, 4) = "現場";
  (void)ws->Range("A1", "J80").SetValue(block);
  if (ws->Rows(1, 3).Copy()) (void)ws->Rows(5).Insert(xlShiftDown);
  app.SetCutCopyMode(false);
  (void)ws->HPageBreaks().Add(ws->Rows(10));
}

void Exercise(Application& app, Workbook* wb, const std::string& out) {
  for (int i = 1; i <= wb->WorksheetCount(); ++i)
    if (Worksheet* ws = wb->Worksheets(i)) ExerciseSheet(app, ws);
  if (Worksheet* first = wb->Worksheets(1)) {
    if (Worksheet* copy = first->Copy(first)) (void)copy->SetName("写し");
  }
  wb->SetSaved(false);
  if (!wb->Close(true, out)) (void)wb->Close(false);
}

}  // namespace

int korva::fuzz::WorkbookFile(const uint8_t* data, size_t size) {
  const std::string in = (WorkFolder() / "in.xlsx").string();
  const std::string out = (WorkFolder() / "out.xlsx").string();
  {
    std::ofstream file(in, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Application app;
  app.SetDisplayAlerts(false);
  if (Workbook* wb = app.Workbooks().Open(in, false)) Exercise(app, wb, out);
  app.Quit();
  return 0;
}

KORVA_FUZZ_ENTRY(korva::fuzz::WorkbookFile)
