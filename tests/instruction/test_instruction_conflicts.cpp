// Two PCs on one site file: the other PC ("事務所2", its own connection)
// changes the cover page or the day's log row while this PC's cover page or
// instruction sheet shows them. Its change is never written over unseen:
// the cover's save is guarded by the row's 版, the sheet's mirror into the
// log by the values the sheet read.
#include "app/grid/grid.h"
#include "data/app_sql_guard.h"
#include "instruction/c020_sub_plan.h"
#include "instruction/cover_fixture.h"
#include "support/other_pc.h"

namespace korva::test {
namespace {

using C = C020_表紙入力;

bool OpenAgain(engine::Database& db) {
  return db.Open(DataDbPath);
}

class CoverConflicts : public CoverTest {
 protected:
  void SetUp() override {
    CoverTest::SetUp();
    AppSql::HyoushiRow row;
    row.棟区分 = 1;
    row.header[0] = "無事故";
    row.gyouji[0].本日行事 = "安全朝礼";
    ASSERT_TRUE(AppSql::InsHyoushi(row));
    ASSERT_TRUE(other.Open(OpenAgain));
  }
  // The other PC saves the cover as its cover page does.
  void OtherSaves(const std::function<void(AppSql::HyoushiRow&)>& change) {
    other.Do([&] {
      engine::Recordset rs;
      ASSERT_TRUE(AppSql::SelHyoushi(rs, 1));
      AppSql::HyoushiRow row = AppSql::HyoushiReader(rs).Read();
      const int version = AppSql::RowVersion(rs);
      rs.Close();
      change(row);
      EXPECT_EQ(AppSql::UpdHyoushi(row, version), AppSql::SaveResult::Saved);
    });
  }
  OtherPc other;
};

TEST_F(CoverConflicts, AFieldTheOtherPcChangedAsksAndTheAnswerDecides) {
  for (const ConflictChoice choice : {ConflictChoice::KeepMine, ConflictChoice::TakeTheirs}) {
    const bool mine = choice == ConflictChoice::KeepMine;
    SCOPED_TRACE(mine ? "mine" : "theirs");
    ASSERT_TRUE(DataDb.Execute(
        "UPDATE [作業指示書表紙] SET [安全目標]='無事故', [搬入業者1]=NULL, [本日行事2]=NULL"));
    C& c = OpenCover();
    OtherSaves([](AppSql::HyoushiRow& r) {
      r.header[0] = "無災害";
      r.han[0].搬入業者 = "鈴木運送";
    });
    c.txtSaftyBase()->setText("安全第一");
    TypeCell(*c.spHan(1), C::kColGyouji, 2, "避難訓練");  // nobody else's field
    svc.QueueConflictChoice(choice);
    svc.OnConflict([](const ConflictRequest& r) {
      EXPECT_EQ(Cover("安全目標").AsText(), "無災害") << "nothing written before the answer";
      EXPECT_EQ(Items(r), (std::vector<std::string>{"安全目標: 無災害 / 安全第一",
                                                    "搬入業者1: 鈴木運送 / "}));
    });
    EXPECT_TRUE(CloseCover());
    svc.OnConflict(nullptr);
    EXPECT_EQ(Cover("安全目標").AsText(), mine ? "安全第一" : "無災害");
    EXPECT_EQ(Cover("搬入業者1").AsText(), mine ? "" : "鈴木運送");
    EXPECT_EQ(Cover("本日行事2").AsText(), mine ? "避難訓練" : "");
    EXPECT_EQ(CoverRows(), 1);
    EXPECT_TRUE(svc.Texts().empty());
  }
  EXPECT_EQ(svc.Conflicts().size(), 2u);
}

TEST_F(CoverConflicts, TakingTheStoredCoverShowsIt) {
  C& c = OpenCover();
  OtherSaves([](AppSql::HyoushiRow& r) { r.header[0] = "無災害"; });
  c.txtSaftyBase()->setText("安全第一");
  svc.QueueConflictChoice(ConflictChoice::TakeTheirs);
  int printed = 0;
  c.SetPrinter([&](const Tou&) { ++printed; });
  c.Print();
  EXPECT_EQ(printed, 1) << "the stored cover is printed";
  EXPECT_EQ(c.txtSaftyBase()->text(), "無災害");
  EXPECT_EQ(Cover("安全目標").AsText(), "無災害");
}

TEST_F(CoverConflicts, ANewSitePlanFromTheOtherPcIsNoConflict) {
  C& c = OpenCover();
  other.Do([&] {
    C020_Sub plan(nullptr, 1);
    plan.Load();
    svc.SetClipboardImage(Png(Plan(40, 30, Qt::blue)));
    plan.Paste();
  });
  const auto picture = Cover("作業所平面図").AsBytes();
  ASSERT_FALSE(picture.empty());
  c.txtSaftyBase()->setText("安全第一");
  EXPECT_TRUE(CloseCover());
  EXPECT_TRUE(svc.Conflicts().empty());
  EXPECT_EQ(Cover("安全目標").AsText(), "安全第一");
  EXPECT_EQ(Cover("作業所平面図").AsBytes(), picture);
}

class SheetConflicts : public InstructionTest {
 protected:
  void SetUp() override {
    InstructionTest::SetUp();
    Put(4, 10, "山田工業", {{"1.5", "3F", "柱", "型枠組立"}});
    ASSERT_TRUE(other.Open(OpenAgain));
  }
  // The other PC's daily input changes the day's contractor of (4, 10).
  void OtherChangesContractor(const std::string& name) {
    other.Do([&] {
      std::vector<AppSql::CellConflict> conflicts;
      EXPECT_EQ(AppSql::SaveNisshiCells(
                    {0, kDay, 4, 10}, {{"業者名", engine::Value("山田工業"), engine::Value(name)}},
                    conflicts),
                AppSql::SaveResult::Saved);
    });
  }
  OtherPc other;
};

TEST_F(SheetConflicts, AnEditElsewhereInTheBlockLeavesTheOtherPcsContractor) {
  Open();
  OtherChangesContractor("鈴木組");
  Type(C010_作業指示書::kColHinsitu, 2, "型枠の建入れ確認");
  EXPECT_TRUE(svc.Conflicts().empty());
  EXPECT_EQ(Nisshi(10, "業者名").AsText(), "鈴木組");
  EXPECT_EQ(Siji(10, "内容コメント1").AsText(), "型枠の建入れ確認");
}

TEST_F(SheetConflicts, AContractorChangedOnBothAsksAndTheAnswerDecides) {
  for (const ConflictChoice choice : {ConflictChoice::KeepMine, ConflictChoice::TakeTheirs}) {
    const bool mine = choice == ConflictChoice::KeepMine;
    SCOPED_TRACE(mine ? "mine" : "theirs");
    Open();
    OtherChangesContractor("鈴木組");
    svc.QueueConflictChoice(choice);
    svc.OnConflict([](const ConflictRequest& r) {
      EXPECT_EQ(Nisshi(10, "業者名").AsText(), "鈴木組") << "nothing written before the answer";
      EXPECT_EQ(Items(r), std::vector<std::string>{"業者名: 鈴木組 / 田中建設"});
    });
    // The block shows another contractor than the log row it read (the
    // cell is not typed into; a refill puts the sheet's value there).
    Sp().SetText(C010_作業指示書::kColGyousya, 3, "田中建設");
    Type(C010_作業指示書::kColHinsitu, 2, mine ? "建入れ確認" : "かぶり厚確認");
    svc.OnConflict(nullptr);
    const std::string kept = mine ? "田中建設" : "鈴木組";
    EXPECT_EQ(Nisshi(10, "業者名").AsText(), kept);
    EXPECT_EQ(Siji(10, "業者名").AsText(), kept);
    EXPECT_EQ(Cell(C010_作業指示書::kColGyousya, 3).toStdString(), kept);
    screen.reset();
    ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [業者名]='山田工業'"));
  }
  EXPECT_TRUE(svc.Texts().empty());
}

}  // namespace
}  // namespace korva::test
