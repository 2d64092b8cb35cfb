// Opening, reading, writing and saving workbooks through the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

using engine::Value;
using test::FileBytes;
using test::Part;
using test::TempDir;
using test::ZipEntries;
namespace fs = std::filesystem;

// After Quit the Application refuses to open anything, even a valid fixture, so the null result
// and error number 1004 come from the quit state and not from the file.
TEST(XlsxWorkbook, ApplicationBasics) {
  Application app;
  EXPECT_GT(std::stod(app.Version()), 11.0);
  app.SetDisplayAlerts(false);
  EXPECT_FALSE(app.DisplayAlerts());
  app.Quit();
  TempDir dir;
  EXPECT_EQ(app.Workbooks().Open(test::MakeFixture(dir.File("a.xlsx"))), nullptr);
  EXPECT_EQ(Err().number, 1004);
}

// Opens the fixture read-only. Sheets are found by name or by a one-based index: index 2 is
// "Other", while indexes 0 and 3 return null.
TEST(XlsxWorkbook, ReadsSharedRichAndNumbers) {
  TempDir dir;
  Application app;
  Workbook* wb = app.Workbooks().Open(test::MakeFixture(dir.File("f.xlsx")), true);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets("data");  // letter case does not matter
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(wb->Worksheets(2)->Name(), "Other");
  // The Array is indexed (row, column) from 1, so a(1, 2) is B1 with 12.5 and a(2, 1) is A2. The
  // empty A3 reads as null, and so does a(9, 9), which lies outside the 3 x 2 shape, instead of
  // failing.
  const Array a = ws->Range("A1", "B3").Value();
  ASSERT_EQ(a.Rows(), 3);
  ASSERT_EQ(a.Cols(), 2);
  EXPECT_EQ(a(1, 1), Value("品名"));
  EXPECT_EQ(a(2, 1), Value("鉄筋工"));
  EXPECT_EQ(a(1, 2), Value(12.5));
  EXPECT_TRUE(a(3, 1).IsNull());
  EXPECT_TRUE(a(9, 9).IsNull());
  // An unknown sheet name returns null with error number 9, not the 1004 that open failures use.
  EXPECT_EQ(wb->Worksheets("None"), nullptr);
  EXPECT_EQ(Err().number, 9);
  EXPECT_EQ(wb->Worksheets(0), nullptr);
  EXPECT_EQ(wb->Worksheets(3), nullptr);
}

