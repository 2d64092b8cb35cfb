// What a workbook's own parts say is checked before the layer follows it:
// relationships, part names, encodings, row numbers and indexes. A workbook
// the layer cannot write faithfully is refused; one it can is written
// without losing a part.
#include <gtest/gtest.h>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

namespace {

using engine::Value;
using test::Entries;
using test::Skeleton;
using test::TempDir;

constexpr const char* kCalcChainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml";

std::string Override(const std::string& part, const std::string& type) {
  return "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
}

Value ReadOne(const std::string& path, const std::string& sheet, const std::string& cell) {
  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  Worksheet* ws = wb ? wb->Worksheets(sheet) : nullptr;
  const Array a = ws ? ws->Range(cell).Value() : Array();
  return a.Rows() == 1 ? a(1, 1) : Value("(unreadable)");
}

// The skeleton with a second sheet "T" in xl/worksheets/sheet2.xml, whose
// text the case gives.
Entries WithSheetT(const std::string& sheetT) {
  Skeleton s;
  s.sheets += "<sheet name=\"T\" sheetId=\"2\" r:id=\"rId3\"/>";
  s.workbookRels = Skeleton::Rel("rId3", "worksheet", "worksheets/sheet2.xml");
  Entries parts = s.Parts();
  parts["xl/worksheets/sheet2.xml"] = sheetT;
  return parts;
}

// The parts zipped as in.xlsx in `dir` and opened for writing.
Workbook* OpenParts(Application& app, const TempDir& dir, const Entries& parts) {
  test::WriteZip(dir.File("in.xlsx"), parts);
  return app.Workbooks().Open(dir.File("in.xlsx"), false);
}

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

}  // namespace

// The calculation chain is dropped when a sheet changes; a relationship of
// that type naming one of the workbook's own parts loses only itself.
TEST(XlsxUntrusted, CalcChainRelationshipRemovesOnlyACalculationChain) {
  struct Case {
    const char* target;  // as written in the workbook's relationships
    const char* part;    // the part it names
    bool isChain;        // declared a calculation chain by the content types
  } cases[] = {
      {"workbook.xml", "xl/workbook.xml", false},
      {"_rels/workbook.xml.rels", "xl/_rels/workbook.xml.rels", false},
      {"worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", false},
      {"/[Content_Types].xml", "[Content_Types].xml", false},
      {"sharedStrings.xml", "xl/sharedStrings.xml", false},
      // Even declared a chain, the workbook's own parts stay.
      {"worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", true},
      {"calcChain.xml", "xl/calcChain.xml", false},  // not declared a chain: kept
      {"calcChain.xml", "xl/calcChain.xml", true},   // the chain itself: dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.isChain ? " (declared a chain)" : ""));
    TempDir dir;
    Skeleton s;
    s.workbookRels = Skeleton::Rel("rId9", "calcChain", c.target);
    if (c.isChain) s.types = Override(c.part, kCalcChainType);
    Entries parts = s.Parts();
    if (std::string(c.part) == "xl/calcChain.xml")
      parts[c.part] = "<calcChain><c r=\"A1\" i=\"1\"/></calcChain>";
    {
      Application app;
      Workbook* wb = OpenParts(app, dir, parts);
      ASSERT_NE(wb, nullptr);
      ASSERT_TRUE(wb->Worksheets(1)->Cells(2, 1).SetValue("変更"));
      ASSERT_TRUE(wb->Close(true, dir.File("out.xlsx"))) << Err().description;
    }
    const Entries saved = test::ZipEntries(dir.File("out.xlsx"));
    for (const auto& [name, bytes] : parts) {
      const bool dropped = c.isChain && name == "xl/calcChain.xml";
      EXPECT_EQ(saved.count(name), dropped ? 0u : 1u) << name;
    }
    EXPECT_FALSE(Contains(saved.at("xl/_rels/workbook.xml.rels"), "calcChain"));
    EXPECT_EQ(Contains(saved.at("[Content_Types].xml"), "calcChain"),
              c.isChain && std::string(c.part) != "xl/calcChain.xml");
    EXPECT_EQ(ReadOne(dir.File("out.xlsx"), "S", "A1"), Value("品名"));
    EXPECT_EQ(ReadOne(dir.File("out.xlsx"), "S", "A2"), Value("変更"));
  }
}

