// Every tab of the settings screen filled from a site, rendered. With
// KORVA_SHOT_DIR set the pictures are written there to be looked at.
#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

TEST_F(SettingsTest, EveryTabRenders) {
  SetSettei("工事名称", Value("本町ビル新築工事"));
  SetSettei("地下", Value(1));
  SetSettei("地上", Value(8));
  SetSettei("棟別指示", Value(1));
  SetSettei("出面報告書ファイル名", Value(std::string(KORVA_TEMPLATE_DIR) + "/出面報告書.xlsx"));
  SetSettei("出面報告書シート名", Value("出面報告書"));
  ASSERT_TRUE(AppSql::InsTou(1, "A棟（事務所棟）"));
  ASSERT_TRUE(AppSql::InsTou(2, "B棟（住宅棟）"));
  AppSql::FloorQuantities floors{};
  floors[7] = *engine::Currency::Parse("120.5");
  floors[8] = *engine::Currency::Parse("98");
  ASSERT_TRUE(AppSql::InsSekisan(1, 4, 10, "m2", *engine::Currency::Parse("218.5"), floors));
  F010_初期設定& s = Open();
  EXPECT_TRUE(svc.Messages().empty());
  ASSERT_GT(s.cmbKoumoku(1)->count(), 0);
  Pick(s.lstSyokushu(1), "鳶工");
  s.AddOne(1);
  Pick(s.lstSyokushu(1), "土工");
  s.AddOne(1);
  s.resize(900, 640);
  const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
  for (int tab = 0; tab < 8; ++tab) {
    s.tabSettei()->SetTabHidden(tab, false);
    s.tabSettei()->SetCurrentTab(tab);
    if (tab == F010_初期設定::kSekisan) Pick(Find<QListWidget>("lstSyoku"), "型枠大工");
    const QImage image = s.grab().toImage();
    ASSERT_FALSE(image.isNull());
    if (!shots.isEmpty())
      image.save(QString::fromUtf8(shots) + QStringLiteral("/f010_tab%1.png").arg(tab));
  }
}

}  // namespace
}  // namespace korva::test
