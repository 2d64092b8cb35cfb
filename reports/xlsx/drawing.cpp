/*
 * Places a PNG picture over a block of worksheet cells. AddPicture checks the header with PngSize
 * and measures the block in EMU from the sheet's column widths and row heights. It scales the
 * picture to fit inside a margin, centres it, and turns the centring offset into a start cell and
 * offset for a one-cell anchor. It reuses the drawing part the sheet already links to or creates
 * one, stores the image as a new media part and links the drawing to it. For a new drawing it also
 * links the sheet, registers content types and writes the sheet's drawing element.
 */
#include "reports/xlsx/drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

#include "reports/xlsx/package.h"
#include "reports/xlsx/workbook.h"
#include "reports/xlsx/worksheet.h"
#include "reports/xlsx/xml_util.h"

namespace korva::xlsx {

namespace {

constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDrawingRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
constexpr const char* kImageRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr const char* kContentTypes = "[Content_Types].xml";

// 9525 and 12700 are 914400 EMU to the inch divided by 96 pixels and by 72 points.
constexpr int64_t kEmuPerPixel = 9525;
constexpr int64_t kEmuPerPoint = 12700;
// Widest digit of the workbook's standard font in pixels: column widths
// are counted in these.
constexpr double kDigitPixels = 7;
// Room kept free between the picture and the edge of its block.
constexpr int64_t kMargin = 8 * kEmuPerPixel;
// A larger side is no site plan but damage or a hostile file.
constexpr uint32_t kMaxSide = 100000;

uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  // PNG stores integers with the most significant byte first; PngSize checks the length before any
  // read.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         uint32_t{b[at + 3]};
}

// A column width in characters as pixels, the way spreadsheet programs
// round it.
int64_t WidthPixels(double width) {
  // Width 8.43: (2158.08 + 18) / 256 * 7 = 59.5, truncated to 59 pixels.
  return static_cast<int64_t>((256.0 * width + std::trunc(128.0 / kDigitPixels)) / 256.0 *
                              kDigitPixels);
}

int64_t ColumnEmu(pugi::xml_node ws, int col) {
  for (auto c : ws.child("cols").children("col")) {
    // The first col element whose min..max covers col decides: hidden gives 0, a width gives that
    // width, and one without a width falls to the sheet default.
    if (c.attribute("min").as_int() > col || c.attribute("max").as_int() < col) continue;
    if (c.attribute("hidden").as_bool()) return 0;
    if (auto w = c.attribute("width")) return WidthPixels(w.as_double()) * kEmuPerPixel;
    break;
  }
  auto format = ws.child("sheetFormatPr");
  if (auto w = format.attribute("defaultColWidth"))
    return WidthPixels(w.as_double()) * kEmuPerPixel;
  // The base width plus the cell's padding, rounded up to whole 8 pixels.
  const int64_t base = format.attribute("baseColWidth").as_int(8);
  const int64_t pixels = base * static_cast<int64_t>(kDigitPixels) + 5;
  // With no defaultColWidth and a baseColWidth of 8: 8*7+5 = 61 pixels, rounded up to 64, i.e.
  // 609600 EMU.
  return (pixels + 7) / 8 * 8 * kEmuPerPixel;
}

// Heights of the rows first..last in EMU.
std::vector<int64_t> RowEmus(pugi::xml_node ws, int first, int last) {
  auto format = ws.child("sheetFormatPr");
  const double standard = format.attribute("defaultRowHeight").as_double(15);
  const bool hiddenByDefault = format.attribute("zeroHeight").as_bool();
  // Every row starts at the default height, which is 15 points (190500 EMU) when unset, or 0 when
  // zeroHeight hides rows by default; row elements then override it.
  std::vector<int64_t> heights(last - first + 1,
                               hiddenByDefault ? 0 : std::llround(standard * kEmuPerPoint));
  for (auto row : ws.child("sheetData").children("row")) {
    const int r = row.attribute("r").as_int();
    if (r < first || r > last) continue;
    // A hidden row counts 0 even when it has ht.
    if (row.attribute("hidden").as_bool())
      heights[r - first] = 0;
    else if (auto ht = row.attribute("ht"))
      heights[r - first] = std::llround(ht.as_double() * kEmuPerPoint);
  }
  return heights;
}

// Widths of the block's columns and heights of its rows, in EMU.
struct Axes {
  std::vector<int64_t> cols, rows;
};

Axes AxesOf(pugi::xml_node ws, const Rect& box) {
  Axes a;
  for (int c = box.left; c <= box.right; ++c)
    a.cols.push_back(ColumnEmu(ws, c));
  a.rows = RowEmus(ws, box.top, box.bottom);
  return a;
}

int64_t Sum(const std::vector<int64_t>& sizes) {
  int64_t total = 0;
  for (int64_t s : sizes)
    total += s;
  return total;
}

// The cell (0-based, as a drawing counts) where `offset` EMU from the
// start of `sizes` falls, and the offset inside it.
std::pair<int, int64_t> Locate(const std::vector<int64_t>& sizes, int firstIndex, int64_t offset) {
  size_t i = 0;
  // Walks whole cells while the offset reaches past them, but never beyond the last, which takes
  // any remainder: sizes {100, 100} and offset 150 give index firstIndex+1 with 50 left.
  while (i + 1 < sizes.size() && offset >= sizes[i]) {
    offset -= sizes[i];
    ++i;
  }
  return {firstIndex + static_cast<int>(i), offset};
}

// A new relationship of `type` to `target` in the relationships part
// `rels` (made when missing); its id.
std::string AddRelationship(Package& pkg, const std::string& rels, const char* type,
                            const std::string& target) {
  if (!pkg.Has(rels))
    pkg.Put(rels,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
  auto* doc = pkg.Xml(rels);
  // An empty id tells the caller that the relationships part could not be read.
  if (!doc || !doc->child("Relationships")) return {};
  auto root = doc->child("Relationships");
  std::string id;
  // Takes the lowest unused rIdN: with rId1 and rId3 present, rId2.
  for (int n = 1; id.empty() || root.find_child_by_attribute("Relationship", "Id", id.c_str()); ++n)
    id = "rId" + std::to_string(n);
  auto rel = root.append_child("Relationship");
  rel.append_attribute("Id") = id.c_str();
  rel.append_attribute("Type") = type;
  rel.append_attribute("Target") = target.c_str();
  pkg.Touch(rels);
  return id;
}

std::string NewPartName(const Package& pkg, const std::string& stem, const std::string& ext) {
  // The first unused number: with drawing1.xml present, drawing2.xml.
  for (int n = 1;; ++n) {
    std::string name = stem + std::to_string(n) + ext;
    if (!pkg.Has(name)) return name;
  }
}

// The PNG's extension known to the package and the drawing's part type.
bool AddContentTypes(Package& pkg, const std::string& drawingPart) {
  auto* doc = pkg.Xml(kContentTypes);
  if (!doc || !doc->child("Types")) return false;
  auto types = doc->child("Types");
  const bool known = types.find_child([](pugi::xml_node d) {
    std::string ext = d.attribute("Extension").value();
    // Extensions are compared case-insensitively, so an existing "PNG" default counts.
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return std::string_view(d.name()) == "Default" && ext == "png";
  });
  if (!known) {
    // Defaults come before the overrides.
    auto d = types.first_child() ? types.insert_child_before("Default", types.first_child())
                                 : types.append_child("Default");
    d.append_attribute("Extension") = "png";
    d.append_attribute("ContentType") = "image/png";
  }
  if (!drawingPart.empty()) {
    auto o = types.append_child("Override");
    // Override part names are absolute within the package, hence the leading slash.
    o.append_attribute("PartName") = ("/" + drawingPart).c_str();
    o.append_attribute("ContentType") = kDrawingType;
  }
  pkg.Touch(kContentTypes);
  return true;
}

// The prefix the sheet's root gives the relationships namespace, declared
// when it has none.
std::string RelPrefix(pugi::xml_node root) {
  for (auto a : root.attributes()) {
    const std::string_view n = a.name();
    if (n.starts_with("xmlns:") && std::string_view(a.value()) == kRelNs)
      return std::string(n.substr(6));
  }
  std::string prefix = "r";
  // A binding of r to another namespace is left alone; the prefix grows to rr, rrr and so on until
  // one is unused.
  while (root.attribute(("xmlns:" + prefix).c_str()))
    prefix += "r";
  root.append_attribute(("xmlns:" + prefix).c_str()) = kRelNs;
  return prefix;
}

// The drawing part the sheet already refers to, or "".
std::string ExistingDrawing(Package& pkg, const std::string& sheetPart, pugi::xml_node ws) {
  auto drawing = ws.child("drawing");
  const std::string rels = RelsPartOf(sheetPart);
  // Any broken link (no drawing element, no rels part, an unknown id or a missing target part)
  // gives "", and the caller then makes a fresh drawing.
  if (!drawing || !pkg.Has(rels)) return {};
  auto* doc = pkg.Xml(rels);
  if (!doc) return {};
  const std::string id = RelId(drawing);
  auto rel = doc->child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
  if (!rel) return {};
  const std::string part = ResolveTarget(sheetPart, rel.attribute("Target").value());
  return pkg.Has(part) ? part : std::string();
}

struct Placement {
  int col = 0, row = 0;
  int64_t colOff = 0, rowOff = 0;
  int64_t cx = 0, cy = 0;
};

// One anchored picture; `x` is the drawing's own prefix. The name is set
// on the parsed node, so it needs no escaping here.
std::string AnchorXml(const std::string& x, const Placement& p, const std::string& embed) {
  auto e = [&](const char* tag) { return x + ":" + tag; };
  auto num = [](int64_t v) { return std::to_string(v); };
  const std::string ext = "cx=\"" + num(p.cx) + "\" cy=\"" + num(p.cy) + "\"";
  // The anchor declares the a and r namespaces itself; its x prefix is bound by the wsDr root it
  // is copied into. The extent is written both in ext and in a:xfrm.
  return "<" + e("oneCellAnchor") +
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" + kRelNs +
         "\"><" + e("from") + "><" + e("col") + ">" + num(p.col) + "</" + e("col") + "><" +
         e("colOff") + ">" + num(p.colOff) + "</" + e("colOff") + "><" + e("row") + ">" +
         num(p.row) + "</" + e("row") + "><" + e("rowOff") + ">" + num(p.rowOff) + "</" +
         e("rowOff") + "></" + e("from") + "><" + e("ext") + " " + ext + "/><" + e("pic") + "><" +
         e("nvPicPr") + "><" + e("cNvPr") + "/><" + e("cNvPicPr") +
         "><a:picLocks noChangeAspect=\"1\"/></" + e("cNvPicPr") + "></" + e("nvPicPr") + "><" +
         e("blipFill") + "><a:blip r:embed=\"" + embed +
         "\"/><a:stretch><a:fillRect/></a:stretch></" + e("blipFill") + "><" + e("spPr") +
         "><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + ext +
         "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></" + e("spPr") + "></" +
         e("pic") + "><" + e("clientData") + "/></" + e("oneCellAnchor") + ">";
}

// The largest shape id of the drawing (ids of cNvPr and the like).
unsigned LargestId(pugi::xml_node node) {
  // as_uint gives 0 for nodes without an id, so a drawing with no shapes yields 0.
  unsigned id = node.attribute("id").as_uint();
  for (auto child : node.children())
    id = std::max(id, LargestId(child));
  return id;
}

}  // namespace

std::optional<PixelSize> PngSize(const std::vector<uint8_t>& b) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width, height.
  if (b.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()) ||
      BigEndian32(b, 8) != 13 || !std::equal(b.begin() + 12, b.begin() + 16, "IHDR"))
    return std::nullopt;
  // The 33-byte minimum covers the 8-byte signature, the chunk's 4-byte length and type, 13 data
  // bytes and a 4-byte CRC, so both reads are in range.
  const uint32_t w = BigEndian32(b, 16), h = BigEndian32(b, 20);
  // kMaxSide also keeps both sides within int for the casts below.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
  return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

