// Every tab of the settings screen filled from a site, rendered; the screen
// at its opening size on a 1366×768 laptop and a 1920×1080 desktop. With
// KORVA_SHOT_DIR set the pictures are written there to be looked at.
#include <QAbstractButton>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

class ScreenshotTest : public SettingsTest {
 protected:
  // A site as the office keeps it: two buildings, eight floors, the
  // attendance workbook with two trades assigned, a trade's quantities.
  F010_初期設定& OpenFilled() {
    SetSettei("工事名称", Value("本町ビル新築工事"));
    SetSettei("地下", Value(1));
    SetSettei("地上", Value(8));
    SetSettei("棟別指示", Value(1));
    SetSettei("出面報告書ファイル名", Value(std::string(KORVA_TEMPLATE_DIR) + "/出面報告書.xlsx"));
    SetSettei("出面報告書シート名", Value("出面報告書"));
    EXPECT_TRUE(AppSql::InsTou(1, "A棟（事務所棟）"));
    EXPECT_TRUE(AppSql::InsTou(2, "B棟（住宅棟）"));
    AppSql::FloorQuantities floors{};
    floors[7] = *engine::Currency::Parse("120.5");
    floors[8] = *engine::Currency::Parse("98");
    EXPECT_TRUE(AppSql::InsSekisan(1, 4, 10, "m2", *engine::Currency::Parse("218.5"), floors));
    F010_初期設定& s = Open();
    EXPECT_TRUE(svc.Messages().empty());
    EXPECT_GT(s.cmbKoumoku(1)->count(), 0);
    Pick(s.lstSyokushu(1), "鳶工");
    s.AddOne(1);
    Pick(s.lstSyokushu(1), "土工");
    s.AddOne(1);
    return s;
  }
};

// Every shown tab at the opening size: the screen with its frame stays
// above a laptop's task bar, nothing is squeezed below the size it needs,
// no control reaches past the window, and the grids show their headers and
// every row of the buildings and of the first work type's format.
TEST_F(ScreenshotTest, OpensWithinA1366x768Laptop) {
  F010_初期設定& s = OpenFilled();
  const QSize opening(F010_初期設定::kOpenWidth, F010_初期設定::kOpenHeight);
  EXPECT_EQ(s.size(), opening);
  // Window frame (title bar, borders) and a task bar of 48 pixels.
  EXPECT_LE(opening.width() + 16, 1366);
  EXPECT_LE(opening.height() + 40 + 48, 768);
  EXPECT_LE(s.minimumSizeHint().width(), opening.width());
  EXPECT_LE(s.minimumSizeHint().height(), opening.height());
  for (int tab : {F010_初期設定::kGaiyou, F010_初期設定::kSyoshiki, F010_初期設定::kDezura,
                  F010_初期設定::kSekisan}) {
    s.tabSettei()->SetCurrentTab(tab);
    QCoreApplication::processEvents();
    for (QWidget* w : s.findChildren<QWidget*>()) {
      const bool control =
          qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr ||
          qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
          qobject_cast<Grid*>(w) != nullptr;
      if (!control || !w->isVisibleTo(&s) || w->isWindow()) continue;
      // The screen's own controls (the grids' and lists' inner parts have
      // no name or a "qt_" one).
      if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
      const QRect r(w->mapTo(&s, QPoint(0, 0)), w->size());
      EXPECT_TRUE(s.rect().contains(r)) << tab << " " << w->objectName().toStdString();
      EXPECT_GE(w->height(), std::min(w->minimumSizeHint().height(), w->sizeHint().height()))
          << tab << " " << w->objectName().toStdString();
    }
  }
  auto rowsShown = [](Grid* g) {
    auto* view = static_cast<QTableView*>(g->focusProxy());
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    EXPECT_GT(view->horizontalHeader()->height(), 0);
    return view->viewport()->height() / rowHeight;
  };
  s.tabSettei()->SetCurrentTab(F010_初期設定::kGaiyou);
  EXPECT_GE(rowsShown(s.spTou()), s.spTou()->MaxRows());
  s.tabSettei()->SetCurrentTab(F010_初期設定::kSyoshiki);
  EXPECT_GE(rowsShown(s.spSyoshiki()), s.spSyoshiki()->MaxRows());
  // Where the window opens, on its first tab, on a laptop and on a desktop
  // screen.
  s.tabSettei()->SetCurrentTab(F010_初期設定::kGaiyou);
  const QImage window = s.grab().toImage();
  for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
    QImage desktop(screen, QImage::Format_RGB32);
    desktop.fill(QColor(58, 110, 165));
    QPainter p(&desktop);
    p.fillRect(QRect(0, screen.height() - 48, screen.width(), 48), QColor(32, 32, 32));
    const QPoint at((screen.width() - window.width()) / 2,
                    (screen.height() - 48 - window.height()) / 2);
    p.fillRect(QRect(at - QPoint(1, 31), window.size() + QSize(2, 32)), QColor(240, 240, 240));
    p.setPen(Qt::black);
    p.drawText(at + QPoint(8, -10), s.windowTitle());
    p.drawImage(at, window);
    p.end();
    const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
    if (!shots.isEmpty())
      desktop.save(QString::fromUtf8(shots) + QStringLiteral("/f010_initial_settings_%1x%2.png")
                                                  .arg(screen.width())
                                                  .arg(screen.height()));
  }
}

TEST_F(ScreenshotTest, EveryTabRenders) {
  F010_初期設定& s = OpenFilled();  // at its opening size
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