// A copied sheet takes its drawings and other related parts as its own,
// whatever their names; the workbook's own parts are never copied, and
// every target is written as seen from the copy's folder.
TEST(XlsxUntrusted, SheetCopyTakesRelatedPartsOfAnyName) {
  TempDir dir;
  Skeleton s;
  s.sheetTarget = "sheets/deep/s.xml";
  s.types = Override("xl/media/blob", "application/octet-stream") +
            Override("xl/my.folder/item", "application/octet-stream");
  Entries parts = s.Parts();
  parts["xl/sheets/deep/s.xml"] = parts["xl/worksheets/sheet1.xml"];
  parts.erase("xl/worksheets/sheet1.xml");
  const std::string rel = std::string(test::kRelNs) + "/image";
  auto link = [&rel](const char* id, const char* target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + rel + "\" Target=\"" + target +
           "\"/>";
  };
  parts["xl/sheets/deep/_rels/s.xml.rels"] =
      "<Relationships>" + link("rId1", "../../media/blob") + link("rId2", "../../my.folder/item") +
      link("rId3", "s.xml") + link("rId4", "../../workbook.xml") +
      link("rId5", "../../media/blob") + "</Relationships>";
  parts["xl/media/blob"] = "BLOB";
  parts["xl/my.folder/item"] = "ITEM";
  {
    Application app;
    Workbook* wb = OpenParts(app, dir, parts);
    ASSERT_NE(wb, nullptr);
    Worksheet* copy = wb->Worksheets(1)->Copy(wb->Worksheets(1));
    ASSERT_NE(copy, nullptr) << Err().description;
    ASSERT_TRUE(copy->Cells(1, 2).SetValue("写し"));
    ASSERT_TRUE(wb->Close(true, dir.File("out.xlsx"))) << Err().description;
  }
  const Entries saved = test::ZipEntries(dir.File("out.xlsx"));
  EXPECT_EQ(saved.at("xl/media/blob1"), "BLOB");
  EXPECT_EQ(saved.at("xl/my.folder/item1"), "ITEM");
  EXPECT_EQ(saved.count("xl/workbook1.xml") + saved.count("xl/sheets/deep/s1.xml"), 0u);
  EXPECT_TRUE(Contains(saved.at("[Content_Types].xml"), "PartName=\"/xl/media/blob1\""));
  const std::string copyRels = saved.at("xl/worksheets/_rels/sheet1.xml.rels");
  for (const char* target : {"\"../media/blob1\"", "\"../my.folder/item1\"",
                             "\"../sheets/deep/s.xml\"", "\"../workbook.xml\""})
    EXPECT_TRUE(Contains(copyRels, target)) << target << " in " << copyRels;
  EXPECT_FALSE(Contains(copyRels, "blob2"));  // one copy for two links to one part
  EXPECT_EQ(ReadOne(dir.File("out.xlsx"), "S (2)", "B1"), Value("写し"));
}

// Found by the parts fuzz entry: a sheet entry whose id has no relationship
// behind it was handed the next copied sheet's part under that id.
TEST(XlsxUntrusted, SheetCopyNeverTakesAnIdTheWorkbookNames) {
  TempDir dir;
  Skeleton s;
  s.sheets += "<sheet name=\"T\" sheetId=\"2\" r:id=\"rId3\"/>";  // no rId3 relationship
  {
    Application app;
    Workbook* wb = OpenParts(app, dir, s.Parts());
    ASSERT_NE(wb, nullptr);
    ASSERT_NE(wb->Worksheets(1)->Copy(wb->Worksheets(1)), nullptr);
    ASSERT_TRUE(wb->Close(true, dir.File("out.xlsx")));
  }
  EXPECT_FALSE(
      Contains(test::Part(dir.File("out.xlsx"), "xl/_rels/workbook.xml.rels"), "Id=\"rId3\""));
  Application app;
  Workbook* wb = app.Workbooks().Open(dir.File("out.xlsx"), true);
  ASSERT_NE(wb, nullptr) << Err().description;
  EXPECT_EQ(wb->WorksheetCount(), 2);
  EXPECT_EQ(wb->Worksheets("T"), nullptr);
}

