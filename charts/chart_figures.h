// The figures of the man-day chart: the log's man-days of a period per day,
// week or month, split by work type or by chosen trades, with the cumulative
// man-days from the first day of the log. Plain C++ (core library); the
// screen and korva-cli draw them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/engine/value.h"

namespace korva::charts {

using engine::Currency;

enum class Unit { Day, Week, Month };
enum class By { WorkType, Trade };

// More periods than this make a chart nobody can read; the caller asks for
// a longer unit instead.
inline constexpr int kMaxPeriods = 400;

struct Request {
  int 棟区分 = 0;    // 0: every building
  std::string from;  // "yyyy/mm/dd"; empty: the first day of the log
  std::string to;    // "yyyy/mm/dd"; empty: the last day of the log
  Unit unit = Unit::Day;
  By by = By::WorkType;
  // By trade: the trades (工種CD, 職種CD) drawn on their own, in this order;
  // every other trade's man-days stack up as "その他". Empty: the ten
  // busiest trades of the period.
  std::vector<std::pair<int, int>> trades;
};

struct Series {
  std::string name;
  int 工種CD = 0;
  int 職種CD = 0;                // 0 for a work type and for "その他"
  std::vector<Currency> values;  // one per period
};

struct Figures {
  std::string from, to;                // the days drawn
  std::vector<std::string> labels;     // per period: yyyy/mm/dd, yyyy/mm/dd～ or yyyy/mm
  std::vector<std::string> firstDays;  // first and last day of each period,
  std::vector<std::string> lastDays;   // inside from..to
  std::vector<Series> series;          // stacked in this order
  std::vector<Currency> totals;        // man-days of each period (all series)
  std::vector<Currency> cumulative;    // man-days from the log's first day to each period's end
  Currency opening;                    // man-days before `from`
  // Every trade with man-days in the period, busiest first, and its name.
  std::vector<std::pair<std::pair<int, int>, std::string>> busiest;

  bool Empty() const { return labels.empty(); }
};

// What went wrong in ReadFigures; the caller shows the message.
enum class Fault {
  None,
  Read,      // "作業日誌テーブルの読込に失敗しました."
  Kousyu,    // "工種マスタの読込に失敗しました."
  Syokushu,  // "職種マスタの読込に失敗しました."
  Period,    // from after to, or a day that is not a day
  TooMany,   // more than kMaxPeriods periods
};

// The message of a fault, in the system's words.
std::string FaultText(Fault fault);

// Reads the figures of the request: one grouped read of the log, the masters
// for the names. The log without rows gives empty figures.
[[nodiscard]] Fault ReadFigures(const Request& request, Figures& out);

// "1,234.5": man-days as the work log shows them.
std::string ManDays(Currency value);

}  // namespace korva::charts
