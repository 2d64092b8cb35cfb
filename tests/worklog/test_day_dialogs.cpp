// The day dialogs: proposals, calendar marks, weekday labels and the date
// validation.
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"
#include "worklog_fixture.h"

namespace korva::test {
namespace {

using DialogTest = WorkLogTest;

// The name must match a label of the dialog: findChild gives null for an unknown name, and it is
// dereferenced at once.
QString Label(QWidget& d, const char* name) {
  return d.findChild<QLabel*>(name)->text();
}

// Types into a date box as the user does: into the box, its text replaced,
// then on to the next box with Tab.
void TypeInto(QWidget& d, const char* box, const QString& text) {
  // Ctrl+A selects the box's text so the typed text replaces it, and Tab moves focus on; both
  // processEvents calls let the focus change and whatever the dialog does on it run before the
  // next box is typed into.
  widgets::DateBox* b = Box(d, box);
  b->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(b, text);
  QTest::keyClick(b, Qt::Key_Tab);
  QCoreApplication::processEvents();
}

// A day typed into the any-day or move dialog: month, year, then the day.
struct TypedDay {
  const char* month;
  const char* year;
  const char* day;
  const char* weekday;  // the label after the day
  const char* chosen;   // the day OK takes; null: refused
};

// Accepted: day 31 of month 1, and day 29 of month 2 in a leap year. Refused: day 29 of month 2 in
// a non-leap year, and day 31 of month 4. The row typed as "R5" is expected to land in 2023, and
// every refused row expects the blank weekday label.
constexpr TypedDay kTypedDays[] = {
    {"1", "2024", "31", "（水）", "2024/01/31"},   {"2", "2024", "29", "（木）", "2024/02/29"},
    {"2", "2023", "29", "（　）", nullptr},        {"4", "2024", "31", "（　）", nullptr},
    {"11", "R5", "30", "（木）", "2023/11/30"},
};

// Types the day into a shown dialog and presses OK; the dialog hands back
// the day through `chosen`.
template <typename D>
void CheckTypedDays(ScriptedServices& svc, std::function<std::unique_ptr<D>()> make) {
  for (const TypedDay& t : kTypedDays) {
    SCOPED_TRACE(t.day + std::string(" ") + t.month + " " + t.year);
    // Cleared so each row's message checks see only that row's messages.
    svc.ClearMessages();
    // A fresh dialog per row, so a refused day leaves nothing behind for the next row.
    std::unique_ptr<D> d = make();
    // Shown and activated so that focus and key clicks reach the boxes.
    d->show();
    d->activateWindow();
    TypeInto(*d, "imMonth", QString::fromUtf8(t.month));
    TypeInto(*d, "imYear", QString::fromUtf8(t.year));
    TypeInto(*d, "imDay", QString::fromUtf8(t.day));
    EXPECT_EQ(Label(*d, "lblWeek").toStdString(), t.weekday);
    ClickOk(*d);
    if (t.chosen != nullptr) {
      // Texts().front() is only evaluated when the expectation fails, that is, when a message
      // exists.
      EXPECT_TRUE(svc.Messages().empty()) << svc.Texts().front();
      EXPECT_EQ(d->result(), QDialog::Accepted);
      EXPECT_EQ(d->Day(), t.chosen);
    } else {
      // A refusal shows exactly this one message, empties the day box and leaves the dialog open.
      EXPECT_EQ(svc.Texts(), std::vector<std::string>{"日欄が正常に入力されていません．"});
      EXPECT_TRUE(Box(*d, "imDay")->IsNull());
      EXPECT_TRUE(d->isVisible());
    }
  }
}

TEST_F(DialogTest, NewEntryProposesTomorrowAndHandsBackDefaults) {
  Put("2024/06/05", 4, 10, "1.0");
  B020_新規入力 d(nullptr, 0);
  // The proposal depends on today's date, so the expectations are computed from it rather than
  // fixed.
  const QDate tomorrow = QDate::currentDate().addDays(1);
  EXPECT_EQ(Box(d, "imDay")->Date(), tomorrow);
  EXPECT_EQ(Box(d, "imYear")->Date(), tomorrow);
  EXPECT_EQ(d.findChild<QComboBox*>("cmbTenki")->currentIndex(), -1);
  // Eleven weather entries, none chosen at first.
  EXPECT_EQ(d.findChild<QComboBox*>("cmbTenki")->count(), 11);
  auto* calendar = d.findChild<widgets::MonthCalendar*>("Calendar1");
  // The day with a row gets the "NH" style; a day without rows gets none.
  EXPECT_EQ(calendar->DayStyle(QDate(2024, 6, 5)), "NH");
  EXPECT_EQ(calendar->DayStyle(QDate(2024, 6, 4)), "");

  PickDay(d, "2024/06/04");  // Tuesday
  // The month box holds a full date, which follows the picked day.
  EXPECT_EQ(Box(d, "imMonth")->DateText(), "2024/06/04");
  EXPECT_EQ(Label(d, "lblWeek"), "（火）");
  // Editing the month box carries the same day of month into the day box, and the weekday label
  // follows.
  Box(d, "imMonth")->SetDateText("2024/07/04");
  EXPECT_EQ(Box(d, "imDay")->DateText(), "2024/07/04");
  EXPECT_EQ(Label(d, "lblWeek"), "（木）");
  // DataCheck gives -1 when the input passes and 0 when it is refused, as every check in this file
  // expects.
  EXPECT_EQ(d.DataCheck(), -1);
  EXPECT_EQ(d.Day(), "2024/07/04");
  EXPECT_EQ(d.Tenki(), "");
  EXPECT_EQ(d.KionHi(), 0);
  EXPECT_EQ(d.KionLo(), 0);
  EXPECT_TRUE(d.grab().save(QString::fromStdString(dir.File("worklog_b020.png"))));

  // Emptying the year makes the check fail with one error-icon message.
  Box(d, "imYear")->ClearDate();
  EXPECT_EQ(d.DataCheck(), 0);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"年欄が正常に入力されていません．"});
  EXPECT_EQ(svc.Messages()[0].icon, MsgIcon::Error);
}

