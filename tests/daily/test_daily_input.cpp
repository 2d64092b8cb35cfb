// The daily report input: prefill, saving of the log row, learning of the
// masters, the continuous input, the instruction row and failed saves.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/widgets/combo_box.h"
#include "app/widgets/number_box.h"
#include "daily/daily_fixture.h"
#include "worklog/b050_daily_input.h"

namespace korva::test {
namespace {

// The day every case saves and reads unless it passes its own; LogRows counts only this day, over
// all buildings and trades.
constexpr const char* kDay = "2024/05/10";
// With kSyokushu, a trade the tests treat as an ordinary one: its continuous-input row keeps only
// the contractor, not the entries.
constexpr int kKousyu = 4;
constexpr int kSyokushu = 20;

class DailyInputTest : public DailyTest {
 protected:
  // Builds the dialog for building 1 with the trade label "型枠大工" and expects Load to succeed; the
  // caller owns it. Mode 1 is the one that also writes the instruction row.
  std::unique_ptr<B050_日報入力> Open(int mode = 0, int 工種CD = kKousyu, int 職種CD = kSyokushu,
                                      const std::string& day = kDay) {
    auto dlg =
        std::make_unique<B050_日報入力>(nullptr, mode, 1, day, 工種CD, 職種CD, "型枠大工", "");
    EXPECT_TRUE(dlg->Load());
    return dlg;
  }
  // Qt emits textEdited only for user edits, not for setEditText, so the signal is raised by hand
  // to make the dialog react as if the text were typed.
  static void Type(widgets::ComboBox* box, const char* text) {
    box->setEditText(QString::fromUtf8(text));
    emit box->lineEdit()->textEdited(box->currentText());
  }
  // Counts log rows of kDay; a count that stays 1 after several saves shows that later saves
  // update the row rather than add one.
  int64_t LogRows() {
    return Count(DataDb, "SELECT COUNT(*) FROM [作業日誌] WHERE [日付]=?",
                 {engine::Value::DateText(kDay)});
  }
  // Only the value is bound as a parameter; the table and column names are pasted into the SQL
  // text.
  int64_t Masters(const char* table, const char* column, const std::string& text) {
    return Count(MasterDb,
                 std::string("SELECT COUNT(*) FROM [") + table + "] WHERE [" + column + "]=?",
                 {text});
  }
};

TEST_F(DailyInputTest, NewTradeStartsEmptyAndSavesTypedEntriesOnce) {
  auto dlg = Open();
  // A trade with no row anywhere starts with all four entries at 0.0 and all four display boxes
  // checked.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dlg->imNinku(i)->text(), "0.0");
    EXPECT_TRUE(dlg->chkNisshi(i)->isChecked());
  }
  EXPECT_FALSE(dlg->Changed());
  // Trailing full-width and ASCII spaces must be trimmed on save, while the quote inside the name
  // is kept as typed.
  Type(dlg->cmbGyousya(), "山田'建設　 ");
  ASSERT_TRUE(dlg->imNinku(0)->SetValue(0.1));
  ASSERT_TRUE(dlg->imNinku(1)->SetValue(0.2));
  Type(dlg->cmbBui(0), " 東側'通路\u3000");
  Type(dlg->cmbSagyou(0), "型枠組立 ");
  // Two lines with the same content must learn a single master row and share one ID.
  Type(dlg->cmbSagyou(1), "型枠組立");  // the same content on two lines
  dlg->cmbKai(0)->SetText("3F");
  EXPECT_TRUE(dlg->Changed());
  dlg->Confirm();
  ASSERT_EQ(dlg->Result(), -1);
  EXPECT_TRUE(NippouEntered);
  // A clean save shows no message at all.
  EXPECT_TRUE(services.Texts().empty());

