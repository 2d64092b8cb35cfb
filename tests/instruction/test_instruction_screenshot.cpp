// A sheet of 20 trades at 1600 pixels, rendered. With KORVA_SHOT_DIR set the
// picture is written there to be looked at.
#include <QImage>

#include "instruction/instruction_fixture.h"

namespace korva::test {
namespace {

TEST_F(InstructionTest, TwentyTradesAt1600Pixels) {
  const char* const gyousya[] = {"山田工業", "鈴木鉄筋", "佐藤建設", "高橋設備", "内装太郎"};
  for (const char* g : gyousya)
    Gyousya(g, std::string(g).substr(0, 6) + "一郎", std::string(g).substr(0, 6) + "二郎");
  for (int syoku = 1; syoku <= 20; ++syoku) {
    const int kou = syoku <= 4 ? 1 : syoku <= 7 ? 2 : syoku <= 9 ? 3 : syoku <= 14 ? 4 : 5;
    Put(kou, syoku, gyousya[syoku % 5],
        {{"2", "3F", "柱", "型枠組立"},
         {"1.5", "4F", "梁", "鉄筋配筋"},
         {syoku % 3 == 0 ? "0" : "1", "RF", "スラブ", "コンクリート打設"}});
    if (syoku % 4 == 0) {
      AppSql::SijiRow kept;
      kept.工種CD = kou;
      kept.職種CD = syoku;
      kept.責任者 = std::string(gyousya[syoku % 5]).substr(0, 6) + "一郎";
      kept.入力[0] = {"", "", "", "かぶり厚さの確認", 3, "足場の点検", ""};
      kept.入力[1] = {"", "", "", "型枠の通り・レベル確認", 12, "電動工具の点検", ""};
      ASSERT_TRUE(AppSql::InsSiji(kept));
    }
  }
  C010_作業指示書& s = Open();
  ASSERT_EQ(s.TradeCount(), 20);
  s.resize(1600, 900);
  RunEvents();
  const QImage image = s.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
  if (!shots.isEmpty()) image.save(QString::fromUtf8(shots) + "/c010_instruction_sheet.png");
}

}  // namespace
}  // namespace korva::test