// Row numbers of another sheet come from the file: a row insert reaching
// that sheet's shared formulas neither overflows nor writes it half-moved.
TEST(XlsxUntrusted, RowNumbersOfAnotherSheetNeverOverflow) {
  TempDir dir;
  const Entries parts = WithSheetT(
      "<worksheet><sheetData><row r=\"-2000000000\"><c r=\"A1\"><f t=\"shared\" si=\"0\" "
      "ref=\"A1:A2\">S!A5</f></c></row><row r=\"2000000000\"><c r=\"A2\"><f t=\"shared\" "
      "si=\"0\"/></c></row></sheetData></worksheet>");
  Application app;
  Workbook* wb = OpenParts(app, dir, parts);
  ASSERT_NE(wb, nullptr);
  ClearErr();
  EXPECT_FALSE(wb->Worksheets("S")->Rows(1).Insert(xlShiftDown));
  EXPECT_TRUE(Contains(Err().description, "'T'")) << Err().description;
  EXPECT_EQ(wb->Worksheets("S")->Range("A1").Value()(1, 1), Value("品名"));  // nothing moved
  EXPECT_FALSE(wb->Worksheets("S")->SetName("U"));
  EXPECT_EQ(wb->Worksheets(1)->Name(), "S");
}

// Shared formulas are split into one formula per cell when the sheet first
// changes; a structured reference's column name moves with no row.
TEST(XlsxUntrusted, SplitSharedFormulasKeepTableColumns) {
  TempDir dir;
  Skeleton s;
  s.sheetData =
      "<row r=\"1\"><c r=\"C1\"><f t=\"shared\" si=\"0\" ref=\"C1:C3\">SUM(Table1[Q1])+B1</f>"
      "</c></row><row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c></row>";
  {
    Application app;
    Workbook* wb = OpenParts(app, dir, s.Parts());
    ASSERT_NE(wb, nullptr);
    ASSERT_TRUE(wb->Worksheets(1)->Cells(1, 1).SetValue(1));
    ASSERT_TRUE(wb->Close(true, dir.File("out.xlsx")));
  }
  const std::string sheet = test::Part(dir.File("out.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_TRUE(Contains(sheet, "<f>SUM(Table1[Q1])+B3</f>")) << sheet;
}

// A part stored as UTF-16 is read as text; once changed it is written as
// UTF-8 and says so. Its formulas are found by a rename or an insert
// elsewhere like any other sheet's.
TEST(XlsxUntrusted, Utf16PartsAreWrittenAsUtf8) {
  TempDir dir;
  Entries parts = WithSheetT("");
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";
  parts["xl/worksheets/sheet1.xml"] = test::Utf16le(decl + parts["xl/worksheets/sheet1.xml"]);
  parts["xl/sharedStrings.xml"] = test::Utf16le(decl + parts["xl/sharedStrings.xml"]);
  parts["xl/worksheets/sheet2.xml"] =
      test::Utf16le(decl +
                    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><f>S!A5*2</f></c><c r=\"B1\" "
                    "t=\"inlineStr\"><is><t>鉄筋</t></is></c></row></sheetData></worksheet>");
  {
    Application app;
    Workbook* wb = OpenParts(app, dir, parts);
    ASSERT_NE(wb, nullptr);
    EXPECT_EQ(wb->Worksheets("S")->Range("A1").Value()(1, 1), Value("品名"));
    ASSERT_TRUE(wb->Worksheets("S")->Cells(2, 2).SetValue("型枠"));
    ASSERT_TRUE(wb->Worksheets("S")->Rows(1).Insert(xlShiftDown));
    ASSERT_TRUE(wb->Close(true, dir.File("out.xlsx")));
  }
  const Entries saved = test::ZipEntries(dir.File("out.xlsx"));
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
    EXPECT_TRUE(saved.at(part).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\""))
        << saved.at(part).substr(0, 60);
  }
  EXPECT_TRUE(Contains(saved.at("xl/worksheets/sheet2.xml"), "<f>S!A6*2</f>"));
  EXPECT_EQ(saved.at("xl/sharedStrings.xml"), parts["xl/sharedStrings.xml"]);  // untouched
  EXPECT_EQ(ReadOne(dir.File("out.xlsx"), "S", "B3"), Value("型枠"));
  EXPECT_EQ(ReadOne(dir.File("out.xlsx"), "T", "B1"), Value("鉄筋"));
}

