// Pictures on a sheet: which bytes count as a PNG, the parts a drawing
// needs, and the picture's fit inside its block of cells.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "png_bytes.h"
#include "reports/xlsx/drawing.h"
#include "reports/xlsx/xml_util.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

using test::TempDir;
namespace fs = std::filesystem;

namespace {

// The cover's plan box and the room the picture keeps from its edges.
constexpr Rect kBox{.top = 38, .left = 2, .bottom = 56, .right = 17};
// Same units as BlockExtent and the anchors' cx and cy: 8 * 9525 = 76200 on each side, so a fitted
// picture's long side is the block's extent less 152400.
constexpr int64_t kMargin = 8 * 9525;

// Each test edits its own copy in the temp folder, never the template; copy_file with default
// options fails if the target already exists.
std::string CoverCopy(const TempDir& dir) {
  const std::string path = dir.File("cover.xlsx");
  fs::copy_file(test::Template("Bfrm.xlsx"), path);
  return path;
}

// The cover's sheet part: the part its workbook relationship names.
std::string CoverPart(const std::string& path) {
  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  // A workbook that does not open and a sheet that is not found both give an empty string, which
  // the caller asserts against.
  Worksheet* ws = wb ? wb->Worksheets("作業指示書表紙") : nullptr;
  return ws ? ws->Part() : std::string();
}

// One xdr:oneCellAnchor of a drawing part: col and row are the zero-based cell of the picture's
// top-left corner, the offsets are measured inside that cell, cx and cy are the picture's size,
// and id and embed tie it to its shape and its image relationship.
struct Anchor {
  int col = -1, row = -1;
  int64_t colOff = 0, rowOff = 0, cx = 0, cy = 0;
  unsigned id = 0;
  std::string embed;
};

// Only oneCellAnchor children of the root element are read. A part that fails to parse gives an
// empty list, and pugixml reads missing elements as 0 or "".
std::vector<Anchor> Anchors(const std::string& drawingXml) {
  pugi::xml_document doc;
  std::vector<Anchor> out;
  if (!doc.load_string(drawingXml.c_str())) return out;
  for (auto a : doc.document_element().children("xdr:oneCellAnchor")) {
    Anchor x;
    auto from = a.child("xdr:from");
    x.col = from.child("xdr:col").text().as_int();
    x.row = from.child("xdr:row").text().as_int();
    x.colOff = from.child("xdr:colOff").text().as_llong();
    x.rowOff = from.child("xdr:rowOff").text().as_llong();
    x.cx = a.child("xdr:ext").attribute("cx").as_llong();
    x.cy = a.child("xdr:ext").attribute("cy").as_llong();
    auto pic = a.child("xdr:pic");
    x.id = pic.child("xdr:nvPicPr").child("xdr:cNvPr").attribute("id").as_uint();
    x.embed = pic.child("xdr:blipFill").child("a:blip").attribute("r:embed").value();
    out.push_back(x);
  }
  return out;
}

}  // namespace

