// Runs the layer's two fuzz entries over the seed corpus and a bounded
// number of deterministic mutations of it. The reader entry gets workbook
// files: the report templates, the test fixture, hand-made hostile
// workbooks and the workbooks of tests/xlsx/corpus/parts zipped; its
// mutations are byte flips, truncations, inserted and overwritten bytes, in
// the file itself and inside single parts that are zipped again. The parts
// entry gets the same workbooks as parts text, mutated as text with the
// tokens of tests/xlsx/corpus/ooxml.dict. A crash or a sanitizer report
// fails the test; so does peak memory beyond a fixed bound.
// KORVA_FUZZ_RUNS and KORVA_FUZZ_SECONDS widen the budget for a longer
// local run; KORVA_FUZZ_EXPORT=DIR writes every seed into DIR/file and
// DIR/parts as a corpus for the libFuzzer builds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "data/engine/errinfo.h"
#include "fixture.h"
#include "fuzz_entries.h"
#include "support/temp_dir.h"

namespace korva::xlsx {

namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::Skeleton;

int EnvOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

const fs::path kCorpus = fs::path(KORVA_SOURCE_DIR) / "tests/xlsx/corpus";

void Feed(const std::string& bytes) {
  (void)fuzz::WorkbookFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FeedParts(const std::string& text) {
  (void)fuzz::WorkbookParts(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The parts seeds kept in the repository, in name order.
std::vector<std::string> CorpusParts() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kCorpus / "parts"))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const auto& f : files)
    out.push_back(test::FileBytes(f.string()));
  return out;
}

// The values of the dictionary's lines (name="value", with \\, \" and \xNN).
std::vector<std::string> DictionaryTokens() {
  std::vector<std::string> tokens;
  std::istringstream lines(test::FileBytes((kCorpus / "ooxml.dict").string()));
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || line.back() != '"') continue;
    std::string token;
    for (size_t i = open + 1; i + 1 < line.size(); ++i) {
      if (line[i] == '\\' && i + 2 < line.size()) {
        ++i;
        if (line[i] == 'x' && i + 2 < line.size()) {
          token += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
          i += 2;
          continue;
        }
      }
      token += line[i];
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Every seed of both entries as a corpus for libFuzzer, when asked for.
void Export(const char* kind, const std::vector<std::string>& seeds) {
  const char* dir = std::getenv("KORVA_FUZZ_EXPORT");
  if (!dir || !*dir) return;
  const fs::path folder = fs::path(dir) / kind;
  fs::create_directories(folder);
  for (size_t i = 0; i < seeds.size(); ++i)
    std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << seeds[i];
}

std::string Zipped(const test::TempDir& dir, const Entries& entries) {
  const std::string path = dir.File("zipped.xlsx");
  fs::remove(path);
  test::WriteZip(path, entries);
  return test::FileBytes(path);
}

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
  for (const auto& text : CorpusParts()) {
    const std::string path = dir.File("corpus.xlsx");
    (void)test::ZipParts(path, test::ParseParts(text));
    seeds.push_back(test::FileBytes(path));
  }
  return seeds;
}

// The parts seeds: the corpus, then every workbook of the reader's seeds
// that is a zip, as parts text.
std::vector<std::string> PartsSeeds(const test::TempDir& dir,
                                    const std::vector<std::string>& files) {
  std::vector<std::string> seeds = CorpusParts();
  const std::string path = dir.File("seed.xlsx");
  for (const auto& bytes : files) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    const Entries parts = test::ZipEntries(path);
    if (!parts.empty() && parts.size() <= 64)
      seeds.push_back(test::JoinParts(test::PartList(parts.begin(), parts.end())));
  }
  return seeds;
}

// Tokens that steer mutations of XML parts toward the reader's corners; the
// dictionary's are added to them.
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

void Mutate(std::string& bytes, std::mt19937& rng, const std::vector<std::string>& tokens) {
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
        bytes.insert(pick(bytes.size() + 1), tokens[pick(tokens.size())]);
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
std::string Mutant(const test::TempDir& dir, const std::string& seed, std::mt19937& rng,
                   const std::vector<std::string>& tokens) {
  std::string bytes = seed;
  if (rng() % 3 == 0) {
    Mutate(bytes, rng, tokens);
    return bytes;
  }
  const std::string path = dir.File("seed.xlsx");
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << seed; }
  Entries parts = test::ZipEntries(path);
  if (parts.empty()) {
    Mutate(bytes, rng, tokens);
    return bytes;
  }
  auto it = std::next(parts.begin(), static_cast<long>(rng() % parts.size()));
  Mutate(it->second, rng, tokens);
  return Zipped(dir, parts);
}

long PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

std::vector<std::string> Tokens() {
  std::vector<std::string> tokens(std::begin(kTokens), std::end(kTokens));
  for (auto& t : DictionaryTokens())
    tokens.push_back(std::move(t));
  return tokens;
}

// Feeds mutations made by `mutant` (run n gets seed n) within the budget and
// reports how many went; peak memory stays bounded.
template <typename Mutant>
void RunMutations(const char* what, size_t seeds, unsigned seed, Mutant mutant) {
  const int runs = EnvOr("KORVA_FUZZ_RUNS", 2000);
  const auto budget = std::chrono::seconds(EnvOr("KORVA_FUZZ_SECONDS", 12));
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(seed);
  int done = 0;
  for (; done < runs && std::chrono::steady_clock::now() - start < budget; ++done)
    mutant(static_cast<size_t>(done) % seeds, rng);
  std::printf("fuzz %s: %zu seeds, %d mutations, peak memory %ld MiB\n", what, seeds, done,
              PeakMemoryMiB());
  EXPECT_GT(done, 0);
  EXPECT_LT(PeakMemoryMiB(), 1024);
}

TEST(XlsxFuzz, ReaderSurvivesSeedsAndMutations) {
  test::TempDir dir;
  const auto seeds = SeedCorpus(dir);
  ASSERT_GE(seeds.size(), 20u);
  Export("file", seeds);
  for (const auto& seed : seeds)
    Feed(seed);
  {
    // One part expanding far beyond the caps: refused before it is read.
    Entries parts = Skeleton().Parts();
    parts["xl/media/zeros.bin"] = std::string(70u << 20, '\0');
    Feed(Zipped(dir, parts));
  }
  const auto tokens = Tokens();
  RunMutations("file", seeds.size(), 20261130,
               [&](size_t i, std::mt19937& rng) { Feed(Mutant(dir, seeds[i], rng, tokens)); });
}

// The parts entry: what the relationships, content types, sheets and
// numbers of a workbook say, with the zip always sound.
TEST(XlsxFuzz, PartsSurviveSeedsAndMutations) {
  test::TempDir dir;
  const auto seeds = PartsSeeds(dir, SeedCorpus(dir));
  ASSERT_GE(seeds.size(), 20u);
  Export("parts", seeds);
  for (const auto& seed : seeds)
    FeedParts(seed);
  const auto tokens = Tokens();
  RunMutations("parts", seeds.size(), 20261214, [&](size_t i, std::mt19937& rng) {
    std::string text = seeds[i];
    Mutate(text, rng, tokens);
    FeedParts(text);
  });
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
