// The cover page as the clerk sees it: blank headers under the laid-over
// labels, an instruction field that refuses what its 80 bytes cannot hold,
// and the site plan dialog's fixed border.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest/QTest>

#include "app/widgets/refusal.h"
#include "instruction/c020_sub_plan.h"
#include "instruction/cover_fixture.h"

namespace korva::test {
namespace {

using C = C020_表紙入力;

const QString kA = QString(QChar(0x3042));  // あ: two bytes

// Types `text` key by key, as the keyboard does (full-width characters
// included).
void TypeKeys(QWidget* editor, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(editor, &release);
  }
}

QLineEdit* OpenEditor(Grid& g, int col, int row) {
  RunEvents();
  g.SetActiveCell(col, row);
  g.SetEditMode(true);
  RunEvents();
  for (QLineEdit* e : g.findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

TEST_F(CoverTest, NoHeaderShowsAColumnLetter) {
  C& c = OpenCover();
  c.resize(1000, 700);  // narrower than the columns: the labels cover part of them
  RunEvents();
  for (int i = 0; i < 2; ++i) {
    auto* view = c.spHan(i)->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    for (int col = 0; col < view->model()->columnCount(); ++col) {
      const QString head = view->model()->headerData(col, Qt::Horizontal).toString();
      EXPECT_FALSE(head.size() == 1 && head[0] >= QLatin1Char('A') && head[0] <= QLatin1Char('Z'))
          << "grid " << i << " column " << col + 1 << ": " << head.toStdString();
    }
  }
  EXPECT_EQ(c.spHan(1)->GetText(C::kColSiji, 0), "本日の安全朝礼･連絡・指示事項");
  EXPECT_TRUE(c.picSpLabel(0)->isVisible());
  EXPECT_EQ(c.picSpLabel(0)->text(), "搬出入時間");
}

// 40 full-width characters fill the field; the 41st is refused where it is
// typed and the clerk is told why. Half-width characters count one byte.
TEST_F(CoverTest, TheInstructionFieldRefusesThe41stCharacter) {
  C& c = OpenCover();
  Grid& ev = *c.spHan(1);
  struct Case {
    QString typed;
    QString kept;
  } const cases[] = {
      {kA.repeated(41), kA.repeated(40)},
      {QString(81, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
      {"a" + kA.repeated(40), "a" + kA.repeated(39)},  // the character would split
  };
  int row = 0;
  for (const Case& k : cases) {
    ++row;
    QLineEdit* editor = OpenEditor(ev, C::kColSiji, row);
    ASSERT_NE(editor, nullptr);
    TypeKeys(editor, k.typed);
    EXPECT_EQ(editor->text(), k.kept) << row;
    EXPECT_EQ(widgets::LastRefusal(), "全角40文字（半角80文字）以内で入力してください．");
    QTest::keyClick(editor, Qt::Key_Return);
    RunEvents();
    EXPECT_EQ(ev.GetText(C::kColSiji, row), k.kept);
  }
  EXPECT_TRUE(CloseCover());
  EXPECT_EQ(QString::fromStdString(Cover("指示事項1").AsText()), kA.repeated(40));
  EXPECT_EQ(QString::fromStdString(Cover("指示事項3").AsText()), "a" + kA.repeated(39));
}

// A list entry longer than the field is refused as typing is; a longer text
// stored by other means shows as the part a save keeps.
TEST_F(CoverTest, ALongInstructionFromTheListOrTheTableIsNotTaken) {
  ASSERT_TRUE(MasterDb.Execute("INSERT INTO [指示] ([ID], [指示内容]) VALUES (999, ?)",
                               {(kA.repeated(41)).toStdString()}));
  ASSERT_TRUE(DataDb.Execute("INSERT INTO [作業指示書表紙] ([棟区分], [指示事項1]) VALUES (1, ?)",
                             {("a" + kA.repeated(40)).toStdString()}));
  C& c = OpenCover();
  Grid& ev = *c.spHan(1);
  EXPECT_EQ(ev.GetText(C::kColSiji, 1), "a" + kA.repeated(39));
  EXPECT_FALSE(ev.SetText(C::kColSiji, 2, kA.repeated(41)));
  EXPECT_EQ(ev.GetText(C::kColSiji, 2), "");
  EXPECT_TRUE(ev.SetText(C::kColSiji, 2, kA.repeated(40)));
}

TEST_F(CoverTest, TheSitePlanHasAFixedBorder) {
  C020_Sub plan(nullptr, 1);
  plan.show();
  RunEvents();
  const Qt::WindowFlags f = plan.windowFlags();
  EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(f.testFlag(Qt::MSWindowsFixedSizeDialogHint));
  EXPECT_EQ(plan.minimumSize(), plan.maximumSize());
  EXPECT_FALSE(plan.isSizeGripEnabled());
}

}  // namespace
}  // namespace korva::test
