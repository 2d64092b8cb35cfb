// Runs the reader's fuzz entry over a seed corpus (the report templates, the
// test fixture and hand-made hostile workbooks) and a bounded number of
// deterministic mutations of it: byte flips, truncations, inserted and
// overwritten bytes, in the file itself and inside single parts that are
// zipped again. A crash or a sanitizer report fails the test; so does peak
// memory beyond a fixed bound. KORVA_FUZZ_RUNS and KORVA_FUZZ_SECONDS widen
// the budget for a longer local run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace korva::xlsx {

namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, std::string>;

int EnvOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

void Feed(const std::string& bytes) {
  (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Zipped(const test::TempDir& dir, const Entries& entries) {
  const std::string path = dir.File("zipped.xlsx");
  fs::remove(path);
  test::WriteZip(path, entries);
  return test::FileBytes(path);
}

// The smallest workbook the layer opens, with the parts a case replaces.
struct Skeleton {
  std::string sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  std::string sheetTail;
  std::string sst = "<si><t>品名</t></si>";
  std::string sheetTarget = "worksheets/sheet1.xml";
  std::string sheets = "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>";

  Entries Parts() const {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel + "\"><sheets>" + sheets +
                                "</sheets><definedNames><definedName name=\"_xlnm.Print_Area\" "
                                "localSheetId=\"0\">S!$A$1:$C$9</definedName></definedNames>"
                                "</workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"" +
             sheetTarget + "\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><dimension ref=\"A1:C9\"/><sheetData>" +
                                         sheetData + "</sheetData>" + sheetTail + "</worksheet>"},
        {"xl/sharedStrings.xml", "<sst>" + sst + "</sst>"},
    };
  }
};

// Hostile or odd workbooks a site might be handed, each a seed.
std::vector<Entries> HandMadeSeeds() {
  std::vector<Entries> seeds;
  auto add = [&seeds](auto change) {
    Skeleton s;
    change(s);
    seeds.push_back(s.Parts());
  };
  add([](Skeleton&) {});
  add([](Skeleton& s) {
    s.sheetData =
        "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c><c r=\"A0\"><v>2</v></c><c><v>3</v></c>"
        "<c r=\"A99999999999\"><v>4</v></c><c r=\"$B$1\" t=\"s\"><v>4294967296</v></c>"
        "<c r=\"C1\" t=\"s\"><v>-1</v></c><c r=\"D1\" t=\"s\"><v>x</v></c></row>"
        "<row r=\"-5\"><c r=\"A2\"/></row><row><c r=\"B2\"><f>R[-1]C</f></c></row>"
        "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><r><t>a</t></r></is></c></row>"
        "<row r=\"2147483647\"/>";
  });
  add([](Skeleton& s) {
    s.sheetData =
        "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\" ref=\"A2:A99999999\">A1+1</f></c>"
        "<c r=\"B2\"><f t=\"shared\" si=\"7\"/></c><c r=\"C2\"><f>SUM(S!A1:A1048576)+'x'!A1</f>"
        "</c></row><row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/></c></row>";
    s.sheetTail =
        "<mergeCells count=\"9\"><mergeCell ref=\"A1:\"/><mergeCell ref=\":\"/>"
        "<mergeCell ref=\"ZZZZ1:A1\"/><mergeCell ref=\"B2:A1\"/></mergeCells>"
        "<rowBreaks><brk id=\"-1\"/><brk id=\"99999999\" man=\"1\"/></rowBreaks>";
  });
  add([](Skeleton& s) { s.sst = "<si/><si><t/></si><si><r/></si>"; });
  add([](Skeleton& s) {
    std::string deep;
    for (int i = 0; i < 20000; ++i)
      deep += "<r>";
    s.sst = "<si>" + deep + "</si>";  // not well-formed: refused when read
  });
  add([](Skeleton& s) {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
      deep = "<r>" + deep + "</r>";
    s.sst = "<si>" + deep + "</si>";
  });
  add([](Skeleton& s) { s.sheetTarget = "../../../../etc/passwd"; });
  add([](Skeleton& s) { s.sheetTarget = "/xl/worksheets/sheet1.xml"; });
  add([](Skeleton& s) { s.sheetTarget = "workbook.xml"; });
  add([](Skeleton& s) { s.sheetTarget = "sharedStrings.xml"; });
  add([](Skeleton& s) {
    s.sheets =
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"s\" sheetId=\"2\" "
        "r:id=\"rId1\"/><sheet sheetId=\"3\"/><sheet name=\"\" r:id=\"rId2\"/>";
  });
  seeds.push_back(Skeleton().Parts());
  seeds.back().erase("xl/sharedStrings.xml");
  return seeds;
}

std::vector<std::string> SeedCorpus(const test::TempDir& dir) {
  std::vector<std::string> seeds;
  for (const auto& entry : fs::directory_iterator(KORVA_TEMPLATE_DIR))
    if (entry.path().extension() == ".xlsx") seeds.push_back(test::FileBytes(entry.path()));
  seeds.push_back(test::FileBytes(test::MakeFixture(dir.File("fixture.xlsx"))));
  for (const auto& parts : HandMadeSeeds())
    seeds.push_back(Zipped(dir, parts));
  return seeds;
}

