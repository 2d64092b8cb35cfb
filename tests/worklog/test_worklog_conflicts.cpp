// Two PCs on one site (a file, or built for the server a site there): the
// other PC ("事務所2", its own connection)
// saves cells of the shown day through AppSql while this PC's work log shows
// it. The same cell changed meanwhile asks which value to keep, with nothing
// written before the answer; different cells of one row are both kept
// without asking. With KORVA_SHOT_DIR set, the dialog over the log is
// written to <dir>/<width>x<height>/b010_worklog_conflict.png.
#include <QDir>
#include <QPainter>
#include <QTest>

#include "app/conflict_dialog.h"
#include "app/grid/grid.h"
#include "app/widgets/number_box.h"
#include "data/app_sql_guard.h"
#include "data/fixture.h"
#include "grid/grid_test_util.h"
#include "support/other_pc.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/b050_daily_input.h"
#include "worklog/worklog_state.h"

namespace korva::test {
namespace {

using engine::Value;

constexpr const char* kDay = "2024/06/05";

void RunEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

class WorkLogConflicts : public SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PutDay();
    ASSERT_TRUE(other.Open(OpenOther));
  }
  void TearDown() override {
    screen.reset();
    LastRecordDay.clear();
    NippouEntered = false;
    SiteTest::TearDown();
  }
  static AppSql::NisshiRow Row(int kou, int syoku, const char* ninku) {
    AppSql::NisshiRow r = LogRow(0, kDay, kou, syoku, ninku, "");
    r.入力[0].表示 = 1;
    return r;
  }
  // The day: one trade with a row, the day information with weather and
  // the highest temperature.
  static void PutDay() {
    ASSERT_TRUE(AppSql::InsNisshi(Row(4, 10, "3.0")));
    auto info = Row(11, 65, "1.0");
    info.天候 = "晴";
    info.最高気温 = 25;
    ASSERT_TRUE(AppSql::InsNisshi(info));
  }
  static long Count(const std::string& where) {
    Value v;
    EXPECT_TRUE(DataDb.QueryValue(v, "SELECT COUNT(*) FROM [作業日誌] WHERE " + where));
    return static_cast<long>(v.AsLong());
  }
  QString Cell(int col, int row) const { return screen->SpWork()->GetText(col, row); }
  static Value Field(int syoku, const std::string& column) {
    Value v;
    EXPECT_TRUE(DataDb.QueryValue(
        v, "SELECT [" + column + "] FROM [作業日誌] WHERE [日付]=? AND [職種CD]=?",
        {Value::DateText(kDay), syoku}));
    return v;
  }
  // The other PC saves one cell as its own work log does: guarded by the
  // value it saw.
  void OtherSaves(int kou, int syoku, const std::string& column, Value seen, Value typed) {
    other.Do([&] {
      std::vector<AppSql::CellConflict> conflicts;
      EXPECT_EQ(AppSql::SaveNisshiCells({0, kDay, kou, syoku}, {{column, seen, typed}}, conflicts),
                AppSql::SaveResult::Saved)
          << column;
    });
  }
  // Types into a materials cell (a paste for texts) and ends the edit.
  void Enter(int col, int row, const std::string& text) {
    Grid& g = *screen->SpWork();
    g.SetActiveCell(col, row);
    if (col == 13) {
      svc.SetClipboardText(text);
      (void)g.ClipboardPaste();
    } else {
      TypeInto(g, text.c_str());
      PressEnter(g);
    }
    RunEvents();
  }
  B010_作業日誌& OpenMaterials() {
    EXPECT_TRUE(AppSql::UpdKanriLastDate(kDay));
    screen = std::make_unique<B010_作業日誌>();
    screen->resize(1280, 900);
    screen->show();
    EXPECT_TRUE(screen->Load(Tou{}, "本町ビル新築工事"));
    screen->ChangeMode(true);
    return *screen;
  }

  ScriptedServices& svc = services;
  OtherPc other;
  std::unique_ptr<B010_作業日誌> screen;
};