  auto rs = DayRow(1, kDay, kKousyu, kSyokushu);
  ASSERT_FALSE(rs.Eof());
  // The totals are compared as Currency, so 0.1 + 0.2 must give 0.3 with no rounding error.
  EXPECT_EQ(rs.Cur("人工合計"), Cur("0.3"));  // exact: 0.1 + 0.2
  EXPECT_EQ(rs.Text("業者名"), "山田'建設");
  EXPECT_EQ(rs.Text("補足1"), "東側'通路");
  EXPECT_EQ(rs.Text("内容1"), "型枠組立");
  EXPECT_EQ(rs.Text("階1"), "3F");
  EXPECT_EQ(rs.Long("表示3"), 1);
  const long id = AppSql::SelSagyouID(kKousyu, kSyokushu, "型枠組立");
  EXPECT_NE(id, 0);
  EXPECT_EQ(rs.Long("内容CD1"), id);
  EXPECT_EQ(rs.Long("内容CD2"), id);
  EXPECT_EQ(Masters("業者", "業者名", "山田'建設"), 1);
  EXPECT_EQ(Masters("補足", "補足", "東側'通路"), 1);
  EXPECT_EQ(Masters("作業内容", "内容", "型枠組立"), 1);

  // An ordinary trade keeps only its contractor for the next day.
  auto keep = Renzoku(1, kKousyu, kSyokushu);
  ASSERT_FALSE(keep.Eof());
  EXPECT_EQ(keep.Text("業者名"), "山田'建設");
  EXPECT_EQ(keep.Cur("人工合計"), engine::Currency());
  EXPECT_EQ(keep.Cur("人工1"), engine::Currency());
  EXPECT_EQ(keep.Text("内容1"), "");

  // Opened again: the learnt contractor is the newest item and chosen; a
  // second save updates the row and learns nothing twice.
  auto again = Open();
  EXPECT_EQ(again->cmbGyousya()->itemText(0), "山田'建設");
  EXPECT_EQ(again->cmbGyousya()->ListIndex(), 0);
  EXPECT_EQ(again->imNinku(1)->text(), "0.2");
  // 999.9 is still within bounds (1000 is refused below), so the total becomes 0.1 + 0.2 + 999.9 =
  // 1000.2.
  ASSERT_TRUE(again->imNinku(2)->SetValue(999.9));
  again->Confirm();
  ASSERT_EQ(again->Result(), -1);
  // The second save updates the day's row: still one row, not two.
  EXPECT_EQ(LogRows(), 1);
  EXPECT_EQ(DayRow(1, kDay, kKousyu, kSyokushu).Cur("人工合計"), Cur("1000.2"));
  EXPECT_EQ(Masters("業者", "業者名", "山田'建設"), 1);
  EXPECT_EQ(Masters("作業内容", "内容", "型枠組立"), 1);
  // The continuous-input table also holds one row after two saves, so it is replaced, not
  // appended.
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [連続入力]"), 1);
}

TEST_F(DailyInputTest, PrefillsFromTheDayOrTheLatestEarlierDay) {
  // Building 1 has rows on 05/01 and 05/08. The 05/09 row belongs to building 2, so the latest
  // earlier day for building 1 is 05/08.
  Insert(Row(1, "2024/05/01", kKousyu, kSyokushu, "古い業者", {{"1.0", "1F", "", "古い作業"}}));
  Insert(Row(1, "2024/05/08", kKousyu, kSyokushu, "前日業者", {{"2.5", "2F", "北", "墨出し"}}));
  Insert(Row(2, "2024/05/09", kKousyu, kSyokushu, "別棟業者", {{"9.0"}}));
  struct Case {
    const char* name;
    bool dayRow;           // the day has a row
    const char* dayTotal;  // its man-days
    const char* expectGyousya;
    const char* expectNinku;
  } cases[] = {
      {"no row on the day: latest earlier day", false, "", "前日業者", "2.5"},
      {"day row without man-days: latest earlier day", true, "0", "前日業者", "2.5"},
      {"day row with man-days: the day", true, "4.0", "当日業者", "4.0"},
  };
  // Each case shows which row fills the dialog: the day's own row only when it has man-days,
  // otherwise the latest earlier day of the same building and trade.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears building 1's rows of kDay so each case starts without the row the previous case
    // saved; the earlier days stay.
    ASSERT_TRUE(AppSql::DelNisshi(1, kDay));
    if (c.dayRow) Insert(Row(1, kDay, kKousyu, kSyokushu, "当日業者", {{c.dayTotal}}));
    auto dlg = Open();
    EXPECT_EQ(dlg->cmbGyousya()->Text().toStdString(), c.expectGyousya);
    EXPECT_EQ(dlg->imNinku(0)->text().toStdString(), c.expectNinku);
    dlg->Confirm();
    ASSERT_EQ(dlg->Result(), -1);
    // Case 1 inserts a row, and cases 2 and 3 update the row inserted just above.
    EXPECT_EQ(LogRows(), 1);  // inserted or updated, never doubled
    // The prefilled man-days are saved as shown, even though nothing was typed.
    EXPECT_EQ(DayRow(1, kDay, kKousyu, kSyokushu).Cur("人工合計"), Cur(c.expectNinku));
  }
  // On a day with its own row, the floor and part come from that row, not from an older day.
  auto earlier = Open(0, kKousyu, kSyokushu, "2024/05/08");
  EXPECT_EQ(earlier->cmbKai(0)->Text(), "2F");
  EXPECT_EQ(earlier->cmbBui(0)->Text(), "北");
}

