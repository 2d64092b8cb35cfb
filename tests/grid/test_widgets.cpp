// The formatted boxes and controls driven the way the dialogs use them.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>

#include "app/widgets/combo_box.h"
#include "app/widgets/date_box.h"
#include "app/widgets/era.h"
#include "app/widgets/month_calendar.h"
#include "app/widgets/number_box.h"
#include "app/widgets/tab_control.h"
#include "app/widgets/tool_bar.h"

namespace korva::widgets {
namespace {

// Types into a box: ASCII as keys, other text as the input method commits it.
void TypeInto(QLineEdit* box, const QString& text) {
  // Selecting everything first makes the typed text replace the box's content. For empty text,
  // Delete on that selection clears the box.
  box->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Delete);
    return;
  }
  // Any character at or above 0x80, such as full-width digits or kana, sends the whole text as one
  // input-method commit instead of key presses.
  bool ascii = true;
  for (QChar ch : text)
    ascii = ascii && ch.unicode() < 0x80;
  if (ascii) {
    QTest::keyClicks(box, text);
    return;
  }
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QCoreApplication::sendEvent(box, &commit);
}

void TypeAndEnter(QLineEdit* box, const QString& text) {
  TypeInto(box, text);
  // Return ends the edit; the boxes check and store their text at this point, not per keystroke.
  QTest::keyClick(box, Qt::Key_Return);
}

