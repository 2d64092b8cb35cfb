/*
 * Japanese-locale calendar with named day styles and an optional value. styles_ maps style names
 * to a title and colour, and days_ maps days to style names. SetDayStyle paints a day's format,
 * and UpdateLegend rebuilds the tool tip from the styles in use. Until hasValue_ is set,
 * ShowSelection hides the selection by swapping palettes.
 */
#include "app/widgets/month_calendar.h"

#include <QTextCharFormat>

namespace korva::widgets {

// plain_ is captured before ShowSelection(false) alters the palette; every later palette starts
// from it, so showing the selection again restores the original colours.
MonthCalendar::MonthCalendar(QWidget* parent) : QCalendarWidget(parent), plain_(palette()) {
  setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  setGridVisible(true);
  setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  ShowSelection(false);
  // Only a click emits DayPicked; SetValue sets the value silently.
  connect(this, &QCalendarWidget::clicked, this, [this](QDate day) {
    hasValue_ = true;
    ShowSelection(true);
    emit DayPicked(day);
  });
}

// Colours are applied in SetDayStyle only, so days styled earlier keep the format they were given.
void MonthCalendar::AddDayStyle(const QString& name, const QString& title, const QColor& back) {
  styles_.insert(name, Style{title, back});
  UpdateLegend();
}

QString MonthCalendar::DayStyleTitle(const QString& name) const {
  return styles_.value(name).title;
}

bool MonthCalendar::SetDayStyle(const QDate& day, const QString& name) {
  if (!day.isValid()) return false;
  if (name.isEmpty()) {
    days_.remove(day);
    setDateTextFormat(day, QTextCharFormat());
    return true;
  }
  const auto style = styles_.constFind(name);
  if (style == styles_.cend()) return false;
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setBackground(style->back);
  setDateTextFormat(day, format);
  days_.insert(day, name);
  UpdateLegend();
  return true;
}

QString MonthCalendar::DayStyle(const QDate& day) const {
  return days_.value(day);
}

void MonthCalendar::ClearDayStyles() {
  days_.clear();
  setDateTextFormat(QDate(), QTextCharFormat());  // an invalid date clears them all
  UpdateLegend();
}

std::optional<QDate> MonthCalendar::Value() const {
  if (!hasValue_) return std::nullopt;
  return selectedDate();
}

void MonthCalendar::SetValue(const QDate& day) {
  hasValue_ = day.isValid();
  // An invalid date leaves the underlying selected date where it was and only hides it; Value()
  // then reports none.
  if (hasValue_) setSelectedDate(day);
  ShowSelection(hasValue_);
}

void MonthCalendar::ShowSelection(bool shown) {
  QPalette p = plain_;
  if (!shown) {
    // Painting the highlight in the base and text colours makes the selected day look like any
    // other.
    p.setColor(QPalette::Highlight, p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
  }
  setPalette(p);
}

void MonthCalendar::UpdateLegend() {
  QStringList lines;
  for (auto it = styles_.cbegin(); it != styles_.cend(); ++it) {
    // days_.key() searches the values and returns an invalid QDate when no day has this style, so
    // only styles in use are listed, in name order.
    if (days_.key(it.key()).isValid()) lines << QStringLiteral("■ ") + it->title;
  }
  setToolTip(lines.join(QLatin1Char('\n')));
}

}  // namespace korva::widgets
