// The instruction sheet workbook: cover, pages of ten rows below manual
// breaks, the sheet it opens on, and what a spreadsheet program prints.
#include "instruction_seed.h"
#include "report_fixture.h"
#include "reports/instruction_sheet.h"
#include "xlsx/fixture.h"
#include "xlsx/png_bytes.h"

namespace korva::test {

namespace {

class InstructionReport : public ReportTest {
 protected:
  std::string Run(bool fromCover) {
    EXPECT_EQ(帳票_作業指示書::PrintSijisyo(Tou{1, "A棟"}, fromCover, options),
              reports::RunResult::Done);
    EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
    return Working("コルバ");
  }
};

struct SheetState {
  std::vector<std::string> names;
  std::vector<bool> visible;
  std::string active;
  int breaks = -1;
};

SheetState Sheets(const std::string& path) {
  SheetState s;
  xlsx::Application app;
  xlsx::Workbook* wb = app.Workbooks().Open(path, true);
  if (!wb) return s;
  for (int i = 1; i <= wb->WorksheetCount(); ++i) {
    s.names.push_back(wb->Worksheets(i)->Name());
    s.visible.push_back(wb->Worksheets(i)->Visible());
  }
  if (wb->ActiveSheet()) s.active = wb->ActiveSheet()->Name();
  if (xlsx::Worksheet* out = wb->Worksheets("作業指示書2")) s.breaks = out->HPageBreaks().Count();
  return s;
}

// Stores `bytes` as the site plan of building 1's cover.
bool StorePlan(const std::vector<uint8_t>& bytes) {
  return DataDb.Execute("UPDATE [作業指示書表紙] SET [作業所平面図]=? WHERE [棟区分]=1",
                        {engine::Value(bytes)});
}

// Parts of the saved workbook that hold pictures.
std::vector<std::string> PictureParts(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : test::ZipEntries(path))
    if (name.starts_with("xl/drawings/") || name.starts_with("xl/media/")) names.push_back(name);
  return names;
}

}  // namespace