TEST(XlsxPngSize, ReadsTheHeaderAndRefusesOtherBytes) {
  const auto png = test::TestPng(40, 30);
  ASSERT_TRUE(PngSize(png));
  EXPECT_EQ(PngSize(png)->width, 40);
  EXPECT_EQ(PngSize(png)->height, 30);

  // After the 8-byte signature come the IHDR length and type at bytes 8-15, then the width at
  // 16-19 and the height at 20-23. Each copy breaks one of these.
  auto zeroWide = png;
  zeroWide[16] = zeroWide[17] = zeroWide[18] = zeroWide[19] = 0;
  auto huge = png;
  // The width bytes 00 00 00 28 become 7F 00 00 28, a width of 2130706472.
  huge[16] = 0x7F;
  auto notHeader = png;
  notHeader[12] = 'X';
  // A placeable metafile as older data stored it (key 9AC6CDD7).
  const std::vector<uint8_t> metafile = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,
                                         0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
  // Every entry must be refused, and its name goes into the failure message. "cut in the header"
  // ends after 20 bytes, before the height.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } refused[] = {{"empty", {}},
                 {"metafile", metafile},
                 {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
                 {"cut in the header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
                 {"zero width", zeroWide},
                 {"absurd width", huge},
                 {"first chunk not IHDR", notHeader}};
  for (const auto& c : refused)
    EXPECT_FALSE(PngSize(c.bytes)) << c.what;
}

TEST(XlsxPicture, FitsItsBlockCentredWithItsPartsInTheWorkbook) {
  TempDir dir;
  const std::string path = CoverCopy(dir);
  const auto wide = test::TestPng(400, 100);
  // This is taken while the workbook is open, because BlockExtent measures the sheet's columns and
  // rows.
  Extent box;
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    Worksheet* ws = wb->Worksheets("作業指示書表紙");
    ASSERT_TRUE(AddPicture(*ws, wide, kBox, "作業所配置図"));
    box = BlockExtent(*ws, kBox);
    // A second picture joins the sheet's drawing.
    ASSERT_TRUE(AddPicture(*ws, test::TestPng(50, 200), kBox, "二枚目"));
    wb->SetSaved(false);
    ASSERT_TRUE(wb->Close(true));
  }
  ASSERT_GT(box.cx, 0);
  ASSERT_GT(box.cy, 0);

  auto parts = test::ZipEntries(path);
  // The sheet's part name is looked up through the workbook rather than assumed from the sheet's
  // position.
  const std::string sheet = CoverPart(path);
  ASSERT_FALSE(sheet.empty());
  EXPECT_NE(parts[sheet].find("<drawing r:id=\""), std::string::npos);
  // The drawing is reached from the sheet's relationships part by a relative path.
  const std::string sheetRels = RelsPartOf(sheet);
  EXPECT_NE(parts[sheetRels].find("../drawings/drawing1.xml"), std::string::npos);
  // The first picture is stored byte for byte; the second is only checked to exist.
  EXPECT_EQ(parts["xl/media/image1.png"], std::string(wide.begin(), wide.end()));
  EXPECT_TRUE(parts.count("xl/media/image2.png"));
  const std::string& drawingRels = parts["xl/drawings/_rels/drawing1.xml.rels"];
  EXPECT_NE(drawingRels.find("../media/image1.png"), std::string::npos);
  EXPECT_NE(drawingRels.find("../media/image2.png"), std::string::npos);
  const std::string& types = parts["[Content_Types].xml"];
  EXPECT_NE(types.find("Extension=\"png\" ContentType=\"image/png\""), std::string::npos);
  EXPECT_NE(types.find("PartName=\"/xl/drawings/drawing1.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\""),
            std::string::npos);

  // Both pictures share one drawing part, each as its own anchor with a distinct shape id and
  // image relationship.
  const auto anchors = Anchors(parts["xl/drawings/drawing1.xml"]);
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_NE(anchors[0].id, anchors[1].id);
  EXPECT_NE(anchors[0].embed, anchors[1].embed);

  // The wide picture takes the block's width less the margins, keeps its
  // 4:1 shape and stands centred; the tall one takes the height.
  Application app;
  Workbook* wb = app.Workbooks().Open(path, true);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets("作業指示書表紙");
  // This is the distance from the block's left edge. Anchor column 1 is sheet column B, the
  // block's first, so only colOff counts; anchor column 4 adds the widths of columns B to D.
  const auto offsetX = [&](const Anchor& a) {
    return (a.col > 1 ? BlockExtent(*ws, {38, 2, 38, a.col}).cx : 0) + a.colOff;
  };
  // The same holds for rows: anchor row 37 is sheet row 38, the block's top, so only rowOff
  // counts; row 40 adds rows 38 to 40.
  const auto offsetY = [&](const Anchor& a) {
    return (a.row > 37 ? BlockExtent(*ws, {38, 2, a.row, 2}).cy : 0) + a.rowOff;
  };
  const Anchor& w = anchors[0];
  // For the 400x100 picture, the width is the block width less both margins and the height is a
  // quarter of it. The free space is split evenly on both axes, and a tolerance of 1 covers the
  // halving.
  EXPECT_NEAR(w.cx, box.cx - 2 * kMargin, 1);
  EXPECT_NEAR(static_cast<double>(w.cx) / w.cy, 4.0, 0.01);
  EXPECT_NEAR(offsetX(w), (box.cx - w.cx) / 2, 1);
  EXPECT_NEAR(offsetY(w), (box.cy - w.cy) / 2, 1);
  // Zero-based row 37 is the block's top row 38, so the picture does not start above the block.
  EXPECT_GE(w.row, 37);
  // For the 50x200 picture, the height fills the block less its margins, and only its horizontal
  // centring is checked.
  const Anchor& t = anchors[1];
  EXPECT_NEAR(t.cy, box.cy - 2 * kMargin, 1);
  EXPECT_NEAR(static_cast<double>(t.cy) / t.cx, 4.0, 0.01);
  EXPECT_NEAR(offsetX(t), (box.cx - t.cx) / 2, 1);
  // The cells the report wrote are still there.
  EXPECT_EQ(ws->Range("B37").Value()(1, 1).AsText(), "■ 作業所配置図");
}

// The bytes are the start of the metafile from the first test. The refusal must set error 1004,
// and the saved file must hold no drawing or media part and no drawing element in any part.
TEST(XlsxPicture, BytesThatAreNoPngAreRefusedAndLeaveTheSheetAlone) {
  TempDir dir;
  const std::string path = CoverCopy(dir);
  {
    Application app;
    Workbook* wb = app.Workbooks().Open(path, false);
    ASSERT_NE(wb, nullptr);
    // The error is cleared first, so the number read afterwards comes from this call.
    ClearErr();
    EXPECT_FALSE(AddPicture(*wb->Worksheets("作業指示書表紙"), {0xD7, 0xCD, 0xC6, 0x9A}, kBox,
                            "作業所配置図"));
    EXPECT_EQ(Err().number, 1004);
    wb->SetSaved(false);
    ASSERT_TRUE(wb->Close(true));
  }
  for (const auto& [name, bytes] : test::ZipEntries(path)) {
    EXPECT_FALSE(name.starts_with("xl/drawings/") || name.starts_with("xl/media/")) << name;
    EXPECT_EQ(bytes.find("<drawing "), std::string::npos) << name;
  }
}

}  // namespace korva::xlsx
