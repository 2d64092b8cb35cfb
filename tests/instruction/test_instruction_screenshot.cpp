// A sheet of 20 trades at 1600 pixels, rendered. With KORVA_SHOT_DIR set the
// picture is written there to be looked at.
#include <QImage>
#include <QPainter>

#include <QListWidget>

#include "instruction/c020_sub_plan.h"
#include "instruction/c030_safety_notes.h"
#include "instruction/cover_fixture.h"
#include "support/shots.h"

namespace korva::test {
namespace {

// Five contractors and twenty trades, every fourth with kept entries, fill enough blocks to show a
// long, scrolled sheet.
TEST_F(InstructionTest, TwentyTradesAt1600Pixels) {
  const char* const gyousya[] = {"山田工業", "鈴木鉄筋", "佐藤建設", "高橋設備", "内装太郎"};
  for (const char* g : gyousya)
    Gyousya(g, std::string(g).substr(0, 6) + "一郎", std::string(g).substr(0, 6) + "二郎");
  for (int syoku = 1; syoku <= 20; ++syoku) {
    // Trades are spread over five work types: 1–4 → 1, 5–7 → 2, 8–9 → 3, 10–14 → 4, 15–20 → 5;
    // trade 12 gets 4.
    const int kou = syoku <= 4 ? 1 : syoku <= 7 ? 2 : syoku <= 9 ? 3 : syoku <= 14 ? 4 : 5;
    // Contractors cycle by trade modulo five, so trade 5 gets 山田工業. The third row has man-days "0"
    // on trades divisible by three, yet the first two rows keep every trade on the sheet.
    Put(kou, syoku, gyousya[syoku % 5],
        {{"2", "3F", "柱", "型枠組立"},
         {"1.5", "4F", "梁", "鉄筋配筋"},
         {syoku % 3 == 0 ? "0" : "1", "RF", "スラブ", "コンクリート打設"}});
    // Trades 4, 8, 12, 16 and 20 get a stored row whose person uses the same name prefix as the
    // contractor's first registered person.
    if (syoku % 4 == 0) {
      AppSql::SijiRow kept;
      kept.工種CD = kou;
      kept.職種CD = syoku;
      kept.責任者 = std::string(gyousya[syoku % 5]).substr(0, 6) + "一郎";
      // As in the sheet tests, the fourth value shows as the quality note, the fifth as the safety
      // code and the sixth as the safety note.
      kept.入力[0] = {"", "", "", "かぶり厚さの確認", 3, "足場の点検", ""};
      kept.入力[1] = {"", "", "", "型枠の通り・レベル確認", 12, "電動工具の点検", ""};
      ASSERT_TRUE(AppSql::InsSiji(kept));
    }
  }
  C010_作業指示書& s = Open();
  ASSERT_EQ(s.TradeCount(), 20);
  // A fixed size makes every run's picture comparable.
  s.resize(1600, 900);
  RunEvents();
  const QImage image = s.grab().toImage();
  ASSERT_FALSE(image.isNull());
  // The picture is saved only when the variable is set; otherwise the test checks only that
  // rendering worked.
  const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
  if (!shots.isEmpty()) image.save(QString::fromUtf8(shots) + "/c010_instruction_sheet.png");
}

// The cover page of a site in use, the site plan with a drawn plan and the
// safety-notes picker.
TEST_F(CoverTest, TheCoverAndItsPickers) {
  Gyousya("山田工業", "山田一郎", "山田二郎");
  Gyousya("鈴木鉄筋", "鈴木一郎");
  // A filled cover row is inserted directly so every field of the cover shows text.
  ASSERT_TRUE(DataDb.Execute(
      "INSERT INTO [作業指示書表紙] ([棟区分], [安全目標], [品質方針1], [品質方針2], "
      "[環境目標1], [環境目標2], [今月の安全目標], [今週の安全当番会社], [今週の安全当番担当], "
      "[ワイヤー点検色], [搬入業者1], [搬入時自1], [搬入分自1], [搬入時至1], [搬入分至1], "
      "[搬入台数1], [揚重機等1], [担当者1], [搬入業者2], [搬入時自2], [搬入分自2], [搬入時至2], "
      "[搬入分至2], [搬入台数2], [揚重機等2], [本日行事1], [行事時自1], [行事分自1], "
      "[行事時至1], [行事分至1], [指示事項1], [指示事項2]) VALUES (1, "
      "'無事故・無災害で竣工を迎えよう', 'お客様に満足いただける品質の確保', '自主検査の徹底', "
      "'産業廃棄物の分別と削減', '騒音・振動の低減', '墜落・転落災害の防止', '山田工業', "
      "'山田一郎', '青', '山田工業', '8', '30', '10', '00', 4, 'タワークレーン', '山田二郎', "
      "'鈴木鉄筋', '13', '00', '15', '30', 2, '25tラフター', '安全朝礼', '8', '00', '8', '15', "
      "'開口部の養生を確認すること', '重機作業時は誘導員を配置すること')"));
  C020_表紙入力& c = OpenCover(1, "A棟");
  c.resize(1600, 900);
  RunEvents();
  KeepShot(c, "c020_cover_input.png");

  // The painter is scoped so painting ends before the image is encoded.
  QImage drawn = Plan(900, 460, Qt::white);
  {
    QPainter p(&drawn);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(60, 40, 780, 380);
    p.fillRect(120, 90, 260, 150, QColor(0xC0, 0xD8, 0xF0));
    p.fillRect(460, 90, 320, 270, QColor(0xF0, 0xD8, 0xC0));
    p.drawText(200, 170, "資材置場");
    p.drawText(580, 230, "A棟");
  }
  // Paste reads the clipboard, so the image is put there before it runs.
  svc.SetClipboardImage(Png(drawn));
  C020_Sub plan(&c, 1);
  plan.Load();
  plan.Paste();
  plan.show();
  RunEvents();
  KeepShot(plan, "c020_sub_plan.png");

  C030_安全留意点 notes(&c, "", {});
  ASSERT_TRUE(notes.Load());
  // Row 2 is selected so the shot shows a highlighted entry.
  notes.List1()->setCurrentRow(2);
  notes.show();
  RunEvents();
  KeepShot(notes, "c030_safety_notes.png");
  EXPECT_TRUE(svc.Texts().empty());
}

}  // namespace
}  // namespace korva::test
