// The period dialog D010_期間指定, the day-labour list D020_常傭月報 and the
// report sub-menu's period entries, headless through the service interface.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "app/widgets/number_box.h"
#include "common/app_paths.h"
#include "common/screen_router.h"
#include "period_seed.h"
#include "report_fixture.h"
#include "reports/pdf_export.h"
#include "reportui/d010_period.h"
#include "reportui/d020_day_labour_list.h"
#include "reportui/period_reports.h"
#include "support/modal.h"

namespace korva::test {

namespace {

// The dialog under a drawn caption bar (the offscreen platform draws no
// window frame), so the pictures show the caption of each mode.
void KeepCaptionedShot(QWidget& w, const char* name) {
  // The dialog body is grabbed and then drawn below a hand-drawn caption strip.
  const QImage body = w.grab().toImage();
  ASSERT_FALSE(body.isNull());
  // The image is 28 pixels taller than the body, so a 400x300 dialog gives 400x328.
  const int bar = 28;
  QImage image(body.width(), body.height() + bar, QImage::Format_RGB32);
  image.fill(QColor(0xe8, 0xe8, 0xe8));
  QPainter p(&image);
  p.setPen(Qt::black);
  // The title is inset 8 pixels from each side, hence the width minus 16.
  p.drawText(QRect(8, 0, body.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
             w.windowTitle());
  p.drawImage(0, bar, body);
  p.end();
  // Pictures are saved only when KORVA_SHOT_DIR is set. Without it, only the grab is checked.
  const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
  if (!shots.isEmpty()) image.save(QString::fromUtf8(shots) + "/" + name);
}

class PeriodDialogs : public ReportTest {
 protected:
  // The two forms are copied into a SYSTEM folder inside the test directory, and the app path
  // points there. The stored period is set to March 2025, which the prefill test reads back.
  void SetUp() override {
    ReportTest::SetUp();
    fs::create_directories(dir.path() / "SYSTEM");
    for (const char* form : {"Dfrm.xlsx", "Efrm.xlsx"})
      fs::copy_file(fs::path(KORVA_TEMPLATE_DIR) / form, dir.path() / "SYSTEM" / form);
    SetAppPathForTest((dir.path() / "SYSTEM").string());
    ASSERT_TRUE(AppSql::UpdKanriTerm("2025/03/01", "2025/03/31"));
  }
  // The app path is cleared before the base teardown, so the folder from SetUp does not outlive
  // this test.
  void TearDown() override {
    SetAppPathForTest("");
    ReportTest::TearDown();
  }
  // Index 0 is the start date and 1 the end date.
  static void SetPeriod(D010_期間指定& d, int i, int y, int m, int day) {
    ASSERT_TRUE(d.Year(i)->SetValue(y));
    ASSERT_TRUE(d.Month(i)->SetValue(m));
    ASSERT_TRUE(d.Day(i)->SetValue(day));
  }
  // Turns on per-building records in settings row 0 and adds B棟 as building 2, so the dialog shows
  // its building list.
  static void PerBuilding() {
    ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [棟別指示]=1 WHERE [ID]=0"));
    ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  }
  // Reads the period back from the management row, where OK stores it.
  std::pair<std::string, std::string> Stored() {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelKanri(rs));
    return {rs.Text("期間開始日"), rs.Text("期間終了日")};
  }
};

}  // namespace

// Modes 0 to 3 name their report in the caption. Mode 4 and the unknown mode 9 get the plain
// caption.
TEST_F(PeriodDialogs, CaptionFollowsTheReport) {
  const std::vector<std::pair<int, const char*>> cases = {{0, "期間集計（期間指定）"},
                                                          {1, "出面報告書（期間指定）"},
                                                          {2, "常傭月報（期間指定）"},
                                                          {3, "工事報告書（期間指定）"},
                                                          {4, "期間指定"},
                                                          {9, "期間指定"}};
  // There are only five names, indexed by mode, which is why screenshots are taken only for mode 4
  // and below.
  const char* shots[] = {"d010_period_summary.png", "d010_period_attendance.png",
                         "d010_period_day_labour.png", "d010_period_construction.png",
                         "d010_period_free_form.png"};
  PerBuilding();
  for (const auto& [mode, caption] : cases) {
    D010_期間指定 d(mode);
    EXPECT_EQ(d.windowTitle().toStdString(), caption) << mode;
    ASSERT_TRUE(d.Form_Load());
    if (mode <= 4) {
      d.show();
      KeepCaptionedShot(d, shots[mode]);
    }
  }
}

// With the default setup there are no per-building records. The result's building is 0 with an
// empty name, meaning the whole site.
TEST_F(PeriodDialogs, StoredPeriodPrefillsAndOkStoresTheNewOne) {
  D010_期間指定 d(D010_期間指定::期間集計);
  ASSERT_TRUE(d.Form_Load());
  EXPECT_EQ(d.Year(0)->Value(), 2025);
  EXPECT_EQ(d.Month(0)->Value(), 3);
  EXPECT_EQ(d.Day(0)->Value(), 1);
  EXPECT_EQ(d.Day(1)->Value(), 31);
  // Without per-building records the list is hidden: the whole site.
  EXPECT_TRUE(d.TouList()->isHidden());
  SetPeriod(d, 0, 2025, 4, 1);
  SetPeriod(d, 1, 2025, 4, 30);
  d.OkButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.Result().from, "2025/04/01");
  EXPECT_EQ(d.Result().to, "2025/04/30");
  EXPECT_EQ(d.Result().tou.棟区分, 0);
  EXPECT_EQ(d.Result().tou.棟名, "");
  EXPECT_EQ(Stored(), std::make_pair(std::string("2025/04/01"), std::string("2025/04/30")));
  EXPECT_TRUE(services.Texts().empty());
}

