// The site plan picture (stored as PNG in the cover row, only when new) and
// the safety-notes picker (entries into the instruction grid).
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "instruction/c020_sub_plan.h"
#include "instruction/c030_safety_notes.h"
#include "instruction/cover_fixture.h"
#include "instruction/instruction_links.h"

namespace korva::test {
namespace {

using C030 = C030_安全留意点;

TEST_F(CoverTest, APastedPlanIsStoredAsPngAndShownAgain) {
  {
    // Building 3 has no cover row yet, so Load shows no picture.
    C020_Sub plan(nullptr, 3);
    plan.Load();
    EXPECT_TRUE(plan.Picture().isNull());
    // Pasting with an empty clipboard creates no row and does not mark the dialog changed.
    plan.Paste();  // nothing shown, nothing on the clipboard
    EXPECT_EQ(CoverRows(), 0) << "no empty picture, no row";
    EXPECT_FALSE(plan.Changed());

    svc.SetClipboardImage(Png(Plan(1200, 800, Qt::red)));
    plan.Paste();
    EXPECT_TRUE(plan.Changed());
  }
  // The new row holds only the building number and the picture.
  ASSERT_EQ(CoverRows(), 1);
  EXPECT_TRUE(Cover("安全目標", 3).IsNull()) << "the new row holds the building and the picture";
  const auto first = Cover("作業所平面図", 3).AsBytes();
  // Reading the stored bytes back as PNG gives 1200 by 800, so the picture is stored at full size
  // and not scaled.
  EXPECT_EQ(QImage::fromData(first.data(), static_cast<int>(first.size()), "PNG").size(),
            QSize(1200, 800));

  // Replaced by a smaller picture: the column holds exactly the new one.
  const QImage small = Plan(20, 10, Qt::green);
  {
    // A new dialog loads the stored picture from the row.
    C020_Sub plan(nullptr, 3);
    plan.Load();
    EXPECT_EQ(plan.Picture().size(), QSize(1200, 800));
    svc.SetClipboardImage(Png(small));
    plan.Paste();
  }
  // The stored bytes equal a fresh PNG encoding of the small image, so nothing of the larger
  // picture remains.
  EXPECT_EQ(Cover("作業所平面図", 3).AsBytes(), Png(small));
  EXPECT_EQ(CoverRows(), 1);
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(CoverTest, OnlyANewPictureIsStoredAndBadDropsChangeNothing) {
  // Bytes an older program stored (a metafile) that cannot be drawn here.
  const std::vector<uint8_t> old = {0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00, 0x01, 0x02, 0x03};
  ASSERT_TRUE(DataDb.Execute(
      "INSERT INTO [作業指示書表紙] ([棟区分], [作業所平面図]) VALUES (4, ?)", {old}));
  const std::string text = dir.Write("memo.txt", "平面図ではありません");
  const std::string broken = dir.Write("broken.png", "\x89PNG\r\n\x1a\n broken");
  const std::string good = dir.File("plan.png");
  ASSERT_TRUE(Plan(64, 48, Qt::darkCyan).save(QString::fromStdString(good)));
  // The lambda wraps a file path as a URL list, as a dragged file would arrive.
  auto urls = [](const std::string& path) {
    auto* data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    return std::unique_ptr<QMimeData>(data);
  };

  C020_Sub plan(nullptr, 4);
  plan.Load();
  // Bytes that cannot be drawn show as no picture.
  EXPECT_TRUE(plan.Picture().isNull());
  // An empty paste does not rewrite the old bytes.
  plan.Paste();
  EXPECT_EQ(Cover("作業所平面図", 4).AsBytes(), old) << "undrawable bytes stay byte-identical";

  QMimeData huge;
  huge.setImageData(Plan(C020_Sub::kMaxSide + 1, 2, Qt::black));
  // The plain text file and the file that does not decode are both refused.
  for (const auto& data : {urls(text), urls(broken)})
    EXPECT_FALSE(plan.Drop(*data));
  EXPECT_FALSE(plan.Drop(huge));
  svc.SetClipboardImage(Png(Plan(2, C020_Sub::kMaxSide + 1, Qt::black)));
  plan.Paste();
  EXPECT_TRUE(plan.Picture().isNull());
  EXPECT_FALSE(plan.Changed());
  EXPECT_EQ(Cover("作業所平面図", 4).AsBytes(), old);

  svc.SetClipboardImage({});
  EXPECT_TRUE(plan.Drop(*urls(good)));
  EXPECT_TRUE(plan.Changed());
  EXPECT_EQ(Cover("作業所平面図", 4).AsBytes(), old) << "a drop alone stores nothing";
  // A refused drop after a good one leaves the shown picture in place.
  EXPECT_FALSE(plan.Drop(*urls(text)));
  EXPECT_EQ(plan.Picture().size(), QSize(64, 48)) << "a bad drop keeps the shown picture";
  plan.cmdOK()->click();
  // OK replaces the old bytes with the PNG encoding of the shown picture.
  EXPECT_EQ(Cover("作業所平面図", 4).AsBytes(), Png(plan.Picture()));
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(CoverTest, ThePlanReportsAnUnreadableCoverRow) {
  Deny deny(DataDb, SQLITE_READ, "作業指示書表紙");
  C020_Sub plan(nullptr, 1);
  plan.Load();
  svc.SetClipboardImage(Png(Plan(8, 8, Qt::red)));
  plan.Paste();
  // Load and Paste each report the failed read. rfind with position 0 checks that each message
  // begins with the text.
  ASSERT_EQ(svc.Texts().size(), 2u);
  for (const std::string& t : svc.Texts())
    EXPECT_EQ(t.rfind("作業指示書表紙テーブルの読込に失敗しました.", 0), 0u) << t;
  EXPECT_FALSE(plan.Changed());
}

TEST(SafetyEntry, TheIdIsPaddedToTwoPlaces) {
  // The id is padded to two places with a leading space, and the note text is trimmed. An id of
  // three digits, such as 123, keeps all of them.
  EXPECT_EQ(C030::Entry(7, " 足場の点検 "), " 7 足場の点検");
  EXPECT_EQ(C030::Entry(12, "電動工具の点検"), "12 電動工具の点検");
  EXPECT_EQ(C030::Entry(123, "玉掛け"), "123 玉掛け");
}

// Through the instruction screen's button: the pick lands in the row and
// is saved; the next press preselects it; a cancel changes nothing.
TEST_F(CoverTest, APickedNoteIsWrittenIntoTheRowAndSaved) {
  // The table is emptied first so that the picker lists exactly these two notes.
  ASSERT_TRUE(MasterDb.Execute("DELETE FROM [安全留意点]"));
  ASSERT_TRUE(
      MasterDb.Execute("INSERT INTO [安全留意点] ([ID], [安全留意点]) VALUES (7, '足場の点検'), "
                       "(12, '電動工具の点検')"));
  // One log row of trade 10 gives the sheet exactly one trade.
  Put(4, 10, "山田工業", {{"1"}, {"1"}});
  C010_作業指示書& s = Open();
  ASSERT_EQ(s.TradeCount(), 1);

  // The handler runs on the next C030 dialog that opens.
  OnDialog<C030>([](C030& d) {
    EXPECT_EQ(d.windowTitle(), "安全留意点");
    ASSERT_EQ(d.List1()->count(), 2);
    EXPECT_EQ(d.List1()->item(0)->text(), "12 電動工具の点検");
    EXPECT_EQ(d.List1()->item(1)->text(), " 7 足場の点検");
    // The row has no note yet, so nothing is preselected.
    EXPECT_TRUE(d.List1()->selectedItems().isEmpty()) << "nothing picked there yet";
    d.List1()->setCurrentRow(0);
    d.Command1()->click();
  });
  // The button in column 14 opens the picker. Row 3 writes to slot 2 (安全留意点CD2), and row 4 below
  // writes to slot 3.
  emit Sp().ButtonClicked(14, 3);
  RunEvents();
  EXPECT_EQ(Cell(6, 3), "12");
  EXPECT_EQ(Cell(7, 3), "電動工具の点検");
  EXPECT_EQ(Siji(10, "安全留意点CD2").AsLong(), 12);
  EXPECT_EQ(Siji(10, "安全留意点2").AsText(), "電動工具の点検");

  OnDialog<C030>([](C030& d) {
    // The note already stored in the row is preselected.
    ASSERT_EQ(d.List1()->selectedItems().size(), 1);
    EXPECT_EQ(d.List1()->selectedItems().at(0)->text(), "12 電動工具の点検");
    d.List1()->setCurrentRow(1);
    // Command2 closes the dialog without writing, so the row keeps 12.
    d.Command2()->click();
  });
  emit Sp().ButtonClicked(14, 3);
  RunEvents();
  EXPECT_EQ(Cell(6, 3), "12");
  EXPECT_EQ(Siji(10, "安全留意点CD2").AsLong(), 12);

  OnDialog<C030>([](C030& d) {
    d.List1()->setCurrentRow(1);
    // A double click picks the note, just as the OK button does.
    emit d.List1()->itemDoubleClicked(d.List1()->item(1));
  });
  emit Sp().ButtonClicked(14, 4);
  RunEvents();
  EXPECT_EQ(Siji(10, "安全留意点CD3").AsLong(), 7);
  EXPECT_EQ(Siji(10, "安全留意点3").AsText(), "足場の点検");
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(CoverTest, UnreadableNotesLeaveThePickerEmpty) {
  Deny deny(MasterDb, SQLITE_READ, "安全留意点");
  bool picked = false;
  C030 d(nullptr, "", [&](const std::string&) { picked = true; });
  // When the table cannot be read, Load fails and the list stays empty.
  EXPECT_FALSE(d.Load());
  d.Confirm();
  // Confirm with nothing picked never calls the callback.
  EXPECT_FALSE(picked);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"安全留意点テーブルの読込に失敗しました."});
}

}  // namespace
}  // namespace korva::test