// Each pair is the last day of one era and the first of the next. First years are written "01",
// and a date earlier than every listed era comes back as a plain four-digit year.
TEST(Era, YearsAroundEachEraChange) {
  const struct {
    QDate day;
    const char* shown;
  } cases[] = {
      {QDate(2019, 4, 30), "平成31"},  {QDate(2019, 5, 1), "令和01"},
      {QDate(2024, 1, 1), "令和06"},   {QDate(1989, 1, 7), "昭和64"},
      {QDate(1989, 1, 8), "平成01"},   {QDate(1926, 12, 24), "大正15"},
      {QDate(1926, 12, 25), "昭和01"}, {QDate(1912, 7, 29), "明治45"},
      {QDate(1912, 7, 30), "大正01"},  {QDate(1868, 1, 1), "1868"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(EraYearText(c.day), QString::fromUtf8(c.shown));
  }
  // An era is given by name or by a letter ("h", "R"). A year past the era's end still counts on
  // (平成32 is 2020), while an unknown era or a year 0 gives no result.
  EXPECT_EQ(FromEraYear(QStringLiteral("平成"), 31), 2019);
  EXPECT_EQ(FromEraYear(QStringLiteral("h"), 32), 2020);  // the count goes on
  EXPECT_EQ(FromEraYear(QStringLiteral("令和"), 1), 2019);
  EXPECT_FALSE(FromEraYear(QStringLiteral("X"), 1));
  EXPECT_FALSE(FromEraYear(QStringLiteral("R"), 0));
}

TEST(DateBox, EachPartHoldsTheFullDate) {
  DateBox year(nullptr, QStringLiteral("ee"));
  DateBox month(nullptr, QStringLiteral("mm"));
  DateBox day(nullptr, QStringLiteral("dd"));
  // Only the year box is spied, so the counts below come from its SetDate calls.
  QSignalSpy changed(&year, &DateBox::Changed);
  for (DateBox* box : {&year, &month, &day})
    box->SetDate(QDate(2019, 4, 30));
  EXPECT_EQ(year.text(), QStringLiteral("平成31"));
  EXPECT_EQ(month.text(), QStringLiteral("04"));
  EXPECT_EQ(day.text(), QStringLiteral("30"));
  EXPECT_EQ(year.DateText(), QStringLiteral("2019/04/30"));
  year.SetDate(QDate(2019, 5, 1));
  EXPECT_EQ(year.text(), QStringLiteral("令和01"));
  EXPECT_EQ(changed.count(), 2);
  year.SetDate(QDate(2019, 5, 1));
  EXPECT_EQ(changed.count(), 2) << "the same date is no change";

  // Typed era years: with the era, bare (the held date's era), full-width,
  // or a common-era year.
  TypeAndEnter(&year, QStringLiteral("R2"));
  EXPECT_EQ(year.DateText(), QStringLiteral("2020/05/01"));
  // A bare full-width year takes the held date's era: 令和5 is 2023.
  TypeAndEnter(&year, QStringLiteral("５"));
  EXPECT_EQ(year.DateText(), QStringLiteral("2023/05/01"));
  TypeAndEnter(&year, QStringLiteral("平成30"));
  EXPECT_EQ(year.text(), QStringLiteral("平成30"));
  TypeAndEnter(&year, QStringLiteral("xyz"));
  EXPECT_EQ(year.DateText(), QStringLiteral("2018/05/01")) << "refused";
  EXPECT_EQ(year.text(), QStringLiteral("平成30"));

  // On 2020-03-31, month 2 moves the day to the 29th, the last day of that leap February. Month 13
  // is then refused and the date stays.
  month.SetDate(QDate(2020, 3, 31));
  TypeAndEnter(&month, QStringLiteral("2"));
  EXPECT_EQ(month.DateText(), QStringLiteral("2020/02/29"));
  TypeAndEnter(&month, QStringLiteral("13"));
  EXPECT_EQ(month.DateText(), QStringLiteral("2020/02/29"));

  // The day box refuses a day that does not exist in the held month instead of moving it.
  day.SetDate(QDate(2021, 2, 1));
  TypeAndEnter(&day, QStringLiteral("31"));
  EXPECT_EQ(day.DateText(), QStringLiteral("2021/02/01")) << "no 31st in February";
  TypeAndEnter(&day, QStringLiteral("28"));
  EXPECT_EQ(day.DateText(), QStringLiteral("2021/02/28"));

  // Clearing the text makes the box null and fires Changed once. A date text that does not exist
  // returns false and leaves it null.
  QSignalSpy dayChanged(&day, &DateBox::Changed);
  TypeAndEnter(&day, QString());
  EXPECT_TRUE(day.IsNull());
  EXPECT_EQ(day.DateText(), QString());
  EXPECT_EQ(dayChanged.count(), 1);
  EXPECT_FALSE(day.SetDateText(QStringLiteral("2021/02/30")));
  EXPECT_TRUE(day.IsNull());
}

// The preedit "１" and the committed "１１" leave the date unchanged until Return ends the edit. Then
// the full-width 11 becomes month 11, and day 15 is kept.
TEST(DateBox, CompositionChangesNothingUntilTheEditEnds) {
  DateBox month(nullptr, QStringLiteral("mm"));
  month.SetDate(QDate(2020, 1, 15));
  QSignalSpy changed(&month, &DateBox::Changed);
  month.selectAll();
  QInputMethodEvent preedit(QStringLiteral("１"), {});
  QCoreApplication::sendEvent(&month, &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("１１"));
  QCoreApplication::sendEvent(&month, &commit);
  EXPECT_EQ(changed.count(), 0);
  QTest::keyClick(&month, Qt::Key_Return);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(month.DateText(), QStringLiteral("2020/11/15"));
}

// With "##0.0", 12.34 is stored as 12.3 and a full-width ２ as 2.0. Text over 999.9 or with any
// letter is refused whole, and SetValue out of range returns false. Refusals fire no Changed.
TEST(NumberBox, FormatAndBounds) {
  NumberBox ninku;
  ninku.SetFormat(QStringLiteral("##0.0"));
  ninku.SetRange(0, 999.9);
  QSignalSpy changed(&ninku, &NumberBox::Changed);
  EXPECT_TRUE(ninku.IsNull());
  EXPECT_TRUE(ninku.SetValue(0));
  EXPECT_EQ(ninku.text(), QStringLiteral("0.0"));
  TypeAndEnter(&ninku, QStringLiteral("12.34"));
  EXPECT_EQ(ninku.text(), QStringLiteral("12.3"));
  EXPECT_DOUBLE_EQ(*ninku.Value(), 12.3);
  TypeAndEnter(&ninku, QStringLiteral("1000"));
  EXPECT_EQ(ninku.text(), QStringLiteral("12.3")) << "above the bound: refused";
  TypeAndEnter(&ninku, QStringLiteral("1a.5"));  // the whole text is refused
  EXPECT_EQ(ninku.text(), QStringLiteral("12.3"));
  TypeAndEnter(&ninku, QStringLiteral("1.5"));
  EXPECT_EQ(ninku.text(), QStringLiteral("1.5"));
  TypeAndEnter(&ninku, QStringLiteral("２"));
  EXPECT_EQ(ninku.text(), QStringLiteral("2.0"));
  EXPECT_FALSE(ninku.SetValue(-1));
  EXPECT_FALSE(ninku.SetValue(1000));
  EXPECT_EQ(changed.count(), 4);  // 0.0, 12.3, 1.5, 2.0

  // With "#0" and -99 to 99, a minus sign is taken, and empty text leaves the box with no value.
  NumberBox temperature;
  temperature.SetFormat(QStringLiteral("#0"));
  temperature.SetRange(-99, 99);
  TypeAndEnter(&temperature, QStringLiteral("-5"));
  EXPECT_EQ(temperature.text(), QStringLiteral("-5"));
  TypeAndEnter(&temperature, QString());
  EXPECT_FALSE(temperature.Value());
}

// Only ListIndex -1 means no item is chosen. Emitting activated stands in for a pick from the list
// and gives one Picked and one Changed. Typed text fires Changed only when editing finishes; if it
// matches no item it is marked typed with index -1. SetText with an item's text chooses that item,
// and SetListIndex(-1) empties the text.
TEST(ComboBox, ChosenItemOrTypedText) {
  ComboBox contractor;
  contractor.addItems({QStringLiteral("山田建設"), QStringLiteral("佐藤工業")});
  QSignalSpy picked(&contractor, &ComboBox::Picked);
  QSignalSpy changed(&contractor, &ComboBox::Changed);
  EXPECT_EQ(contractor.ListIndex(), -1);
  EXPECT_FALSE(contractor.IsTyped());

  contractor.setCurrentIndex(1);
  emit contractor.activated(1);  // what a pick from the list does
  EXPECT_EQ(contractor.ListIndex(), 1);
  EXPECT_FALSE(contractor.IsTyped());
  EXPECT_EQ(picked.count(), 1);
  EXPECT_EQ(changed.count(), 1);

  TypeInto(contractor.lineEdit(), QStringLiteral("新規"));
  EXPECT_EQ(changed.count(), 1) << "no change per keystroke";
  emit contractor.lineEdit()->editingFinished();
  EXPECT_TRUE(contractor.IsTyped());
  EXPECT_EQ(contractor.ListIndex(), -1);
  EXPECT_EQ(changed.count(), 2);

  contractor.SetText(QStringLiteral("山田建設"));
  EXPECT_EQ(contractor.ListIndex(), 0);
  EXPECT_FALSE(contractor.IsTyped());
  contractor.SetListIndex(-1);
  EXPECT_EQ(contractor.Text(), QString());
}

// Hiding tab 2 does not shift tab 3's index. SetCurrentTab on the hidden tab leaves tab 0 current
// and emits nothing, so TabChanged fires only once, with 3.
TEST(TabControl, HiddenTabsKeepTheirIndex) {
  TabControl tabs;
  for (const char* caption : {"概要", "日報の書式", "工事報告書", "出面報告書"}) {
    tabs.addTab(new QWidget, QString::fromUtf8(caption));
  }
  QSignalSpy changed(&tabs, &TabControl::TabChanged);
  tabs.SetTabHidden(2, true);
  EXPECT_TRUE(tabs.IsTabHidden(2));
  EXPECT_FALSE(tabs.IsTabHidden(3));
  tabs.SetCurrentTab(2);
  EXPECT_EQ(tabs.CurrentTab(), 0);
  tabs.SetCurrentTab(3);
  EXPECT_EQ(tabs.CurrentTab(), 3);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
}

// Indices start at 1 and a separator takes one, so the second button is 3. A separator's caption
// is empty. SetPressed alone sets the pressed state; Click only emits ButtonClick with the index.
// Clicking a separator or a disabled button emits nothing.
TEST(ToolBar, ButtonsCountWithSeparatorsAndKeepTheProgramsPressedState) {
  ToolBar bar;
  EXPECT_EQ(bar.AddButton(QStringLiteral("終了"), QStringLiteral("作業日誌の終了")), 1);
  EXPECT_EQ(bar.AddSeparator(), 2);
  EXPECT_EQ(bar.AddButton(QStringLiteral("日誌"), QStringLiteral("日誌入力")), 3);
  EXPECT_EQ(bar.AddButton(QStringLiteral("メモ"), QStringLiteral("メモ入力")), 4);
  EXPECT_EQ(bar.ToolTip(3), QStringLiteral("日誌入力"));
  EXPECT_EQ(bar.Caption(2), QString());
  QSignalSpy clicks(&bar, &ToolBar::ButtonClick);
  bar.SetPressed(3, true);
  bar.Click(4);
  EXPECT_TRUE(bar.IsPressed(3));
  EXPECT_FALSE(bar.IsPressed(4)) << "a click alone does not press";
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 4);
  bar.Click(2);  // a separator does nothing
  bar.SetButtonEnabled(1, false);
  bar.Click(1);
  EXPECT_EQ(clicks.count(), 1);
}