// The callback acts on the dialog that Ask shows. Index 2 is B棟, after the whole-site entry and
// A棟.
TEST_F(PeriodDialogs, BuildingListOffersTheWholeSiteFirst) {
  PerBuilding();
  OnDialog<D010_期間指定>([](D010_期間指定& d) {
    ASSERT_EQ(d.TouList()->count(), 3);
    EXPECT_EQ(d.TouList()->itemText(0).toStdString(), "すべての棟／工区を合算");
    EXPECT_EQ(d.TouList()->currentIndex(), 0);
    d.TouList()->setCurrentIndex(2);
    d.OkButton()->click();
  });
  Period p;
  ASSERT_TRUE(D010_期間指定::Ask(nullptr, D010_期間指定::出面報告書, &p));
  EXPECT_EQ(p.tou.棟区分, 2);
  EXPECT_EQ(p.tou.棟名, "B棟");
  EXPECT_EQ(p.from, "2025/03/01");
}

// 2025/2/30 is not a date, and 2023/2/29 is not either, because 2023 is not a leap year. In the
// second case the end date is also before the start, yet the invalid-date message is the one
// shown.
TEST_F(PeriodDialogs, ImpossibleDaysAndAStartAfterTheEndAreRefused) {
  struct Case {
    int y0, m0, d0, y1, m1, d1;
    const char* message;
  };
  const std::vector<Case> cases = {
      {2025, 2, 30, 2025, 3, 31, "開始日が正しい日付ではありません."},
      {2025, 3, 1, 2023, 2, 29, "終了日が正しい日付ではありません."},
      {2025, 4, 1, 2025, 3, 31, "開始日が終了日より後になっています."},
  };
  for (const Case& c : cases) {
    services.ClearMessages();
    D010_期間指定 d(D010_期間指定::常傭月報);
    ASSERT_TRUE(d.Form_Load());
    SetPeriod(d, 0, c.y0, c.m0, c.d0);
    SetPeriod(d, 1, c.y1, c.m1, c.d1);
    d.OkButton()->click();
    // A refused OK leaves the dialog open.
    EXPECT_NE(d.result(), QDialog::Accepted) << c.message;
    EXPECT_EQ(services.Texts(), std::vector<std::string>{c.message});
  }
  // An empty box is refused the same way; nothing was stored.
  services.ClearMessages();
  D010_期間指定 d(D010_期間指定::常傭月報);
  ASSERT_TRUE(d.Form_Load());
  // A cleared month box counts as an invalid end date.
  d.Month(1)->ClearValue();
  d.OkButton()->click();
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"終了日が正しい日付ではありません."});
  EXPECT_EQ(Stored(), std::make_pair(std::string("2025/03/01"), std::string("2025/03/31")));
}