// The work log's block written in one call, saved, reopened and read back.
TEST(XlsxWorkbook, BlockRoundTripKeepsStyles) {
  TempDir dir;
  const std::string path = dir.File("作業日報.xlsx");
  // The template is copied so that the save below overwrites only the copy. Its sheet XML is kept
  // first so that C8's tag can be compared after the save.
  fs::copy_file(test::Template("Afrm.xlsx"), path);
  const std::string before = Part(path, "xl/worksheets/sheet1.xml");
  {
    Application app;
    // The second argument false opens the workbook writable, which Close(true) needs in order to
    // save over the same path.
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("作業日誌");
    ASSERT_NE(ws, nullptr);
    // The block is 73 rows by 10 columns. Assigning past it, as at (80, 1), must never reach the
    // sheet: the later search for 範囲外 in the saved XML has to come up empty.
    Array block = ws->Range("A1", "J73").Value();
    EXPECT_EQ(block(6, 6), Value("作業内容"));
    block(3, 2) = "テスト工事 A棟";
    // FromRaw(25000) reads back as 2.5, so the raw value counts ten-thousandths: 25000 / 10000 =
    // 2.5.
    block(7, 3) = Value(engine::Currency::FromRaw(25000));
    block(8, 3) = 3;
    // The four text writes check how text is stored: spaces at both ends are kept, a leading
    // apostrophe is dropped and the rest stays literal text ("'=そのまま" reads "=そのまま", "'007" reads
    // "007"), and "12" without one becomes the number 12.0.
    block(8, 5) = "  前後に空白  ";
    block(9, 5) = "'=そのまま";
    block(10, 5) = "12";
    block(11, 5) = "'007";
    // The formula is relative R1C1 in cell C73: R[-66] is row 7 and R[-1] is row 72, both in
    // column C. It must therefore be saved in A1 style as SUM(C7:C72).
    block(73, 3) = "=SUM(R[-66]C:R[-1]C)";
    block(73, 10) = 2.5;
    block(80, 1) = "範囲外";
    EXPECT_TRUE(ws->Range("A1", "J73").SetValue(block));
    // C74 lies outside the block's range, but it can still be written through Cells.
    EXPECT_TRUE(ws->Cells(74, 1).SetValue("下"));
    EXPECT_FALSE(wb->Saved());
    EXPECT_TRUE(wb->Close(true));
  }
  // A fresh Application reopens the saved file read-only to read back what was written.
  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  const Array a = wb->Worksheets(1)->Range("A1", "J74").Value();
  EXPECT_EQ(a(3, 2), Value("テスト工事 A棟"));
  EXPECT_EQ(a(7, 3), Value(2.5));
  EXPECT_EQ(a(8, 5), Value("  前後に空白  "));
  EXPECT_EQ(a(9, 5), Value("=そのまま"));
  EXPECT_EQ(a(10, 5), Value(12.0));
  EXPECT_EQ(a(11, 5), Value("007"));
  EXPECT_EQ(a(73, 10), Value(2.5));
  EXPECT_EQ(a(74, 1), Value("下"));
  const std::string sheet = Part(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>SUM(C7:C72)</f>"), std::string::npos);
  EXPECT_EQ(sheet.find("範囲外"), std::string::npos);
  // C8 keeps the style index the template gave it.
  const auto styleOf = [](const std::string& xml, const std::string& ref) {
    // This returns the cell's tag from r="REF" up to its closing '>'. If the reference is missing,
    // at is npos and substr throws std::out_of_range, which fails the test.
    const size_t at = xml.find("r=\"" + ref + "\"");
    return xml.substr(at, xml.find('>', at) - at);
  };
  // Only the first 12 characters of the two tags are compared.
  EXPECT_EQ(styleOf(sheet, "C8").substr(0, 12), styleOf(before, "C8").substr(0, 12));
  // The save sets fullCalcOnLoad so that whatever program opens the file recomputes every formula.
  EXPECT_NE(Part(path, "xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
}

// The workbook is opened read-only and closed with a save to a different path. The source must
// stay byte-identical. In the output, only sheet2 (edited), workbook.xml (calc flag) and sheet1
// (formula results) may differ; every other entry must match both inflated and as raw compressed
// data.
TEST(XlsxWorkbook, UntouchedPartsStayByteIdentical) {
  TempDir dir;
  const std::string src = test::MakeFixture(dir.File("src.xlsx"));
  const std::string srcBytes = FileBytes(src);
  const std::string out = dir.File("out.xlsx");
  Application app;
  Workbook* wb = app.Workbooks().Open(src, true);
  ASSERT_NE(wb, nullptr);
  EXPECT_TRUE(wb->Worksheets("Other")->Cells(2, 2).SetValue(7));
  EXPECT_TRUE(wb->Close(true, out));
  EXPECT_EQ(FileBytes(src), srcBytes);  // the source is never written
  auto a = ZipEntries(src);
  auto b = ZipEntries(out);
  // Untouched entries are copied still compressed, not deflated again.
  auto rawA = ZipEntries(src, ZIP_FL_COMPRESSED);
  auto rawB = ZipEntries(out, ZIP_FL_COMPRESSED);
  // Equal entry counts show that the save neither adds nor drops a part.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    if (name == "xl/worksheets/sheet2.xml" || name == "xl/workbook.xml") {
      EXPECT_NE(b[name], bytes) << name;
    } else if (name == "xl/worksheets/sheet1.xml") {
      // Its formulas may read the changed sheet: they keep their text and
      // lose only their stored results, which the opening program computes.
      EXPECT_NE(b[name].find("<f>B1+B2</f></c>"), std::string::npos);
      EXPECT_NE(b[name].find("<f>SUM(A1:A9)</f></c>"), std::string::npos);
      // No "</f><v>" in sheet1 means no formula there still carries a cached value.
      EXPECT_EQ(b[name].find("</f><v>"), std::string::npos);
    } else {
      EXPECT_EQ(b[name], bytes) << name;
      EXPECT_EQ(rawB[name], rawA[name]) << name;
    }
  }
  // Changed parts come out deflated, with sizes and CRCs a strict reader
  // accepts, and open again.
  int err = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so bad headers fail here.
  zip_t* z = zip_open(out.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  ASSERT_NE(z, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(z, "xl/worksheets/sheet2.xml", 0, &st), 0);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  // A compressed size below the full size shows that the part really was deflated and not stored.
  EXPECT_LT(st.comp_size, st.size);
  EXPECT_LT(std::abs(std::difftime(st.mtime, std::time(nullptr))), 86400.0);  // stamped at the save
  zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet2.xml", 0);
  ASSERT_NE(f, nullptr);
  // The buffer is one byte longer than the recorded size. A read that returns exactly st.size
  // therefore shows the entry holds no more bytes than its header says.
  std::string text(st.size + 1, '\0');
  EXPECT_EQ(zip_fread(f, text.data(), text.size()), static_cast<zip_int64_t>(st.size));
  EXPECT_EQ(zip_fclose(f), 0);  // the CRC matched
  zip_discard(z);
  Workbook* again = app.Workbooks().Open(out, true);
  ASSERT_NE(again, nullptr);
  // The integer 7 that was written reads back as the double 7.0.
  EXPECT_EQ(again->Worksheets("Other")->Cells(2, 2).Value()(1, 1), Value(7.0));
  EXPECT_TRUE(again->Close(false));
}

// Every broken or unsuitable input must make Open return null with error number 1004. The last
// failure's description must name the path, and an .xls file gets a description that mentions
// .xls.
TEST(XlsxWorkbook, OpenFailuresAre1004) {
  TempDir dir;
  const std::string good = test::MakeFixture(dir.File("good.xlsx"));
  const std::string goodBytes = FileBytes(good);
  auto entries = ZipEntries(good);
  auto doctype = entries;
  // A DOCTYPE that declares an entity is put in front of workbook.xml; opening must fail.
  doctype["xl/workbook.xml"] =
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + doctype["xl/workbook.xml"];
  test::WriteZip(dir.File("doctype.xlsx"), doctype);
  auto bomb = entries;
  // This part inflates to 8u << 20 = 8,388,608 zero bytes, which compress to very little. Opening
  // must fail.
  bomb["xl/media/zeros.bin"] = std::string(8u << 20, '\0');
  test::WriteZip(dir.File("bomb.xlsx"), bomb);
  auto noWorkbook = entries;
  noWorkbook.erase("xl/workbook.xml");
  test::WriteZip(dir.File("nowb.xlsx"), noWorkbook);
  // A deflated part whose CRC no longer matches its bytes (in both headers:
  // only the reader's own check after inflating can see it), and an
  // encrypted part.
  {
    int err = 0;
    zip_t* z = zip_open(good.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(z, "xl/styles.xml", 0, &st), 0);
    ASSERT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    zip_discard(z);
    std::string bytes = goodBytes;
    // The four CRC bytes are taken in memory order. Flipping the low bit of each copy corrupts the
    // stored CRC in both the local and the central header. The count of 2 confirms that those four
    // bytes occur nowhere else in the file.
    const std::string crc(reinterpret_cast<const char*>(&st.crc), 4);  // little-endian
    int patched = 0;
    for (size_t at = bytes.find(crc); at != std::string::npos; at = bytes.find(crc, at + 4)) {
      bytes[at] = static_cast<char>(bytes[at] ^ 1);
      ++patched;
    }
    ASSERT_EQ(patched, 2);
    dir.Write("crc.xlsx", bytes);
    // The second archive is rebuilt from the same entries, with only workbook.xml encrypted.
    // zip_source_buffer gets freep 0 and reads the data at zip_close, so entries must still be
    // alive at that point.
    z = zip_open(dir.File("encrypted.xlsx").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, part] : entries) {
      auto* src = zip_source_buffer(z, part.data(), part.size(), 0);
      const zip_int64_t idx = zip_file_add(z, name.c_str(), src, 0);
      if (name == "xl/workbook.xml") {
        ASSERT_EQ(zip_file_set_encryption(z, idx, ZIP_EM_AES_256, "secret"), 0);
      }
    }
    ASSERT_EQ(zip_close(z), 0);
  }
  // The OLE2 signature is followed by text. sizeof - 1 drops the array's terminating NUL.
  const char ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 legacy";
  // The cases run from a missing file, an empty path, plain text and a cut-off zip, to the parts
  // prepared above and, last, the directory itself.
  const std::string cases[] = {
      dir.File("missing.xlsx"),
      "",
      dir.Write("text.xlsx", "not a workbook at all"),
      dir.Write("truncated.xlsx", goodBytes.substr(0, goodBytes.size() / 2)),
      dir.Write("old.xls", std::string(ole2, sizeof ole2 - 1)),
      dir.File("doctype.xlsx"),
      dir.File("bomb.xlsx"),
      dir.File("nowb.xlsx"),
      dir.File("crc.xlsx"),
      dir.File("encrypted.xlsx"),
      dir.path().string(),
  };
  Application app;
  for (const auto& path : cases) {
    ClearErr();
    EXPECT_EQ(app.Workbooks().Open(path, true), nullptr) << path;
    EXPECT_EQ(Err().number, 1004) << path;
  }
  EXPECT_NE(Err().description.find(dir.path().string()), std::string::npos);
  ClearErr();
  ASSERT_EQ(app.Workbooks().Open(dir.File("old.xls"), true), nullptr);
  EXPECT_NE(Err().description.find(".xls"), std::string::npos);
}

// A lock file named .~lock.NAME# beside the workbook makes a writable open fail with 1004, but a
// read-only open still works. Close(false) succeeds even after the refused save.
TEST(XlsxWorkbook, LockedFileOpensOnlyReadOnly) {
  TempDir dir;
  const std::string path = test::MakeFixture(dir.File("site.xlsx"));
  dir.Write(".~lock.site.xlsx#", "someone");
  Application app;
  EXPECT_EQ(app.Workbooks().Open(path, false), nullptr);
  EXPECT_EQ(Err().number, 1004);
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  EXPECT_FALSE(wb->Close(true));  // read-only: no saving over itself
  EXPECT_TRUE(wb->Close(false));
}

// A save that cannot finish leaves the target as it was and no stray files.
TEST(XlsxWorkbook, FailedSaveLeavesTargetUntouched) {
  // Five targets must each fail with 1004: a file held by a ~$ owner file, a missing folder, a
  // directory named like a workbook, an .xls name, and the read-only source. None may be changed
  // or created, and no file with ".korva-" in its name may be left behind.
  TempDir dir;
  const std::string src = test::MakeFixture(dir.File("src.xlsx"));
  const std::string held = dir.Write("held.xlsx", "old contents");
  dir.Write("~$held.xlsx", "owner");
  fs::create_directory(dir.path() / "folder.xlsx");
  Application app;
  Workbook* wb = app.Workbooks().Open(src, true);
  ASSERT_NE(wb, nullptr);
  EXPECT_TRUE(wb->Worksheets(1)->Cells(1, 1).SetValue("x"));
  const std::string targets[] = {held, dir.File("no such folder/out.xlsx"), dir.File("folder.xlsx"),
                                 dir.File("out.xls"), src};
  for (const auto& target : targets) {
    ClearErr();
    EXPECT_FALSE(wb->Close(true, target)) << target;
    EXPECT_EQ(Err().number, 1004) << target;
  }
  EXPECT_EQ(FileBytes(held), "old contents");
  EXPECT_FALSE(fs::exists(dir.File("no such folder/out.xlsx")));
  EXPECT_FALSE(fs::exists(dir.File("out.xls")));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".korva-"), std::string::npos) << e.path();
  ASSERT_TRUE(wb->IsOpen());  // still open after the failures
  // After the failures, the same workbook still saves to a usable target.
  EXPECT_TRUE(wb->Close(true, dir.File("out.xlsx")));
  EXPECT_TRUE(fs::exists(dir.File("out.xlsx")));
}

// Invalid requests fail without throwing: row 0, an unreadable reference, copying a single cell,
// and Insert with -4161. After Close, the worksheet pointer only fails with 1004, Value returns 0
// rows, and a second Close returns false.
TEST(XlsxWorkbook, ClosedWorkbookAndBadRangesFailCleanly) {
  TempDir dir;
  Application app;
  Workbook* wb = app.Workbooks().Open(test::MakeFixture(dir.File("f.xlsx")), true);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets(1);
  EXPECT_FALSE(ws->Cells(0, 1).SetValue(1));
  EXPECT_FALSE(ws->Range("A1", "nonsense").SetValue(1));
  EXPECT_FALSE(ws->Cells(1, 1).Copy());  // only whole rows are copied
  EXPECT_FALSE(ws->Rows(1).Insert(-4161));
  EXPECT_TRUE(wb->Close(false));
  ClearErr();
  EXPECT_FALSE(ws->Cells(1, 1).SetValue(1));
  EXPECT_EQ(Err().number, 1004);
  EXPECT_EQ(ws->Range("A1", "B2").Value().Rows(), 0);
  EXPECT_FALSE(wb->Close(false));
}

}  // namespace korva::xlsx