TEST_F(WorkLogConflicts, TheSameCellAsksAndTheAnswerDecidesWhatIsStoredAndShown) {
  struct Case {
    const char* what;
    int col, row, kou, syoku;
    const char* column;
    Value seen, theirs;
    const char* typed;
    ConflictChoice choice;
    Value stored;
    const char* shown;
  };
  using C = ConflictChoice;
  const Case cases[] = {
      {"vehicles, mine", 10, 10, 4, 10, "大型", Value(0LL), Value(5LL), "7", C::KeepMine,
       Value(7LL), "7"},
      {"vehicles, theirs", 10, 10, 4, 10, "大型", Value(0LL), Value(5LL), "7", C::TakeTheirs,
       Value(5LL), "5"},
      {"temperature, mine", 9, 54, 11, 65, "最高気温", Value(25LL), Value(28LL), "30", C::KeepMine,
       Value(30LL), "30"},
      {"temperature, theirs", 9, 54, 11, 65, "最高気温", Value(25LL), Value(28LL), "30",
       C::TakeTheirs, Value(28LL), "28"},
      {"memo, mine", 13, 3, 11, 65, "メモ3", Value(), Value("資材搬入"), "清掃", C::KeepMine,
       Value("清掃"), "清掃"},
      {"memo, theirs", 13, 3, 11, 65, "メモ3", Value(), Value("資材搬入"), "清掃", C::TakeTheirs,
       Value("資材搬入"), "資材搬入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = svc.Conflicts().size();
    OpenMaterials();
    OtherSaves(c.kou, c.syoku, c.column, c.seen, c.theirs);
    svc.QueueConflictChoice(c.choice);
    bool asked = false;
    svc.OnConflict([&](const ConflictRequest& r) {
      asked = true;
      EXPECT_EQ(Field(c.syoku, c.column), c.theirs) << "nothing written before the answer";
      EXPECT_NE(r.what.find(kDay), std::string::npos) << r.what;
      EXPECT_EQ(Items(r), std::vector<std::string>{std::string(c.column) + ": " +
                                                   c.theirs.AsText() + " / " + c.typed});
    });
    Enter(c.col, c.row, c.typed);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Field(c.syoku, c.column), c.stored);
    EXPECT_EQ(Cell(c.col, c.row).toStdString(), c.shown);
    EXPECT_TRUE(svc.Messages().empty()) << svc.Messages()[0].text;
    // Saved again from this screen, the cell asks no more: it was read anew.
    svc.OnConflict(nullptr);
    Enter(c.col, c.row, c.col == 13 ? "片付け" : "9");
    EXPECT_EQ(Field(c.syoku, c.column).AsText(), c.col == 13 ? "片付け" : "9");
    EXPECT_EQ(svc.Conflicts().size(), before + 1);
    screen.reset();
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業日誌]"));
    PutDay();
  }
}