TEST_F(DailyInputTest, FixedStaffUseTheCompactFormAndKeepTheirEntries) {
  // Trade (11, 65) holds the day-information row. Its weather, temperatures and main works must
  // survive a save from the compact form.
  AppSql::NisshiRow info = Row(1, kDay, 11, 65, "自社", {});
  info.天候 = "雨";
  info.最高気温 = 21;
  info.最低気温 = 12;
  info.主な作業[0] = "3F型枠";
  Insert(info);
  // (10, 64) has no row on kDay and gets a new one, while (11, 65) updates the row inserted above.
  for (auto [kousyu, syokushu] : {std::pair{10, 64}, std::pair{11, 65}}) {
    SCOPED_TRACE(syokushu);
    auto dlg = Open(0, kousyu, syokushu);
    // In the compact form only the first man-days box is visible. The contractor, the other
    // entries and the contents are hidden.
    EXPECT_TRUE(dlg->Compact());
    EXPECT_TRUE(dlg->cmbGyousya()->isHidden());
    EXPECT_TRUE(dlg->imNinku(1)->isHidden());
    EXPECT_TRUE(dlg->cmbSagyou(0)->isHidden());
    EXPECT_FALSE(dlg->imNinku(0)->isHidden());
    ASSERT_TRUE(dlg->imNinku(0)->SetValue(3.5));
    dlg->Confirm();
    ASSERT_EQ(dlg->Result(), -1);
    auto keep = Renzoku(1, kousyu, syokushu);
    ASSERT_FALSE(keep.Eof());
    // Unlike an ordinary trade, fixed staff carry their entries and total into the continuous
    // input.
    EXPECT_EQ(keep.Cur("人工1"), Cur("3.5"));
    EXPECT_EQ(keep.Cur("人工合計"), Cur("3.5"));
  }
  // The day-information row keeps the day's weather, temperatures and works.
  auto rs = DayRow(1, kDay, 11, 65);
  EXPECT_EQ(rs.Text("天候"), "雨");
  EXPECT_EQ(rs.Long("最高気温"), 21);
  EXPECT_EQ(rs.Long("最低気温"), 12);
  EXPECT_EQ(rs.Text("主な作業1"), "3F型枠");
  EXPECT_EQ(rs.Cur("人工合計"), Cur("3.5"));
  EXPECT_EQ(rs.Text("業者名"), "自社");  // kept from the hidden box, not learnt
  // The contractor of the hidden box is saved but never added to the contractor master.
  EXPECT_EQ(Masters("業者", "業者名", "自社"), 0);
}

TEST_F(DailyInputTest, GuardsKeepEntriesOtherStaffOnlyTheContractor) {
  struct Case {
    int kousyu, syokushu;
    bool keeps;
  } cases[] = {{10, 63, true}, {11, 70, true}, {9, 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.syokushu);
    auto dlg = Open(0, c.kousyu, c.syokushu);
    Type(dlg->cmbGyousya(), "警備会社");
    ASSERT_TRUE(dlg->imNinku(0)->SetValue(2));
    Type(dlg->cmbSagyou(0), "誘導");
    dlg->Confirm();
    ASSERT_EQ(dlg->Result(), -1);
    auto keep = Renzoku(1, c.kousyu, c.syokushu);
    EXPECT_EQ(keep.Text("業者名"), "警備会社");
    // Currency() is the zero value, the same value an ordinary trade's cleared entry holds.
    EXPECT_EQ(keep.Cur("人工1"), c.keeps ? Cur("2") : engine::Currency());
    EXPECT_EQ(keep.Text("内容1"), c.keeps ? "誘導" : "");
  }
}

