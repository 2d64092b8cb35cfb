// The cover page: one row per building, inserted on the first changed close
// and updated afterwards; lists, persons, saving failures and printing.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include "app/widgets/combo_box.h"
#include "app/widgets/tool_bar.h"
#include "instruction/c020_sub_plan.h"
#include "instruction/cover_fixture.h"

namespace korva::test {
namespace {

using C = C020_表紙入力;

// Three sessions on building 1: an unchanged close stores nothing, a changed close inserts the
// row, and a later changed close updates that same row.
TEST_F(CoverTest, ACoverIsInsertedOnceStoredAsTypedAndShownAgain) {
  Gyousya("山田工業", "山田一郎", "", "山田三郎");
  C& c = OpenCover();
  EXPECT_TRUE(c.Loaded());
  EXPECT_EQ(c.lblKoujiName()->text(), "本町ビル新築工事 A棟");
  EXPECT_TRUE(CloseCover());
  // Opening alone must not count as a change, or every look at the cover would create an empty
  // row.
  EXPECT_EQ(CoverRows(), 0) << "closing without a change stores nothing";

  OpenCover();
  cover->txtSaftyBase()->setText("  無事故・無災害 ");
  cover->txtEnviroment(1)->setText("騒音の低減");
  Grid& han = *cover->spHan(0);
  TypeCell(han, C::kColGyousya, 2, "山田工業");
  // Grid row r feeds the columns ending in r, so row 2 here lands in 搬入業者2, 搬入時自2 and 搬入分自2. A
  // time outside the list is stored as the typed text "6".
  TypeCell(han, 2, 2, "6");  // outside the list: kept as typed
  TypeCell(han, 4, 2, "30");
  TypeCell(han, C::kColDaisu, 2, "3");
  TypeCell(han, C::kColDaisu, 3, "10000");  // refused by the cell
  EXPECT_EQ(han.GetText(C::kColDaisu, 3), "");
  TypeCell(han, C::kColYouju, 2, "25tラフター");
  Grid& ev = *cover->spHan(1);
  TypeCell(ev, C::kColGyouji, 1, "安全朝礼");
  // Each full-width character counts two bytes, so 40 of them make exactly the 80-byte limit, and
  // one more half-width character makes 81.
  const QString full40 = QString(40, QChar(0x3042));  // あ x 40: 80 bytes
  TypeCell(ev, C::kColSiji, 1, full40);
  TypeCell(ev, C::kColSiji, 2, "a" + full40);  // 81 bytes: refused at the cell
  EXPECT_EQ(ev.GetText(C::kColSiji, 2), "");
  EXPECT_TRUE(cover->Changed());
  EXPECT_TRUE(CloseCover());
  // Building 1 had no row before this save, so the first changed close inserts exactly one.
  ASSERT_EQ(CoverRows(), 1);
  EXPECT_EQ(Cover("安全目標").AsText(), "無事故・無災害");
  EXPECT_EQ(Cover("環境目標2").AsText(), "騒音の低減");
  // A text field the user never touched goes to the table as NULL, not as an empty string.
  EXPECT_TRUE(Cover("環境目標1").IsNull()) << "empty texts are NULL";
  EXPECT_TRUE(Cover("ワイヤー点検色").IsNull());
  EXPECT_EQ(Cover("搬入業者2").AsText(), "山田工業");
  EXPECT_EQ(Cover("搬入時自2").AsText(), "6");
  EXPECT_EQ(Cover("搬入分自2").AsText(), "30");
  // Counts are stored as numbers, while the hour and minute cells are stored as text.
  EXPECT_EQ(Cover("搬入台数2").kind(), engine::Value::Kind::Long);
  EXPECT_EQ(Cover("搬入台数2").AsLong(), 3);
  EXPECT_EQ(Cover("搬入台数3").AsLong(), 0) << "an empty count is stored as 0";
  // The column name ends in a full-width digit, unlike its neighbours.
  EXPECT_EQ(Cover("揚重機等１").AsText(), "") << "row 1 was left empty";
  EXPECT_EQ(Cover("揚重機等2").AsText(), "25tラフター");
  EXPECT_EQ(Cover("本日行事1").AsText(), "安全朝礼");
  EXPECT_EQ(QString::fromStdString(Cover("指示事項1").AsText()), QString(40, QChar(0x3042)));
  EXPECT_TRUE(Cover("指示事項2").IsNull()) << "a refused text is never stored cut";
  // The cover screen never writes the picture column, so it stays NULL here.
  EXPECT_TRUE(Cover("作業所平面図").IsNull());

  // Reused until changed: shown again, closed unchanged, stored as it was.
  C& again = OpenCover();
  EXPECT_EQ(again.txtSaftyBase()->text(), "無事故・無災害");
  EXPECT_EQ(again.spHan(0)->GetText(C::kColDaisu, 2), "3");
  EXPECT_EQ(again.spHan(0)->GetText(C::kColDaisu, 3), "") << "0 shows empty";
  // Column 3 sits between the hour and the minute and shows the separator, which was never typed.
  EXPECT_EQ(again.spHan(0)->GetText(3, 2), "：");
  // The person list of a row follows that row's contractor. The blank second person of the three
  // registered is left out, which leaves two entries.
  EXPECT_EQ(CellList(*again.spHan(0), C::kColTantou, 2), QStringList({"山田一郎", "山田三郎"}));
  EXPECT_FALSE(again.Changed());
  again.cmbWire()->setCurrentIndex(1);  // picking a colour is a change
  EXPECT_TRUE(again.Changed());
  EXPECT_TRUE(CloseCover());
  // The second changed close updates the existing row: the count stays 1 and the fields saved
  // earlier keep their values.
  EXPECT_EQ(CoverRows(), 1);
  EXPECT_EQ(Cover("ワイヤー点検色").AsText(), "青");
  EXPECT_EQ(Cover("搬入業者2").AsText(), "山田工業");
  // No error text was shown during any of the saves.
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(CoverTest, PersonListsFollowTheChosenContractors) {
  Gyousya("山田工業", "山田一郎", "", "山田三郎");
  Gyousya("鈴木鉄筋", " 鈴木二郎 ");
  // A stored duty company and person are loaded into the two duty combos when the cover opens.
  ASSERT_TRUE(DataDb.Execute(
      "INSERT INTO [作業指示書表紙] ([棟区分], [今週の安全当番会社], [今週の安全当番担当]) "
      "VALUES (1, '山田工業', '山田三郎')"));
  C& c = OpenCover();
  EXPECT_EQ(c.cmbCharge()->Text(), "山田三郎");
  // The person combo holds only the named persons of the stored company, so the blank one is
  // skipped.
  EXPECT_EQ(c.cmbCharge()->count(), 2);
  EXPECT_EQ(c.cmbDutySafty()->count(), 2);
  EXPECT_EQ(CellList(*c.spHan(0), C::kColGyousya, 9), QStringList({"鈴木鉄筋", "山田工業"}));
  // Choosing another duty company clears the person and reloads the list with that company's
  // persons. Both steps count as a change.
  c.cmbDutySafty()->SetText("鈴木鉄筋");
  EXPECT_EQ(c.cmbCharge()->Text(), "") << "another company empties the person";
  EXPECT_EQ(c.cmbCharge()->count(), 1);
  EXPECT_EQ(c.cmbCharge()->itemText(0), "鈴木二郎");
  EXPECT_TRUE(c.Changed());

  Grid& han = *c.spHan(0);
  TypeCell(han, C::kColGyousya, 4, "鈴木鉄筋");
  EXPECT_EQ(CellList(han, C::kColTantou, 4), QStringList({"鈴木二郎"}));
  // An unregistered name leaves the row's person list as it was for the previous contractor.
  TypeCell(han, C::kColGyousya, 4, "未登録");  // no such contractor: the list stays
  EXPECT_EQ(CellList(han, C::kColTantou, 4), QStringList({"鈴木二郎"}));
}

TEST_F(CoverTest, AWireColourOutsideTheListIsKept) {
  ASSERT_TRUE(
      DataDb.Execute("INSERT INTO [作業指示書表紙] ([棟区分], [ワイヤー点検色], [安全目標]) "
                     "VALUES (1, '緑', '旧')"));
  C& c = OpenCover();
  EXPECT_EQ(c.cmbWire()->currentText(), "緑");
  // The stored colour is shown even though it is not one of the fixed choices.
  EXPECT_EQ(c.cmbWire()->count(), 4);
  c.txtSaftyBase()->setText("新");
  EXPECT_TRUE(CloseCover());
  // Saving after a change to another field writes the unlisted colour back unchanged.
  EXPECT_EQ(Cover("ワイヤー点検色").AsText(), "緑");
  EXPECT_EQ(Cover("安全目標").AsText(), "新");
}

// Delete and the edit menu's paste change cells like typing does.
TEST_F(CoverTest, DeleteAndPasteAreChanges) {
  ASSERT_TRUE(
      DataDb.Execute("INSERT INTO [作業指示書表紙] ([棟区分], [揚重機等3], [本日行事1]) "
                     "VALUES (1, 'タワークレーン', '定例打合せ')"));
  C& c = OpenCover();
  Grid& han = *c.spHan(0);
  han.SetActiveCell(C::kColYouju, 3);
  // Delete on the table view empties the active cell and marks the cover changed, just as typing
  // would.
  QTest::keyClick(han.findChild<QTableView*>(), Qt::Key_Delete);
  RunEvents();
  EXPECT_EQ(han.GetText(C::kColYouju, 3), "");
  EXPECT_TRUE(c.Changed());

  svc.SetClipboardText("打設前検査");
  Grid& ev = *c.spHan(1);
  ev.SetActiveCell(C::kColGyouji, 2);
  // A right click opens the edit menu. Action 1 of that menu pastes the clipboard text into the
  // active cell.
  emit ev.RightClick(C::kColGyouji, 2);
  c.mnedit()->actions().at(1)->trigger();
  c.mnedit()->hide();
  RunEvents();
  EXPECT_EQ(ev.GetText(C::kColGyouji, 2), "打設前検査");
  EXPECT_TRUE(CloseCover());
  // The emptied cell is saved as NULL, and the stored value is not restored.
  EXPECT_TRUE(Cover("揚重機等3").IsNull()) << "the emptied value does not come back";
  EXPECT_EQ(Cover("本日行事2").AsText(), "打設前検査");
  EXPECT_EQ(Cover("本日行事1").AsText(), "定例打合せ");
}

TEST_F(CoverTest, AFailedSaveAsksBeforeTheTypedCoverIsLost) {
  // The row already exists, so saving is an UPDATE, which the Deny below refuses when the
  // statement is prepared.
  ASSERT_TRUE(DataDb.Execute("INSERT INTO [作業指示書表紙] ([棟区分]) VALUES (1)"));
  C& c = OpenCover();
  int printed = 0;
  c.SetPrinter([&](const Tou&) { ++printed; });
  c.txtMonthSafty()->setText("墜落・転落災害の防止");
  {
    Deny deny(DataDb, SQLITE_UPDATE, "作業指示書表紙");
    // Toolbar button 2 saves before it prints. When the save fails, the printer is never called.
    c.Toolbar1()->Click(2);  // print: the save fails, nothing is printed
    EXPECT_EQ(printed, 0);
    // The queued No answers the close question, so the failed close keeps the screen open and
    // keeps the typed text.
    svc.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(CloseCover());
    EXPECT_EQ(c.txtMonthSafty()->text(), "墜落・転落災害の防止");
    const auto& shown = svc.Messages();
    // Message 0 is the failed update, reported as an error. Message 2 is the Yes/No question, with
    // No as the default.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "作業指示書表紙テーブルの更新に失敗しました.");
    EXPECT_EQ(shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(shown[2].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[2].defaultAnswer, MsgAnswer::No);
  }
  // With the Deny gone the authorizer is cleared, so the save succeeds and the printer runs once.
  c.Toolbar1()->Click(2);  // saved, then printed
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(Cover("今月の安全目標").AsText(), "墜落・転落災害の防止");
  {
    Deny deny(DataDb, SQLITE_UPDATE, "作業指示書表紙");
    svc.QueueAnswer(MsgAnswer::Yes);
    // Yes closes the screen even though the save fails again.
    EXPECT_TRUE(CloseCover()) << "Yes closes without saving";
  }
}

// Escape keeps nothing without asking: save (as closing does), drop the
// changes or stay. Without changes since the last save it closes at once.
TEST_F(CoverTest, EscapeAsksBeforeTheCoverIsSavedOrDropped) {
  // The lambda returns true when Escape hid the cover.
  auto escape = [this] {
    QTest::keyClick(cover.get(), Qt::Key_Escape);
    RunEvents();
    return !cover->isVisible();
  };
  OpenCover();
  // With nothing changed, Escape closes at once and shows no message.
  EXPECT_TRUE(escape()) << "nothing changed";
  EXPECT_TRUE(svc.Messages().empty());

  OpenCover();
  cover->txtSaftyBase()->setText("整理整頓");
  // Cancel keeps the screen open with the typed text still in place.
  svc.QueueAnswer(MsgAnswer::Cancel);
  EXPECT_FALSE(escape());
  EXPECT_EQ(cover->txtSaftyBase()->text(), "整理整頓");
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].text, "変更を保存しますか？");
  EXPECT_EQ(svc.Messages()[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::Yes);
  // No closes without saving. The row count stays 0 because nothing was ever stored.
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_TRUE(escape());
  EXPECT_EQ(CoverRows(), 0) << "No drops the changes";

  OpenCover();
  TypeCell(*cover->spHan(1), C::kColGyouji, 1, "安全大会");
  // Yes saves the typed cell and then closes.
  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_TRUE(escape());
  EXPECT_EQ(Cover("本日行事1").AsText(), "安全大会");

  // Printed (and so saved) and not changed since: nothing to ask.
  OpenCover();
  // The printer stub does nothing, so the print button here only saves.
  cover->SetPrinter([](const Tou&) {});
  cover->cmbWire()->setCurrentIndex(2);
  cover->Toolbar1()->Click(2);
  // Messages are cleared so that only what Escape shows is checked next.
  svc.ClearMessages();
  EXPECT_TRUE(escape());
  EXPECT_TRUE(svc.Messages().empty());
  // Wire index 2 is stored as 黄.
  EXPECT_EQ(Cover("ワイヤー点検色").AsText(), "黄");

  // The close box still saves without asking.
  OpenCover();
  cover->txtMonthSafty()->setText("熱中症予防");
  // Unlike Escape, the close box saves without asking.
  EXPECT_TRUE(CloseCover());
  EXPECT_TRUE(svc.Messages().empty());
  EXPECT_EQ(Cover("今月の安全目標").AsText(), "熱中症予防");
}

TEST_F(CoverTest, ASitePlanRowCreatedMeanwhileIsUpdatedNotInsertedAgain) {
  C& c = OpenCover(2, "B棟");
  c.txtSaftyBase()->setText("安全第一");
  {
    // The plan dialog for building 2 stores its picture in a new cover row while the cover screen
    // is still open.
    C020_Sub plan(&c, 2);
    plan.Load();
    svc.SetClipboardImage(Png(Plan(40, 30, Qt::blue)));
    plan.Paste();
  }
  ASSERT_EQ(CoverRows(), 1);
  const auto picture = Cover("作業所平面図", 2).AsBytes();
  EXPECT_FALSE(picture.empty());
  int printed = 0;
  c.SetPrinter([&](const Tou& t) {
    // The printer receives the cover's own building.
    EXPECT_EQ(t.棟区分, 2);
    ++printed;
  });
  c.Print();
  EXPECT_TRUE(CloseCover());
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(CoverRows(), 1);
  EXPECT_EQ(Cover("安全目標", 2).AsText(), "安全第一");
  // The cover's save leaves the picture bytes exactly as the plan dialog stored them.
  EXPECT_EQ(Cover("作業所平面図", 2).AsBytes(), picture) << "the cover leaves the picture alone";
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(CoverTest, ReadFailuresOfTheCoverAndTheLists) {
  {
    Deny deny(DataDb, SQLITE_READ, "作業指示書表紙");
    // Load returns false when the cover table cannot be read.
    C c(nullptr, Tou{1, ""}, "", kDay);
    EXPECT_FALSE(c.Load());
  }
  {
    // sqlite3_set_authorizer keeps one hook per connection, and each Deny replaces it and clears
    // it when destroyed. Two Deny objects on the same database would cancel each other.
    Deny siji(MasterDb, SQLITE_READ, "指示");  // one denial per database at a time
    OpenCover();
  }
  // The instruction list stays empty when its master table cannot be read, but the cover still
  // opens.
  EXPECT_TRUE(CellList(*cover->spHan(1), C::kColSiji, 1).isEmpty());
  {
    Deny gyousya(MasterDb, SQLITE_READ, "業者");
    OpenCover();
  }
  // Each failed read shows its own message, in the order of the reads.
  EXPECT_EQ(svc.Texts(), std::vector<std::string>({"作業指示書表紙テーブルの読込に失敗しました.",
                                                   "指示マスタの読込に失敗しました.",
                                                   "業者テーブルの読込に失敗しました."}));
  // When the contractor table cannot be read, the duty company combo stays empty.
  EXPECT_EQ(cover->cmbDutySafty()->count(), 0);
}

}  // namespace
}  // namespace korva::test