// A style must be added by name before a day can take it, and an unknown name returns false. A
// styled day gets its own text format, and the tool tip names the style's title. Value is empty
// until SetValue. ClearDayStyles removes every day's style and resets its format to a default
// QTextCharFormat.
TEST(MonthCalendar, NamedDayStylesShowDistinctly) {
  MonthCalendar calendar;
  calendar.AddDayStyle(QStringLiteral("NH"), QStringLiteral("入力済の日"));
  EXPECT_FALSE(calendar.Value());
  EXPECT_TRUE(calendar.SetDayStyle(QDate(2024, 5, 10), QStringLiteral("NH")));
  EXPECT_FALSE(calendar.SetDayStyle(QDate(2024, 5, 11), QStringLiteral("XX")));
  EXPECT_EQ(calendar.DayStyle(QDate(2024, 5, 10)), QStringLiteral("NH"));
  EXPECT_EQ(calendar.DayStyleTitle(QStringLiteral("NH")), QStringLiteral("入力済の日"));
  EXPECT_NE(calendar.dateTextFormat(QDate(2024, 5, 10)),
            calendar.dateTextFormat(QDate(2024, 5, 11)));
  EXPECT_TRUE(calendar.toolTip().contains(QStringLiteral("入力済の日")));
  calendar.SetValue(QDate(2024, 5, 10));
  EXPECT_EQ(calendar.Value(), QDate(2024, 5, 10));
  calendar.ClearDayStyles();
  EXPECT_EQ(calendar.DayStyle(QDate(2024, 5, 10)), QString());
  EXPECT_EQ(calendar.dateTextFormat(QDate(2024, 5, 10)), QTextCharFormat());
}

}  // namespace
}  // namespace korva::widgets