// With the table renamed the management row cannot be read. Ask returns false and leaves `p` as it
// was.
TEST_F(PeriodDialogs, UnreadableManagementRowClosesWithItsMessage) {
  ASSERT_TRUE(DataDb.Execute("ALTER TABLE [管理情報] RENAME TO [管理情報_旧]"));
  Period p{"x", "y", {}};
  EXPECT_FALSE(D010_期間指定::Ask(nullptr, D010_期間指定::期間集計, &p));
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"管理情報テーブルの読込に失敗しました."});
  EXPECT_EQ(p.from, "x");
}

TEST_F(PeriodDialogs, DayLabourListOpensThePickedWorkbookOrTheFolder) {
  // The empty name is dropped, so three names give two items.
  D020_常傭月報 d(site.string(), {"常傭_鳶工_202503.xlsx", "常傭_土工_202503.xlsx", ""});
  ASSERT_EQ(d.List()->count(), 2);
  EXPECT_EQ(d.windowTitle().toStdString(), "常傭月報");
  d.show();
  KeepCaptionedShot(d, "d020_day_labour_list.png");
  d.List()->setCurrentRow(1);
  d.OpenButton()->click();
  d.List()->clearSelection();
  // With nothing selected, Open opens the folder itself.
  d.OpenButton()->click();
  EXPECT_EQ(services.Opened(),
            (std::vector<std::string>{(site / "常傭_土工_202503.xlsx").string(), site.string()}));
  // When the shell cannot open the target, one message is shown, starting with the failure text.
  services.SetShellOpenResult(false);
  d.OpenButton()->click();
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].text.rfind("常傭月報を開こうとしましたが失敗しました", 0), 0u);
}

TEST_F(PeriodDialogs, SubMenuEntriesRunTheirReportsAfterThePeriod) {
  period_reports::Register();
  // Flagging input 0 as day labour makes the list show one March workbook for the trade.
  auto r = LogRow(1, "2025/03/03", 1, 1, "2", "大和鳶");
  r.入力[0].常傭 = 1;
  ASSERT_TRUE(AppSql::InsNisshi(r));

  OnDialog<D010_期間指定>([](D010_期間指定& d) { d.OkButton()->click(); });
  ASSERT_TRUE(OpenScreen(ScreenId::常傭月報));
  D020_常傭月報* list = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* l = dynamic_cast<D020_常傭月報*>(w); l && l->isVisible()) list = l;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->List()->count(), 1);
  EXPECT_EQ(list->List()->item(0)->text().toStdString(), "常傭_鳶工_202503.xlsx");
  // The list opens modeless.
  EXPECT_FALSE(list->isModal());
  list->close();
  QApplication::processEvents();

  // The question is asked only when an office program is found, so No is queued only then. The
  // summary workbook opens either way.
  if (!reports::OfficeProgram().empty()) services.QueueAnswer(MsgAnswer::No);
  OnDialog<D010_期間指定>([](D010_期間指定& d) { d.OkButton()->click(); });
  ASSERT_TRUE(OpenScreen(ScreenId::作業集計表));
  EXPECT_EQ(services.Opened(), std::vector<std::string>{Working("期間集計")});

  // Cancelled: no report (the entry asks once a trade is on its items).
  ASSERT_TRUE(MasterDb.Execute("UPDATE [職種] SET [XL出面報告書]='C8' WHERE [職種CD]=1"));
  // Cancel runs no report, so the opened list stays at one.
  OnDialog<D010_期間指定>([](D010_期間指定& d) { d.CancelButton()->click(); });
  ASSERT_TRUE(OpenScreen(ScreenId::出面報告書));
  EXPECT_EQ(services.Opened().size(), 1u);
  // Clears the registered screens so that later tests do not run these entries.
  for (ScreenId id : {ScreenId::作業集計表, ScreenId::出面報告書, ScreenId::常傭月報})
    RegisterScreen(id, {});
}

}  // namespace korva::test
