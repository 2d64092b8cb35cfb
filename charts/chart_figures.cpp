/*
 * Turns a chart request into per-period man-day figures. ReadFigures fills empty ends of the
 * period from the log's span, checks the days and the period count, reads work-type and trade
 * names from the masters, then makes one grouped read of the log and puts each row into its day,
 * week or month. Periods are numbered from the one holding `from`: the first starts at `from`
 * itself, later ones on a Monday or the 1st, and the last ends at `to`. By trade, the chosen or
 * ten busiest trades get their own series and the rest are summed into one; the cumulative line
 * starts from the man-days before `from`.
 */
#include "charts/chart_figures.h"

#include <algorithm>
#include <map>

#include "common/messages.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_sql_search.h"
#include "data/read_snapshot.h"

namespace korva::charts {

namespace {

using engine::Date;

// Days since 1970-01-01 of the Monday of the day's week.
int64_t WeekStart(const Date& d) {
  // With Monday as weekday 1, (w + 6) % 7 is the number of days back to Monday: a Wednesday (3)
  // steps back 2.
  return d.ToDayNumber() - (d.Weekday() + 6) % 7;
}

int MonthNumber(const Date& d) {
  // Months counted from year 0 make a difference of months a plain subtraction: 2024/02 minus
  // 2023/11 gives 3.
  return d.year * 12 + d.month - 1;
}

// Index of the period that holds `d`, counted from the period of `from`.
int64_t PeriodIndex(Unit unit, const Date& from, const Date& d) {
  switch (unit) {
    case Unit::Day:
      return d.ToDayNumber() - from.ToDayNumber();
    case Unit::Week:
      // Both sides are Mondays, so the difference always divides by 7 exactly.
      return (WeekStart(d) - WeekStart(from)) / 7;
    case Unit::Month:
      return MonthNumber(d) - MonthNumber(from);
  }
  return 0;
}

// First day of period i (not before `from`).
Date PeriodFirst(Unit unit, const Date& from, int64_t i) {
  // Period 0 starts at `from` even mid-week or mid-month; only later periods start on a Monday or
  // a 1st.
  if (i == 0) return from;
  switch (unit) {
    case Unit::Day:
      return from.AddDays(i);
    case Unit::Week:
      return Date::FromDayNumber(WeekStart(from) + 7 * i);
    case Unit::Month: {
      const int m = MonthNumber(from) + static_cast<int>(i);
      // Example: `from` in 2023/11 and i = 3 give m = 24286 + 3 = 24289, so year 24289 / 12 = 2024
      // and month 24289 % 12 + 1 = 2, i.e. 2024/02/01.
      return Date{m / 12, m % 12 + 1, 1};
    }
  }
  return from;
}

std::string Label(Unit unit, const Date& first) {
  const std::string text = first.ToSlashText();
  switch (unit) {
    case Unit::Day:
      return text;
    case Unit::Week:
      return text + "～";
    case Unit::Month:
      // The first seven characters of yyyy/mm/dd are yyyy/mm.
      return text.substr(0, 7);
  }
  return text;
}

}  // namespace

std::string FaultText(Fault fault) {
  switch (fault) {
    case Fault::None:
      return {};
    case Fault::Read:
      return msg::TableReadFailed("作業日誌");
    case Fault::Kousyu:
      return msg::MasterReadFailed("工種");
    case Fault::Syokushu:
      return msg::MasterReadFailed("職種");
    case Fault::Period:
      return "期間の開始日が終了日より後になっています.";
    case Fault::TooMany:
      return "期間が長すぎます（" + std::to_string(kMaxPeriods) +
             "本まで）. 週または月単位を選んでください.";
  }
  return {};
}

std::string ManDays(Currency value) {
  std::string plain = value.ToFixed(1);
  const bool negative = !plain.empty() && plain[0] == '-';
  size_t point = plain.find('.');
  if (point == std::string::npos) point = plain.size();
  // Inserts a comma every three digits left of the point, stopping one place later for a minus
  // sign: "-1234567.8" gets commas at 5 then 2, giving "-1,234,567.8".
  for (size_t i = point; i > (negative ? 4u : 3u); i -= 3)
    plain.insert(i - 3, ",");
  return plain;
}

Fault ReadFigures(const Request& rq, Figures& out) {
  out = Figures{};
  ReadSnapshot snapshot;  // the span, names and sums from one moment
  std::string from = rq.from, to = rq.to;
  if (from.empty() || to.empty()) {
    std::string first, last;
    if (!AppSql::SelNisshiSpan(rq.棟区分, first, last)) return Fault::Read;
    if (from.empty()) from = first;
    if (to.empty()) to = last;
    if (from.empty() || to.empty()) return Fault::None;  // no log yet
  }
  const auto f = Date::Parse(from), t = Date::Parse(to);
  if (!f || !t || *t < *f) return Fault::Period;
  // Example: from 2024/01/01 to 2024/12/31 by month gives index 11, so 12 periods; by day it gives
  // 366, still under kMaxPeriods.
  const int64_t periods = PeriodIndex(rq.unit, *f, *t) + 1;
  if (periods > kMaxPeriods) return Fault::TooMany;

  // Names from the masters.
  std::map<int, std::string> kousyu;
  std::map<std::pair<int, int>, std::string> syokushu;
  engine::Recordset rs;
  if (!AppSql::SelKousyu(rs)) return Fault::Kousyu;
  for (; !rs.Eof(); rs.MoveNext())
    kousyu[static_cast<int>(rs.Long("工種CD"))] = TrimTrailingSpacesAndTabs(rs.Text("工種名"));
  // The recordset is reused for the second master read.
  if (!AppSql::SelSyokushu(rs, 0, 0)) return Fault::Syokushu;
  for (; !rs.Eof(); rs.MoveNext())
    syokushu[{static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD"))}] =
        TrimTrailingSpacesAndTabs(rs.Text("職種名"));

  std::vector<AppSql::NinkuKikanRow> rows;
  const bool byTrade = rq.by == By::Trade;
  if (!AppSql::SumNinkuKikan(rows, rq.棟区分, from, to, byTrade)) return Fault::Read;

  out.from = f->ToSlashText();
  out.to = t->ToSlashText();
  for (int64_t i = 0; i < periods; ++i) {
    const Date first = PeriodFirst(rq.unit, *f, i);
    Date last = i + 1 < periods ? PeriodFirst(rq.unit, *f, i + 1).AddDays(-1) : *t;
    out.labels.push_back(Label(rq.unit, first));
    out.firstDays.push_back(first.ToSlashText());
    out.lastDays.push_back(last.ToSlashText());
  }
  // Totals are sized before the rows are read so each row can add to its period.
  out.totals.assign(periods, Currency());

  // Man-days per key (work type, or trade) and period.
  std::map<std::pair<int, int>, std::vector<Currency>> byKey;
  std::map<std::pair<int, int>, Currency> tradeSums;
  for (const auto& row : rows) {
    // A row with no day is added to `opening`, which the cumulative line starts from.
    if (row.日付.empty()) {
      out.opening += row.人工合計;
      continue;
    }
    const auto d = Date::Parse(row.日付);
    if (!d) continue;
    const int64_t i = PeriodIndex(rq.unit, *f, *d);
    // Rows outside from..to are dropped, so a row is never indexed past the vectors.
    if (i < 0 || i >= periods) continue;
    // By work type the trade part of the key is 0, so all trades of one work type fall into one
    // series.
    const std::pair<int, int> key{row.工種CD, byTrade ? row.職種CD : 0};
    auto& values = byKey[key];
    // A key's vector is sized on its first row; later rows only add.
    if (values.empty()) values.assign(periods, Currency());
    values[i] += row.人工合計;
    out.totals[i] += row.人工合計;
    if (byTrade) tradeSums[key] += row.人工合計;
  }

  if (!byTrade) {
    for (auto& [key, values] : byKey) {
      auto name = kousyu.find(key.first);
      out.series.push_back(
          {name != kousyu.end() ? name->second : "工種" + std::to_string(key.first), key.first, 0,
           std::move(values)});
    }
  } else {
    const auto nameOf = [&](const std::pair<int, int>& key) {
      auto it = syokushu.find(key);
      // A trade missing from the master still gets a name from its trade code.
      return it != syokushu.end() ? it->second : "職種" + std::to_string(key.second);
    };
    std::vector<std::pair<std::pair<int, int>, Currency>> ranked(tradeSums.begin(),
                                                                 tradeSums.end());
    // stable_sort keeps trades with equal sums in map order, i.e. ascending codes.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [key, sum] : ranked)
      out.busiest.emplace_back(key, nameOf(key));
    // Chosen trades keep their given order; one with no man-days still gets a series of zeros.
    std::vector<std::pair<int, int>> chosen = rq.trades;
    if (chosen.empty())
      for (size_t i = 0; i < ranked.size() && i < 10; ++i)
        chosen.push_back(ranked[i].first);
    Series other{"その他", 0, 0, std::vector<Currency>(periods)};
    for (const auto& key : chosen) {
      auto it = byKey.find(key);
      out.series.push_back({nameOf(key), key.first, key.second,
                            it != byKey.end() ? it->second : std::vector<Currency>(periods)});
      // Erasing each chosen key leaves only the unchosen trades in byKey for "その他".
      if (it != byKey.end()) byKey.erase(it);
    }
    bool any = false;
    for (const auto& [key, values] : byKey)
      for (int64_t i = 0; i < periods; ++i) {
        other.values[i] += values[i];
        any = any || values[i] != Currency();
      }
    // "その他" is drawn only when some unchosen trade has man-days in the period.
    if (any) out.series.push_back(std::move(other));
  }

  // Example: opening 100 and totals 20, 30 give cumulative 120, 150.
  Currency running = out.opening;
  for (int64_t i = 0; i < periods; ++i) {
    running += out.totals[i];
    out.cumulative.push_back(running);
  }
  return Fault::None;
}

}  // namespace korva::charts