TEST_F(DailyInputTest, ModeOneUpdatesTheInstructionRow) {
  Insert(Row(1, kDay, kKousyu, kSyokushu, "山田建設", {{"2.0", "1F", "東", "型枠"}}));
  AppSql::SijiRow siji;
  siji.棟区分 = 1;
  siji.工種CD = kKousyu;
  siji.職種CD = kSyokushu;
  // A nonzero line number is set so the test can see the save reset it.
  siji.行番 = 7;
  siji.責任者 = "佐藤";
  ASSERT_TRUE(AppSql::InsSiji(siji));
  auto dlg = Open(1);
  ASSERT_TRUE(dlg->imNinku(1)->SetValue(1.5));
  dlg->cmbKai(1)->SetText("2F");
  Type(dlg->cmbBui(1), "西");
  Type(dlg->cmbSagyou(1), "解体");
  dlg->Confirm();
  ASSERT_EQ(dlg->Result(), -1);
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelSiji(rs, 1, kKousyu, kSyokushu));
  ASSERT_FALSE(rs.Eof());
  // The save resets the line number to 0.
  EXPECT_EQ(rs.Long("行番"), 0);
  // The contractor is taken from the dialog, which was prefilled from the day row.
  EXPECT_EQ(rs.Text("業者名"), "山田建設");
  // The person in charge is not on the dialog, and the save keeps it.
  EXPECT_EQ(rs.Text("責任者"), "佐藤");
  EXPECT_EQ(rs.Cur("予定人工"), Cur("3.5"));
  EXPECT_EQ(rs.Text("階2"), "2F");
  EXPECT_EQ(rs.Text("内容補足2"), "西");
  EXPECT_EQ(rs.Text("作業内容2"), "解体");
}

TEST_F(DailyInputTest, ManDaysOutsideTheBoundsAreRefusedAndEmptyCountsZero) {
  auto dlg = Open();
  widgets::NumberBox* box = dlg->imNinku(0);
  // SetValue refuses out-of-range values by returning false and leaves the box as it was.
  EXPECT_FALSE(box->SetValue(1000));
  EXPECT_FALSE(box->SetValue(-0.5));
  box->setText("1000");
  emit box->editingFinished();
  // A typed value out of range is replaced by 0.0 when editing finishes; it is not clamped to the
  // nearest bound.
  EXPECT_EQ(box->text(), "0.0");
  box->setText("-1");
  emit box->editingFinished();
  EXPECT_EQ(box->text(), "0.0");
  ASSERT_TRUE(box->SetValue(0.5));
  // A cleared box is stored as zero and adds nothing to the total.
  dlg->imNinku(1)->ClearValue();
  dlg->Confirm();
  ASSERT_EQ(dlg->Result(), -1);
  auto rs = DayRow(1, kDay, kKousyu, kSyokushu);
  EXPECT_EQ(rs.Cur("人工2"), engine::Currency());
  EXPECT_EQ(rs.Cur("人工合計"), Cur("0.5"));
}

TEST_F(DailyInputTest, ChangedFlagAndHints) {
  auto dlg = Open();
  // Setting a floor leaves the flag clear; ticking a day-labour box sets it.
  dlg->cmbKai(0)->SetText("1F");
  EXPECT_FALSE(dlg->Changed());  // floors do not count
  dlg->chkJyou(2)->click();
  EXPECT_TRUE(dlg->Changed());
  const struct {
    QWidget* control;
    const char* hint;
  } hints[] = {
      {dlg->cmbGyousya(), "業者を選択又は直接入力してください."},
      {dlg->imNinku(3), "人工数を入力してください."},
      {dlg->chkJyou(0), "常傭項目ならチェックしてください."},
      {dlg->cmbBui(1), "部位・階を選択又は直接入力してください."},
      {dlg->cmbSagyou(2), "作業内容を選択又は直接入力してください."},
      {dlg->chkNisshi(0), "作業日誌に表示する項目にチェックしてください."},
  };
  // Each kind of control shows its own hint, whatever its line index.
  for (const auto& h : hints) {
    dlg->DispMessage(h.control);
    EXPECT_EQ(dlg->lblMessage()->text().toStdString(), h.hint);
  }
}