Extent BlockExtent(Worksheet& ws, const Rect& box) {
  auto* doc = ws.Doc();
  // A sheet whose XML is unavailable measures as zero.
  if (!doc) return {};
  const Axes axes = AxesOf(doc->child("worksheet"), box);
  return {Sum(axes.cols), Sum(axes.rows)};
}

bool AddPicture(Worksheet& ws, const std::vector<uint8_t>& png, const Rect& box,
                const std::string& name) {
  const auto size = PngSize(png);
  if (!size) return Fail1004("図 '" + name + "' はPNG画像ではありません.");
  auto* doc = ws.Doc();
  if (!doc) return false;
  Package& pkg = ws.Parent()->Pkg();
  auto root = doc->child("worksheet");

  // Fitted into the block less its margins, centred.
  const Axes axes = AxesOf(root, box);
  const int64_t width = Sum(axes.cols), height = Sum(axes.rows);
  const int64_t roomX = width - 2 * kMargin, roomY = height - 2 * kMargin;
  if (roomX <= 0 || roomY <= 0) return Fail1004("図 '" + name + "' を置く枠がありません.");
  // scale is EMU per source pixel, and the smaller fit keeps the aspect. Four default columns
  // (2438400 EMU) by ten default rows (1905000 EMU), less 76200 margins, leave 2286000 by 1752600;
  // a 200x100 PNG gets scale 11430, so cx is 2286000 and cy is 1143000.
  const double scale =
      std::min(static_cast<double>(roomX) / size->width, static_cast<double>(roomY) / size->height);
  Placement p;
  p.cx = std::max<int64_t>(1, std::llround(size->width * scale));
  p.cy = std::max<int64_t>(1, std::llround(size->height * scale));
  // Continuing the example: the centring offsets of 76200 across and 381000 down land in the first
  // column at 76200 and, after two 190500 rows, in the third row at 0; box.left-1 and box.top-1
  // make the indices 0-based.
  std::tie(p.col, p.colOff) = Locate(axes.cols, box.left - 1, (width - p.cx) / 2);
  std::tie(p.row, p.rowOff) = Locate(axes.rows, box.top - 1, (height - p.cy) / 2);

  // The sheet's drawing, made when it has none.
  std::string drawing = ExistingDrawing(pkg, ws.Part(), root);
  const bool fresh = drawing.empty();
  if (fresh) {
    drawing = NewPartName(pkg, "xl/drawings/drawing", ".xml");
    pkg.Put(drawing,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr "
            "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
  }
  auto* drawingDoc = pkg.Xml(drawing);
  pugi::xml_node wsDr = drawingDoc ? drawingDoc->document_element() : pugi::xml_node();
  // The drawing part may fail to parse or may have no root element.
  if (!wsDr) return Fail1004("シート '" + ws.Name() + "' の図形が壊れています.");
  // The drawing's own prefix ("xdr" in ours and in most).
  const std::string rootName = wsDr.name();
  const size_t colon = rootName.find(':');
  if (colon == std::string::npos)
    return Fail1004("シート '" + ws.Name() + "' の図形が壊れています.");
  // The anchor is written with the root's own prefix, so it matches drawings that use one other
  // than xdr.
  const std::string x = rootName.substr(0, colon);

  const std::string image = NewPartName(pkg, "xl/media/image", ".png");
  pkg.Put(image, std::string(png.begin(), png.end()));
  // The target is relative to xl/drawings: substr(9) drops "xl/media/", leaving e.g.
  // "../media/image1.png".
  const std::string embed =
      AddRelationship(pkg, RelsPartOf(drawing), kImageRel, "../media/" + image.substr(9));
  pugi::xml_document anchor;
  if (embed.empty() || !anchor.load_string(AnchorXml(x, p, embed).c_str()))
    return Fail1004("シート '" + ws.Name() + "' に図を置けません.");
  auto props = anchor.first_child()
                   .child((x + ":pic").c_str())
                   .child((x + ":nvPicPr").c_str())
                   .child((x + ":cNvPr").c_str());
  // The new shape id is one above the largest in the drawing, and at least 2.
  props.append_attribute("id") = std::max(1u, LargestId(wsDr)) + 1;
  props.append_attribute("name") = name.c_str();
  wsDr.append_copy(anchor.first_child());
  pkg.Touch(drawing);

  if (fresh) {
    // substr(12) drops "xl/drawings/", giving "../drawings/drawingN.xml".
    const std::string rid = AddRelationship(pkg, RelsPartOf(ws.Part()), kDrawingRel,
                                            "../drawings/" + drawing.substr(12));
    if (rid.empty() || !AddContentTypes(pkg, drawing))
      return Fail1004("シート '" + ws.Name() + "' に図を置けません.");
    const std::string prefix = RelPrefix(root);
    auto element = ChildInOrder(root, "drawing", kWorksheetOrder);
    // A drawing element may already exist with an id whose relationship did not resolve; all its
    // attributes are removed, so only the new prefix:id remains.
    for (auto a = element.first_attribute(); a; a = element.first_attribute())
      element.remove_attribute(a);
    element.append_attribute((prefix + ":id").c_str()) = rid.c_str();
  } else if (!AddContentTypes(pkg, "")) {
    return Fail1004("シート '" + ws.Name() + "' に図を置けません.");
  }
  ws.Touch();
  return true;
}

}  // namespace korva::xlsx