// Tokens that steer mutations of XML parts toward the reader's corners.
const char* const kTokens[] = {
    "<c r=\"A0\">",
    " t=\"s\"",
    "<v>99999</v>",
    "<f>SUM(R[-9999999]C)</f>",
    "<row r=\"0\">",
    "</row>",
    "&#0;",
    "<![CDATA[",
    ":",
    "$",
    "2147483648",
    "-1",
    "<!DOCTYPE x>",
    "\xff\xfe",
    "r=\"XFD1048576\"",
    "<mergeCell ref=\"A1:XFD1048576\"/>",
    "<is><t>x</t></is>",
    "\"",
};

void Mutate(std::string& bytes, std::mt19937& rng) {
  auto pick = [&rng](size_t n) {
    return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
  };
  const int ops = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < ops; ++i) {
    switch (pick(5)) {
      case 0:
        if (!bytes.empty()) bytes[pick(bytes.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:
        bytes.resize(pick(bytes.size() + 1));
        break;
      case 2:
        bytes.insert(pick(bytes.size() + 1),
                     std::string(1 + pick(16), static_cast<char>(pick(256))));
        break;
      case 3:
        bytes.insert(pick(bytes.size() + 1), kTokens[pick(std::size(kTokens))]);
        break;
      default:
        if (bytes.size() >= 4)
          bytes.replace(pick(bytes.size() - 3), 4,
                        pick(2) ? "\xff\xff\xff\x7f" : std::string(4, '\0'));
    }
  }
}

// A mutation inside one part of the seed, zipped again so that the reader
// gets past the container to the XML; or, every third time, of the file.
std::string Mutant(const test::TempDir& dir, const std::string& seed, std::mt19937& rng) {
  std::string bytes = seed;
  if (rng() % 3 == 0) {
    Mutate(bytes, rng);
    return bytes;
  }
  const std::string path = dir.File("seed.xlsx");
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << seed; }
  Entries parts = test::ZipEntries(path);
  if (parts.empty()) {
    Mutate(bytes, rng);
    return bytes;
  }
  auto it = std::next(parts.begin(), static_cast<long>(rng() % parts.size()));
  Mutate(it->second, rng);
  return Zipped(dir, parts);
}

long PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

TEST(XlsxFuzz, ReaderSurvivesSeedsAndMutations) {
  test::TempDir dir;
  const auto seeds = SeedCorpus(dir);
  ASSERT_GE(seeds.size(), 15u);
  for (const auto& seed : seeds)
    Feed(seed);
  {
    // One part expanding far beyond the caps: refused before it is read.
    Entries parts = Skeleton().Parts();
    parts["xl/media/zeros.bin"] = std::string(70u << 20, '\0');
    Feed(Zipped(dir, parts));
  }
  const int runs = EnvOr("KORVA_FUZZ_RUNS", 2500);
  const auto budget = std::chrono::seconds(EnvOr("KORVA_FUZZ_SECONDS", 20));
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(20261130);
  int done = 0;
  for (; done < runs && std::chrono::steady_clock::now() - start < budget; ++done)
    Feed(Mutant(dir, seeds[done % seeds.size()], rng));
  std::printf("fuzz: %zu seeds, %d mutations, peak memory %ld MiB\n", seeds.size(), done,
              PeakMemoryMiB());
  EXPECT_GT(done, 0);
  EXPECT_LT(PeakMemoryMiB(), 1024);
}

// Found by the fuzz run: row numbers outside the sheet made inserting rows
// overflow. Such a sheet now reads as damaged; numbers the layer only carries
// along (page breaks, sheet-local names) no longer overflow when shifted.
TEST(XlsxFuzz, NumbersBeyondTheSheetFailCleanly) {
  test::TempDir dir;
  for (const char* row : {"2147483647", "1048577", "-5"}) {
    Skeleton s;
    s.sheetData += "<row r=\"" + std::string(row) + "\"><c r=\"A3\"><v>1</v></c></row>";
    test::WriteZip(dir.File("rows.xlsx"), s.Parts());
    Application app;
    Workbook* wb = app.Workbooks().Open(dir.File("rows.xlsx"), false);
    ASSERT_NE(wb, nullptr) << row;
    ClearErr();
    EXPECT_EQ(wb->Worksheets(1)->Range("A1", "C3").Value().Rows(), 0) << row;
    EXPECT_EQ(Err().number, 1004) << row;
    EXPECT_FALSE(wb->Worksheets(1)->Rows(1).Insert(xlShiftDown)) << row;
  }
  Skeleton s;
  s.sheetTail = "<rowBreaks><brk id=\"2147483647\" man=\"1\"/></rowBreaks>";
  Entries parts = s.Parts();
  const std::string name = "localSheetId=\"0\"";
  parts["xl/workbook.xml"].replace(parts["xl/workbook.xml"].find(name), name.size(),
                                   "localSheetId=\"2147483647\"");
  test::WriteZip(dir.File("ids.xlsx"), parts);
  Application app;
  Workbook* wb = app.Workbooks().Open(dir.File("ids.xlsx"), false);
  ASSERT_NE(wb, nullptr);
  Worksheet* ws = wb->Worksheets(1);
  EXPECT_TRUE(ws->Rows(1).Insert(xlShiftDown));
  EXPECT_NE(ws->Copy(ws), nullptr);
  EXPECT_TRUE(wb->Close(true, dir.File("ids-out.xlsx")));
}

}  // namespace korva::xlsx
