/*
 * Holds a full date in date_ while showing and editing the one part chosen by the format. When
 * editing ends, through editingFinished or Enter, EndEdit normalizes the typed text. Parse then
 * rebuilds a date from that part and the held date, or today when none is held, and SetDate stores
 * it and emits Changed only on a real change. Refused text restores the shown part and explains
 * the accepted form through ExplainRefusal; era conversion goes through EraYearText, ToEraYear and
 * FromEraYear.
 */
#include "app/widgets/date_box.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include "app/widgets/era.h"
#include "app/widgets/refusal.h"

namespace korva::widgets {

namespace {

// The same day in another year and month; a day past the month's end
// becomes its last day.
QDate Moved(int year, int month, int day) {
  // Checks the year and month through the first day, then clamps the day: moving 2024/01/31 to
  // February gives 2024/02/29.
  const QDate first(year, month, 1);
  // An impossible year or month gives an invalid date, which the caller refuses.
  if (!first.isValid()) return {};
  return QDate(year, month, std::min(day, first.daysInMonth()));
}

std::optional<int> YearOf(const QString& typed, const QDate& base) {
  // Captures an optional prefix without digits, which is the era, and a trailing number or the
  // first-year character.
  static const QRegularExpression kEraYear(QStringLiteral("^(\\D*?)\\s*(\\d+|元)$"));
  const auto m = kEraYear.match(typed);
  if (!m.hasMatch()) return std::nullopt;
  const QString era = m.captured(1).trimmed();
  const QString digits = m.captured(2);
  const int number = digits == QStringLiteral("元") ? 1 : digits.toInt();
  if (!era.isEmpty()) return FromEraYear(era, number);
  // A bare four-digit number is a common-era year; a shorter number is a year in the held date's
  // era.
  if (digits.size() == 4) return number;
  const auto held = ToEraYear(base);
  // When the held date lies in no era, a bare short number gives no year and is refused.
  return held ? FromEraYear(held->name, number) : std::nullopt;
}

}  // namespace

DateBox::DateBox(QWidget* parent, const QString& format) : QLineEdit(parent) {
  SetFormat(format);
  // The refusal result only matters for Enter, so it is discarded here.
  connect(this, &QLineEdit::editingFinished, this, [this] { (void)EndEdit(); });
}

void DateBox::SetFormat(const QString& format) {
  if (format == QStringLiteral("mm")) {
    part_ = Part::Month;
  } else if (format == QStringLiteral("dd")) {
    part_ = Part::Day;
  } else if (format == QStringLiteral("ee")) {
    part_ = Part::EraYear;
  } else {
    part_ = Part::Full;
  }
  setAlignment(part_ == Part::EraYear || part_ == Part::Full ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignRight | Qt::AlignVCenter);
  // Reformats the held date for the new part at once.
  setText(PartText(part_, date_));
}

QString DateBox::PartText(Part part, const QDate& date) {
  if (!date.isValid()) return {};
  switch (part) {
    case Part::EraYear:
      return EraYearText(date);
    case Part::Month:
      return date.toString(QStringLiteral("MM"));
    case Part::Day:
      return date.toString(QStringLiteral("dd"));
    case Part::Full:
      break;
  }
  return date.toString(QStringLiteral("yyyy/MM/dd"));
}

std::optional<QDate> DateBox::Date() const {
  if (!date_.isValid()) return std::nullopt;
  return date_;
}

QString DateBox::DateText() const {
  return PartText(Part::Full, date_);
}

void DateBox::SetDate(const QDate& date) {
  // Every invalid date is stored as the one null QDate, so emptying an already empty box counts as
  // no change.
  const QDate held = date.isValid() ? date : QDate();
  // The text is rewritten even when nothing changes, which restores the shown part.
  setText(PartText(part_, held));
  if (held == date_) return;
  date_ = held;
  emit Changed();
}

bool DateBox::SetDateText(const QString& text) {
  const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
  if (!date.isValid()) return false;
  SetDate(date);
  return true;
}

std::optional<QDate> DateBox::Parse(const QString& typed) const {
  // The typed part replaces that part of the held date, or of today's date when none is held.
  const QDate base = date_.isValid() ? date_ : QDate::currentDate();
  bool ok = false;
  const int number = typed.toInt(&ok);
  switch (part_) {
    case Part::EraYear: {
      const auto year = YearOf(typed, base);
      if (!year) return std::nullopt;
      return Moved(*year, base.month(), base.day());
    }
    case Part::Month:
      if (!ok || number < 1 || number > 12) return std::nullopt;
      return Moved(base.year(), number, base.day());
    case Part::Day: {
      // Text that is not a number becomes day 0, which QDate rejects; days past the month's end
      // are refused, not clamped.
      const QDate day(base.year(), base.month(), ok ? number : 0);
      if (!day.isValid()) return std::nullopt;
      return day;
    }
    case Part::Full:
      break;
  }
  QString full = typed;
  // Dashes are accepted as separators, and one-digit months and days parse: "2024-2-5" becomes
  // 2024/02/05.
  full.replace(QLatin1Char('-'), QLatin1Char('/'));
  const QDate day = QDate::fromString(full, QStringLiteral("yyyy/M/d"));
  if (!day.isValid()) return std::nullopt;
  return day;
}

QString DateBox::Allowed() const {
  switch (part_) {
    case Part::EraYear:
      return QStringLiteral("年は和暦（例: 令和6, R6）か西暦4桁で入力してください．");
    case Part::Month:
      return QStringLiteral("月は 1～12 で入力してください．");
    case Part::Day: {
      const QDate base = date_.isValid() ? date_ : QDate::currentDate();
      return QStringLiteral("日は 1～%1 で入力してください．").arg(base.daysInMonth());
    }
    case Part::Full:
      break;
  }
  return QStringLiteral("日付は yyyy/mm/dd で入力してください．");
}

bool DateBox::EndEdit() {
  // NFKC folds full-width digits and letters to ASCII, so full-width input parses the same way.
  const QString typed = text().normalized(QString::NormalizationForm_KC).trimmed();
  if (typed.isEmpty()) {
    SetDate(QDate());
    return true;
  }
  // If the shown text is left untouched, the edit ends without parsing and without a signal.
  if (typed == PartText(part_, date_)) return true;
  const auto parsed = Parse(typed);
  if (!parsed || !parsed->isValid()) {
    setText(PartText(part_, date_));
    ExplainRefusal(this, Allowed());
    return false;
  }
  SetDate(*parsed);
  return true;
}

void DateBox::keyPressEvent(QKeyEvent* event) {
  // A refused Enter is accepted here and not passed on to QLineEdit, so it goes no further.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !EndEdit()) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace korva::widgets