TEST_F(InstructionReport, ElevenRowsGiveTwoPagesAndTheCoverItsCells) {
  ASSERT_TRUE(SeedSiji(11));
  ASSERT_TRUE(SeedCover());
  const std::string path = Run(false);
  EXPECT_EQ(services.Opened(), std::vector<std::string>{path});
  const SheetState s = Sheets(path);
  ASSERT_EQ(s.names, (std::vector<std::string>{"作業指示書2", "作業指示書表紙", "作業指示書"}));
  EXPECT_EQ(s.visible, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(s.active, "作業指示書2");
  EXPECT_EQ(s.breaks, 1);

  const xlsx::Array p = ReadBlock(path, "作業指示書2", "A1", "I116");
  ASSERT_EQ(p.Rows(), 116);
  for (int top : {0, 58}) {
    EXPECT_EQ(p(top + 7, 1).AsText(), kTitle) << top;
    EXPECT_EQ(p(top + 6, 4).AsText(), kHeading) << top;
  }
  // Row 1 of page 1 in block rows 10 to 13.
  EXPECT_EQ(p(10, 1).AsText(), "業者1");
  EXPECT_EQ(p(10, 3).AsText(), "鳶工");
  EXPECT_EQ(p(13, 1).AsText(), "責任者1");
  EXPECT_EQ(p(13, 2).AsReal(), 1.0);
  EXPECT_EQ(p(10, 4).AsText(), "2F柱組立1");
  EXPECT_EQ(p(10, 5).AsText(), "注記1");
  EXPECT_EQ(p(10, 7).AsText(), "安全1");
  EXPECT_EQ(p(13, 4).AsText(), "片付け");
  // Row 10 (型枠大工, work type 4) ends page 1; row 11 opens page 2.
  EXPECT_EQ(p(55, 1).AsText(), "業者10");
  EXPECT_EQ(p(55, 3).AsText(), "型枠大工");
  EXPECT_EQ(p(68, 1).AsText(), "業者11");
  EXPECT_EQ(p(68, 3).AsText(), "鉄筋工");
  EXPECT_EQ(p(71, 2).AsReal(), 11.0);
  EXPECT_TRUE(p(73, 1).IsNull());  // the rest of page 2 stays empty

  const xlsx::Array c = ReadBlock(path, "作業指示書表紙", "A1", "Q56");
  ASSERT_EQ(c.Rows(), 56);
  EXPECT_EQ(c(5, 3).AsText(), kTitle);
  EXPECT_EQ(c(5, 12).AsText(), kHeading);
  EXPECT_EQ(c(7, 3).AsText(), "無災害");
  EXPECT_EQ(c(11, 3).AsText(), "品質第一");
  EXPECT_EQ(c(15, 16).AsText(), "青");
  EXPECT_EQ(c(19, 3).AsText(), "丸山建材");
  EXPECT_EQ(c(19, 11).AsReal(), 3.0);
  EXPECT_EQ(c(19, 12).AsText(), "25tラフター");
  EXPECT_EQ(c(19, 16).AsText(), "佐藤");
  EXPECT_EQ(c(27, 3).AsText(), "最後の業者");
  EXPECT_EQ(c(35, 3).AsText(), "安全大会");
  EXPECT_EQ(c(35, 11).AsText(), "全員参加");
}

TEST_F(InstructionReport, OpensOnTheSheetItWasPrintedFrom) {
  // Without pages the cover is the only visible sheet, from either screen.
  for (bool fromCover : {false, true}) {
    const std::string path = Run(fromCover);
    const SheetState s = Sheets(path);
    EXPECT_EQ(s.names, (std::vector<std::string>{"作業指示書表紙", "作業指示書"}));
    EXPECT_EQ(s.active, "作業指示書表紙") << fromCover;
    EXPECT_EQ(flg_Hyoushi, fromCover);
  }
  ASSERT_TRUE(SeedSiji(3));
  for (bool fromCover : {false, true}) {
    const SheetState s = Sheets(Run(fromCover));
    EXPECT_EQ(s.active, fromCover ? "作業指示書表紙" : "作業指示書2");
    EXPECT_EQ(s.breaks, 0);
  }
}

TEST_F(InstructionReport, BuildingWithoutCoverRowKeepsTheFormsCells) {
  const std::string path = Run(false);
  const xlsx::Array c = ReadBlock(path, "作業指示書表紙", "A1", "Q56");
  ASSERT_EQ(c.Rows(), 56);
  EXPECT_EQ(c(5, 3).AsText(), kTitle);
  EXPECT_EQ(c(5, 12).AsText(), kHeading);
  EXPECT_EQ(c(5, 2).AsText(), "工事名称");
  EXPECT_EQ(c(18, 3).AsText(), "搬入業者");
  EXPECT_TRUE(c(7, 3).IsNull());
}

TEST_F(InstructionReport, PrintsOnePagePerBlockAndMinutesWithTwoDigits) {
  if (!HaveTool("soffice") || !HaveTool("pdftotext"))
    GTEST_SKIP() << "LibreOffice or poppler missing";
  ASSERT_TRUE(SeedSiji(11));
  ASSERT_TRUE(SeedCover());
  options.pdf = true;
  ASSERT_EQ(帳票_作業指示書::PrintSijisyo(Tou{1, "A棟"}, false, options), reports::RunResult::Done);
  EXPECT_TRUE(services.Texts().empty()) << services.Texts()[0];
  const std::string pdf = (site / "コルバ.pdf").string();
  EXPECT_EQ(services.Opened(), std::vector<std::string>{pdf});
  ASSERT_TRUE(fs::exists(Working("コルバ")));
  // The hidden page template is not printed: the first page, then the cover.
  const auto pages = PdfPages(dir, pdf);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("業者10"), std::string::npos);
  EXPECT_EQ(pages[0].find("業者11"), std::string::npos);
  EXPECT_NE(pages[1].find("業者11"), std::string::npos);
  EXPECT_NE(pages[1].find("本町ビル新築工事"), std::string::npos);
  EXPECT_NE(pages[2].find("丸山建材"), std::string::npos);

  ShownSheet cover(dir, Working("コルバ"), "作業指示書表紙");
  ASSERT_TRUE(cover.Loaded());
  EXPECT_EQ(cover.At(19, 4), "8");
  EXPECT_EQ(cover.At(19, 6), "00");
  EXPECT_EQ(cover.At(19, 10), "05");
  EXPECT_EQ(cover.At(35, 10), "30");
}