TEST_F(WorkLogConflicts, DifferentCellsOfOneRowAreBothKeptWithoutAsking) {
  B010_作業日誌& w = OpenMaterials();
  OtherSaves(4, 10, "特殊", Value(0LL), Value(4LL));
  OtherSaves(11, 65, "メモ1", Value(), Value("資材搬入"));
  OtherSaves(11, 65, "最低気温", Value(0LL), Value(12LL));
  Enter(10, 10, "7");
  Enter(13, 2, "清掃");
  Enter(9, 54, "31");
  EXPECT_TRUE(svc.Conflicts().empty());
  EXPECT_EQ(Field(10, "特殊").AsLong(), 4);
  EXPECT_EQ(Field(10, "大型").AsLong(), 7);
  EXPECT_EQ(Field(65, "メモ1").AsText(), "資材搬入");
  EXPECT_EQ(Field(65, "メモ2").AsText(), "清掃");
  EXPECT_EQ(Field(65, "最低気温").AsLong(), 12);
  EXPECT_EQ(Field(65, "最高気温").AsLong(), 31);
  EXPECT_EQ(Field(65, "天候").AsText(), "晴") << "a cell save writes its own column only";
  EXPECT_TRUE(w.DayChanged());
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(WorkLogConflicts, KeepingMineShowsTheOtherPcsOtherCellsOfTheRow) {
  OpenMaterials();
  OtherSaves(4, 10, "特殊", Value(0LL), Value(4LL));
  OtherSaves(4, 10, "大型", Value(0LL), Value(5LL));
  svc.QueueConflictChoice(ConflictChoice::KeepMine);
  Enter(10, 10, "7");
  EXPECT_EQ(Field(10, "大型").AsLong(), 7);
  EXPECT_EQ(Cell(9, 10), "4");
  EXPECT_EQ(Cell(10, 10), "7");
}

TEST_F(WorkLogConflicts, RowsMadeOrErasedOnTheOtherPc) {
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [大型]=5 WHERE [職種CD]=10"));
  OpenMaterials();
  // A trade the day had no row of: the other PC makes it with one vehicle
  // count; another count here joins that row, no second row, no question.
  OtherSaves(4, 12, "特殊", Value(), Value(2LL));
  Enter(10, 12, "3");
  EXPECT_TRUE(svc.Conflicts().empty());
  EXPECT_EQ(Count("[職種CD]=12"), 1);
  EXPECT_EQ(Field(12, "特殊").AsLong(), 2);
  EXPECT_EQ(Field(12, "大型").AsLong(), 3);
  EXPECT_EQ(Cell(9, 12), "2") << "the row shows what it holds now";

  // The other PC erased a trade this PC still shows with 5 vehicles: taking
  // the stored state leaves it erased.
  other.Do([] { ASSERT_TRUE(AppSql::DelNisshiSyokushu(0, kDay, 4, 10)); });
  svc.QueueConflictChoice(ConflictChoice::TakeTheirs);
  Enter(10, 10, "7");
  ASSERT_EQ(svc.Conflicts().size(), 1u);
  EXPECT_EQ(svc.Conflicts()[0].items[0].current, "");
  EXPECT_EQ(Count("[職種CD]=10"), 0);
  EXPECT_EQ(Cell(10, 10), "");
  // The row is now seen erased: a count typed into it makes it again.
  Enter(11, 10, "6");
  EXPECT_EQ(Field(10, "中型").AsLong(), 6);
  EXPECT_EQ(svc.Conflicts().size(), 1u);
}

// ---- The daily input: the whole row guarded by its 版 ----

class DailyConflicts : public WorkLogConflicts {
 protected:
  std::unique_ptr<B050_日報入力> OpenDaily(int syoku) {
    auto d = std::make_unique<B050_日報入力>(nullptr, 0, 0, kDay, 4, syoku, "型枠大工", "");
    EXPECT_TRUE(d->Load());
    return d;
  }
  // The other PC's daily input saves the trade's row of the day.
  void OtherSavesDaily(int syoku, const std::function<void(AppSql::NisshiRow&)>& change) {
    other.Do([&] {
      engine::Recordset rs;
      ASSERT_TRUE(AppSql::SelNisshi(rs, 0, kDay, 4, syoku, false));
      AppSql::NisshiRow row = rs.Eof() ? Row(4, syoku, "0") : AppSql::NisshiReader(rs).Read();
      for (auto& e : row.入力)
        e.表示 = rs.Eof() ? 1 : e.表示;  // a new trade's entries are shown
      const int version = AppSql::RowVersion(rs);
      rs.Close();
      change(row);
      EXPECT_EQ(AppSql::SaveNisshiRow(AppSql::NisshiMode::Daily, row, version),
                AppSql::SaveResult::Saved);
    });
  }
};

TEST_F(DailyConflicts, FieldsTheOtherPcChangedAskAndTheAnswerDecides) {
  for (const ConflictChoice choice : {ConflictChoice::KeepMine, ConflictChoice::TakeTheirs}) {
    const bool mine = choice == ConflictChoice::KeepMine;
    SCOPED_TRACE(mine ? "mine" : "theirs");
    auto d = OpenDaily(10);
    OtherSavesDaily(10, [](AppSql::NisshiRow& r) {
      r.業者名 = "鈴木組";
      r.入力[0].人工 = engine::Currency::FromDouble(5.0);
      r.人工合計 = r.入力[0].人工;
    });
    ASSERT_TRUE(d->imNinku(0)->SetValue(4.0));
    svc.QueueConflictChoice(choice);
    svc.OnConflict([](const ConflictRequest& r) {
      EXPECT_EQ(Field(10, "人工1").AsCurrency().ToFixed(1), "5.0")
          << "nothing written before the answer";
      EXPECT_EQ(r.what, std::string("型枠大工 ") + kDay);
      EXPECT_EQ(Items(r), (std::vector<std::string>{"業者名: 鈴木組 / ", "人工数１: 5.0 / 4.0"}));
    });
    d->Confirm();
    svc.OnConflict(nullptr);
    EXPECT_EQ(d->Result(), -1) << "either way the log shows the row as stored";
    EXPECT_EQ(Field(10, "人工1").AsCurrency().ToFixed(1), mine ? "4.0" : "5.0");
    EXPECT_EQ(Field(10, "業者名").AsText(), mine ? "" : "鈴木組");
    EXPECT_EQ(Count("[職種CD]=10"), 1);
    engine::Recordset renzoku;
    ASSERT_TRUE(AppSql::SelRenzoku(renzoku, 0, 4, 10));
    EXPECT_EQ(renzoku.Eof(), !mine) << "the continuous input follows a saved row only";
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [連続入力]"));
  }
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(DailyConflicts, ChangesOutsideTheDailyFieldsAreNoConflict) {
  auto d = OpenDaily(10);
  OtherSaves(4, 10, "特殊", Value(0LL), Value(4LL));
  ASSERT_TRUE(d->imNinku(0)->SetValue(4.0));
  d->Confirm();
  EXPECT_EQ(d->Result(), -1);
  EXPECT_TRUE(svc.Conflicts().empty());
  EXPECT_EQ(Field(10, "人工1").AsCurrency().ToFixed(1), "4.0");
  EXPECT_EQ(Field(10, "特殊").AsLong(), 4);
}

TEST_F(DailyConflicts, ASecondInsertOfTheTradeAndDayIsTheSameConflict) {
  auto d = OpenDaily(12);  // no row of the day yet
  OtherSavesDaily(12, [](AppSql::NisshiRow& r) {
    r.入力[0].人工 = engine::Currency::FromDouble(2.0);
    r.人工合計 = r.入力[0].人工;
  });
  ASSERT_TRUE(d->imNinku(0)->SetValue(1.5));
  svc.QueueConflictChoice(ConflictChoice::KeepMine);
  d->Confirm();
  ASSERT_EQ(svc.Conflicts().size(), 1u)
      << (svc.Texts().empty() ? "" : svc.Texts()[0]) << " " << Err().description;
  EXPECT_EQ(Items(svc.Conflicts()[0]), std::vector<std::string>{"人工数１: 2.0 / 1.5"});
  EXPECT_EQ(d->Result(), -1);
  EXPECT_EQ(Count("[職種CD]=12"), 1) << "never a second row";
  EXPECT_EQ(Field(12, "人工1").AsCurrency().ToFixed(1), "1.5");
  EXPECT_TRUE(svc.Messages().empty()) << "no failure box";
}

#ifndef KORVA_SITE_ON_SERVER
// The conflict dialog over the work log, as the laptop and the desktop show it.
TEST_F(WorkLogConflicts, DialogOverTheLogScreenshot) {
  const QByteArray dir = qgetenv("KORVA_SHOT_DIR");
  for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
    B010_作業日誌& w = OpenMaterials();
    w.resize(size);
    RunEvents();
    OtherSaves(4, 10, "大型", Value(0LL), Value(5LL));
    svc.QueueConflictChoice(ConflictChoice::TakeTheirs);
    svc.OnConflict([&](const ConflictRequest& r) {
      ConflictRequest shown = r;
      shown.otherPc = OtherPc::kName;
      ConflictDialog box(shown, &w);
      box.show();
      RunEvents();
      QImage image = w.grab().toImage();
      QPainter p(&image);
      const QImage dialog = box.grab().toImage();
      p.drawImage((image.width() - dialog.width()) / 2, (image.height() - dialog.height()) / 2,
                  dialog);
      p.end();
      const QString sub =
          QString::fromUtf8(dir) + QStringLiteral("/%1x%2").arg(size.width()).arg(size.height());
      if (!dir.isEmpty() && QDir(sub).exists()) {
        EXPECT_TRUE(image.save(sub + "/b010_worklog_conflict.png"));
      }
    });
    Enter(10, 10, "7");
    svc.OnConflict(nullptr);
    ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [大型]=0"));
    screen.reset();
  }
}

#endif

}  // namespace
}  // namespace korva::test