// Workbooks whose parts do not make sense are refused with a message, and
// the file is left as it was.
TEST(XlsxUntrusted, SenselessWorkbooksAreRefused) {
  struct Case {
    const char* what;
    void (*change)(Skeleton&);
  } atOpen[] = {
      {"a sheet that is the workbook", [](Skeleton& s) { s.sheetTarget = "workbook.xml"; }},
      {"a sheet that is relationships",
       [](Skeleton& s) { s.sheetTarget = "_rels/workbook.xml.rels"; }},
      {"a sheet that is the content types",
       [](Skeleton& s) { s.sheetTarget = "/[Content_Types].xml"; }},
      {"a sheet that is the shared strings",
       [](Skeleton& s) { s.sheetTarget = "sharedStrings.xml"; }},
      {"two sheets on one part",
       [](Skeleton& s) { s.sheets += "<sheet name=\"T\" sheetId=\"2\" r:id=\"rId1\"/>"; }},
      {"a sheet name given twice",
       [](Skeleton& s) {
         s.sheets += "<sheet name=\"s\" sheetId=\"2\" r:id=\"rId3\"/>";
         s.workbookRels = Skeleton::Rel("rId3", "worksheet", "worksheets/sheet9.xml");
       }},
  };
  TempDir dir;
  for (const auto& c : atOpen) {
    Skeleton s;
    c.change(s);
    Entries parts = s.Parts();
    parts["xl/worksheets/sheet9.xml"] = "<worksheet><sheetData/></worksheet>";
    test::WriteZip(dir.File("in.xlsx"), parts);
    const std::string before = test::FileBytes(dir.File("in.xlsx"));
    Application app;
    ClearErr();
    EXPECT_EQ(app.Workbooks().Open(dir.File("in.xlsx"), false), nullptr) << c.what;
    EXPECT_EQ(Err().number, 1004) << c.what;
    EXPECT_EQ(test::FileBytes(dir.File("in.xlsx")), before) << c.what;
  }
  // Read as it opens, refused when read: a shared string that is not there,
  // a part in an encoding the reader would take for UTF-8.
  Skeleton missing;
  missing.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>";
  Skeleton sjis;
  sjis.sst = "<si><t>品名</t></si>";
  Entries sjisParts = sjis.Parts();
  sjisParts["xl/worksheets/sheet1.xml"].insert(0, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
  for (const auto& [what, parts] :
       {std::pair{"shared string 7", missing.Parts()}, std::pair{"Shift_JIS", sjisParts}}) {
    test::WriteZip(dir.File("read.xlsx"), parts);
    Application app;
    Workbook* wb = app.Workbooks().Open(dir.File("read.xlsx"), false);
    ASSERT_NE(wb, nullptr) << what;
    ClearErr();
    EXPECT_EQ(wb->Worksheets(1)->Range("A1", "C3").Value().Rows(), 0) << what;
    EXPECT_EQ(Err().number, 1004) << what;
    EXPECT_FALSE(Err().description.empty()) << what;
  }
}

// Rows pasted near the sheet's last row would be numbered beyond it.
TEST(XlsxUntrusted, InsertedRowsStayWithinTheSheet) {
  TempDir dir;
  Application app;
  Workbook* wb = OpenParts(app, dir, Skeleton().Parts());
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets(1);
  ASSERT_TRUE(ws->Rows(1, 3).Copy());
  ClearErr();
  EXPECT_FALSE(ws->Rows(kMaxRows - 1).Insert(xlShiftDown));
  EXPECT_EQ(Err().number, 1004);
  EXPECT_TRUE(ws->Rows(kMaxRows - 2).Insert(xlShiftDown));
}

// A copy needs the content types to enter its part in: without them it is
// refused before anything changed, instead of being saved without a type.
TEST(XlsxUntrusted, SheetCopyNeedsTheContentTypes) {
  TempDir dir;
  Entries parts = Skeleton().Parts();
  parts["[Content_Types].xml"] = "<Typen/>";
  Application app;
  Workbook* wb = OpenParts(app, dir, parts);
  ASSERT_NE(wb, nullptr);
  ClearErr();
  EXPECT_EQ(wb->Worksheets(1)->Copy(wb->Worksheets(1)), nullptr);
  EXPECT_EQ(Err().number, 1004);
  EXPECT_EQ(wb->WorksheetCount(), 1);
}

// Sheet-copy names stay within 31 characters and whole characters.
TEST(XlsxUntrusted, CopyNamesCutAtWholeCharacters) {
  TempDir dir;
  Skeleton s;
  const std::string name =
      "A作業指示書作業指示書作業指示書作業指示書作業指示書12";  // 28 characters
  s.sheets = "<sheet name=\"" + name + "\" sheetId=\"1\" r:id=\"rId1\"/>";
  Application app;
  Workbook* wb = OpenParts(app, dir, s.Parts());
  ASSERT_NE(wb, nullptr);
  Worksheet* copy = wb->Worksheets(1)->Copy(wb->Worksheets(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), name.substr(0, 1 + 3 * 25 + 1) + " (2)");
}

}  // namespace korva::xlsx