TEST_F(DialogTest, AnyDayStartsOnThisMonthAndChecksTheDay) {
  Put("2024/06/05", 4, 10, "1.0");
  B040_任意日編集 d(nullptr, 0);
  EXPECT_EQ(Box(d, "imMonth")->Date(), QDate::currentDate());
  EXPECT_TRUE(Box(d, "imDay")->IsNull());
  EXPECT_EQ(Label(d, "lblWeek"), "（　）");
  EXPECT_EQ(d.DataCheck(), 0);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"日欄が正常に入力されていません．"});
  svc.ClearMessages();

  // The 31st in a month of 30 days.
  Box(d, "imDay")->SetDateText("2024/05/31");
  // Moving to a month of 30 days leaves day 31 out of range: the check fails and empties the day
  // box.
  Box(d, "imMonth")->SetDateText("2024/04/30");
  EXPECT_EQ(d.DataCheck(), 0);
  EXPECT_TRUE(Box(d, "imDay")->IsNull());
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"日欄が正常に入力されていません．"});
  svc.ClearMessages();

  PickDay(d, "2024/06/04");
  EXPECT_EQ(Label(d, "lblWeek"), "（火）");
  EXPECT_EQ(d.DataCheck(), 0);
  // A valid day without any row is refused with a different message; the day put at the start
  // passes.
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"入力した日付は作業日誌に存在しません．"});
  PickDay(d, "2024/06/05");
  EXPECT_EQ(d.DataCheck(), -1);
  EXPECT_EQ(d.Day(), "2024/06/05");
  EXPECT_TRUE(d.grab().save(QString::fromStdString(dir.File("worklog_b040.png"))));
}

TEST_F(DialogTest, ATypedDayIsADayOfTheChosenYearAndMonth) {
  // Every accepted day gets a row, since the any-day check refuses a day without rows.
  for (const TypedDay& t : kTypedDays)
    if (t.chosen != nullptr) Put(t.chosen, 4, 10, "1.0");
  CheckTypedDays<B040_任意日編集>(svc,
                                  [] { return std::make_unique<B040_任意日編集>(nullptr, 0); });
  // Emptied so each move's target starts without rows and the count below sees only moved rows.
  ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業日誌]"));
  // Each move takes the source's trade to the typed day.
  CheckTypedDays<B045_移動>(svc, [this] {
    // A refused day leaves the source row in place, so it is put back only after an accepted move
    // took it.
    if (RowsOf("2024/06/05") == 0) Put("2024/06/05", 4, 10, "1.0");
    return std::make_unique<B045_移動>(nullptr, 0, "2024/06/05");
  });
  for (const TypedDay& t : kTypedDays) {
    if (t.chosen != nullptr) {
      EXPECT_EQ(RowsOf(t.chosen), 1) << t.chosen;
    }
  }
}

TEST_F(DialogTest, MoveShowsItsSourceAndEmptiesTheDayAfterAMonthEdit) {
  B045_移動 d(nullptr, 0, "2024/06/05");
  d.show();
  EXPECT_EQ(d.windowTitle(), "データ移動");
  EXPECT_EQ(Label(d, "lblMessage"),
            "2024/06/05の日報データを移動します。\r\n（ガードマン・女子事務員・社員は残ります）");
  EXPECT_EQ(Label(d, "lblSaki"), "移動先");
  PickDay(d, "2024/06/10");
  // A month edit after picking a day carries that day into the year box as well.
  Box(d, "imMonth")->SetDateText("2024/07/10");
  EXPECT_EQ(Box(d, "imYear")->DateText(), "2024/07/10");
  EXPECT_EQ(Label(d, "lblWeek"), "（水）");
  // Focus is moved by hand and the events processed, because the day box empties only on being
  // entered after a month edit.
  Box(d, "imDay")->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Box(d, "imDay")->IsNull()) << "entering the day box after a month edit";
  EXPECT_TRUE(d.grab().save(QString::fromStdString(dir.File("worklog_b045.png"))));
}

}  // namespace
}  // namespace korva::test