TEST_F(DailyInputTest, FailedSaveKeepsTheDialogAndARetryDuplicatesNothing) {
  auto dlg = Open();
  Type(dlg->cmbGyousya(), "新規業者");
  Type(dlg->cmbBui(0), "新しい部位");
  Type(dlg->cmbSagyou(0), "新しい作業");
  ASSERT_TRUE(dlg->imNinku(0)->SetValue(1));

  // The master cannot be written: nothing is saved, the dialog stays.
  ASSERT_TRUE(MasterDb.Execute("PRAGMA query_only=1"));
  dlg->Confirm();
  // A failed save returns 0 and leaves the dialog open, so the same dialog can be confirmed again.
  EXPECT_EQ(dlg->Result(), 0);
  EXPECT_TRUE(NippouEntered);  // set even when the save fails
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"業者マスタの書込に失敗しました."});
  EXPECT_EQ(services.Messages().back().icon, MsgIcon::Error);
  EXPECT_EQ(LogRows(), 0);
  ASSERT_TRUE(MasterDb.Execute("PRAGMA query_only=0"));

  // The masters and the log row are written, the continuous input fails.
  ASSERT_TRUE(DataDb.Execute(
      "CREATE TEMP TRIGGER stop_renzoku BEFORE INSERT ON [連続入力] BEGIN SELECT RAISE(ABORT, "
      "'disk full'); END"));
  services.ClearMessages();
  dlg->Confirm();
  EXPECT_EQ(dlg->Result(), 0);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"連続入力テーブルの追加に失敗しました."});
  // The log row written before the failure stays.
  EXPECT_EQ(LogRows(), 1);
  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER stop_renzoku"));

  services.ClearMessages();
  // The retry must update the log row and the masters left by the earlier attempts: each still
  // counts once.
  dlg->Confirm();
  EXPECT_EQ(dlg->Result(), -1);
  EXPECT_TRUE(services.Texts().empty());
  EXPECT_EQ(LogRows(), 1);
  EXPECT_EQ(Masters("業者", "業者名", "新規業者"), 1);
  EXPECT_EQ(Masters("補足", "補足", "新しい部位"), 1);
  EXPECT_EQ(Masters("作業内容", "内容", "新しい作業"), 1);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [連続入力]"), 1);
}

TEST_F(DailyInputTest, UnreadableMasterClosesBeforeShowing) {
  // With the master closed, Load fails on its first master read and reports it.
  MasterDb.Close();
  B050_日報入力 dlg(nullptr, 0, 1, kDay, kKousyu, kSyokushu, "型枠大工", "");
  EXPECT_FALSE(dlg.Load());
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"業者マスタの読込に失敗しました."});
  // changed starts true so the test can see Display reset it when the dialog never opens.
  bool changed = true;
  services.ClearMessages();
  EXPECT_EQ(
      B050_日報入力::Display(nullptr, 0, 1, kDay, kKousyu, kSyokushu, "型枠大工", "", changed), 0);
  EXPECT_FALSE(changed);
}

TEST_F(DailyInputTest, DisplayReturnsMinusOneAfterOk) {
  // A zero-delay single shot runs only once Display has entered the dialog's modal event loop. At
  // that point the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* dlg = dynamic_cast<B050_日報入力*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->imNinku(0)->SetValue(1.5));
    dlg->cmdOK()->click();
  });
  bool changed = false;
  EXPECT_EQ(
      B050_日報入力::Display(nullptr, 0, 1, kDay, kKousyu, kSyokushu, "型枠大工", "", changed), -1);
  // After OK, Display returns -1, reports a change, and the man-days are saved.
  EXPECT_TRUE(changed);
  EXPECT_EQ(DayRow(1, kDay, kKousyu, kSyokushu).Cur("人工合計"), Cur("1.5"));
}

}  // namespace
}  // namespace korva::test