// The clerk's site plan lands in the cover's box "■ 作業所配置図", and a
// spreadsheet program prints it; counts print as whole numbers, an empty
// delivery row without a count.
TEST_F(InstructionReport, SitePlanIsPrintedInTheCoversBox) {
  ASSERT_TRUE(SeedCover());
  ASSERT_TRUE(
      DataDb.Execute("UPDATE [作業指示書表紙] SET [搬入台数1]=13, [搬入台数2]=0 WHERE [棟区分]=1"));
  const auto plan = test::TestPng(600, 400);
  ASSERT_TRUE(StorePlan(plan));
  const std::string path = Run(true);
  auto parts = test::ZipEntries(path);
  EXPECT_EQ(parts["xl/media/image1.png"], std::string(plan.begin(), plan.end()));
  EXPECT_NE(parts["xl/drawings/drawing1.xml"].find("name=\"作業所配置図\""), std::string::npos);
  const xlsx::Array c = ReadBlock(path, "作業指示書表紙", "A1", "Q56");
  ASSERT_EQ(c.Rows(), 56);
  EXPECT_EQ(c(19, 11).AsReal(), 13.0);
  EXPECT_TRUE(c(20, 11).IsNull()) << "an empty delivery row prints no count";
  EXPECT_TRUE(c(27, 11).IsNull());

  if (!HaveTool("soffice") || !HaveTool("pdfimages"))
    GTEST_SKIP() << "LibreOffice or poppler missing";
  options.pdf = true;
  ASSERT_EQ(帳票_作業指示書::PrintSijisyo(Tou{1, "A棟"}, true, options), reports::RunResult::Done);
  const std::string pdf = (site / "コルバ.pdf").string();
  const std::string list = (dir.path() / "images.txt").string();
  ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + list + "'").c_str()), 0);
  // Two heading lines, then one line per image: the plan, 600 x 400.
  std::istringstream lines(FileText(list));
  std::vector<std::string> images;
  for (std::string line; std::getline(lines, line);)
    images.push_back(line);
  ASSERT_EQ(images.size(), 3u) << FileText(list);
  EXPECT_NE(images[2].find(" 600   400 "), std::string::npos) << images[2];
  const auto pages = PdfPages(dir, pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("作業所配置図"), std::string::npos);

  ShownSheet cover(dir, Working("コルバ"), "作業指示書表紙");
  ASSERT_TRUE(cover.Loaded());
  EXPECT_EQ(cover.At(19, 11), "13");
  EXPECT_EQ(cover.At(20, 11), "");
}

// Older data kept the plan as a metafile, which cannot be printed here:
// the cover prints with its box empty, as it does without a picture.
TEST_F(InstructionReport, PlanThatIsNoPngLeavesTheBoxEmpty) {
  ASSERT_TRUE(SeedCover());
  for (const std::vector<uint8_t>& stored :
       {std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 1, 2, 3, 4}, std::vector<uint8_t>{}}) {
    ASSERT_TRUE(StorePlan(stored));
    const std::string path = Run(false);
    EXPECT_TRUE(PictureParts(path).empty());
    EXPECT_EQ(ReadBlock(path, "作業指示書表紙", "C19", "C19")(1, 1).AsText(), "丸山建材");
  }
}

}  // namespace korva::test

namespace korva::test {

// The command line and the benchmarks build the sheet as the screen does,
// without a widget: from the last recorded day's log, every building's
// sheet cleared first, the fixed staff and idle trades left out; then it
// prints.
TEST_F(InstructionReport, TheSheetIsBuiltFromTheLogWithoutAScreen) {
  AppSql::NisshiRow worked;
  worked.棟区分 = 1;
  worked.日付 = kDay;
  worked.工種CD = 4;
  worked.職種CD = 10;
  worked.業者名 = "山田工業";
  worked.入力[0] = {engine::Currency::FromUnits(2), 0, "3F", "柱", 0, "型枠組立", 1};
  worked.入力[2] = {*engine::Currency::Parse("0.5"), 0, "4F", "", 0, "型枠解体", 1};
  AppSql::NisshiRow idle = worked;
  idle.職種CD = 11;
  idle.入力 = {};
  AppSql::NisshiRow staff = worked;
  staff.工種CD = 11;
  staff.職種CD = 65;
  for (const auto& r : {worked, idle, staff})
    ASSERT_TRUE(AppSql::InsNisshi(r));
  ASSERT_TRUE(SeedSiji(3));  // building 1's sheet of an earlier day

  std::string day;
  int count = -1;
  ASSERT_EQ(sheet::BuildSheet(Tou{1, "A棟"}, day, count), sheet::Fault::None);
  EXPECT_EQ(day, kDay);
  EXPECT_EQ(count, 1);
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelSiji(rs, 1, 0, 0));
  ASSERT_EQ(rs.RecordCount(), 1u);
  const AppSql::SijiRow row = AppSql::SijiReader(rs).Read();
  EXPECT_EQ(row.業者名, "山田工業");
  EXPECT_EQ(row.予定人工, *engine::Currency::Parse("2.5"));
  EXPECT_EQ(row.入力[0].階 + row.入力[0].内容補足 + row.入力[0].作業内容, "3F柱型枠組立");
  EXPECT_EQ(row.入力[2].作業内容, "型枠解体");
  rs.Close();
  Run(false);

  // A failed step names its table in the system's words.
  ASSERT_TRUE(DataDb.Execute("DROP TABLE [管理情報]"));
  EXPECT_EQ(sheet::BuildSheet(Tou{1, "A棟"}, day, count), sheet::Fault::KanriRead);
  EXPECT_EQ(sheet::FaultText(sheet::Fault::KanriRead), "管理情報テーブルの読込に失敗しました.");
  EXPECT_EQ(count, 0);
}

}  // namespace korva::test
