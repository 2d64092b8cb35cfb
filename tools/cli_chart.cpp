// korva-cli chart: the man-day chart of a site, drawn by the same module as
// the screen, on Qt's offscreen platform (no display needed).
#include "tools/cli_chart.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "charts/chart_figures.h"
#include "charts/manday_chart.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_sql_search.h"
#include "data/engine/value.h"
#include "tools/cli_common.h"

namespace korva::cli {

namespace {

// Prints the reason, if one is given, and then the usage text. Returns kUsage, the usage-error
// exit code.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli chart: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli chart [--from yyyy/mm/dd] [--to yyyy/mm/dd] [--building N]\n"
      "                       [--by work-type|trade] [--trades K:T,K:T...]\n"
      "                       [--unit day|week|month] [--product PRODUCT_DIR] --out FILE.png|.pdf\n"
      "  the man-days of the period (default: the whole log) per day, week or month\n"
      "  (default: by the period's length) as stacked bars by work type or by trade\n"
      "  (--trades: 工種CD:職種CD pairs; default the ten busiest, the rest as その他)\n"
      "  and the cumulative man-days as a line; building 0 (default) is every building\n"
      "exit: 0 done, 1 failed, 2 usage error\n",
      stderr);
  return kUsage;
}

// unit stays empty unless --unit is given, so Draw can choose one from the period's length.
struct Request {
  charts::Request chart;
  std::optional<charts::Unit> unit;
  std::string product;
  std::string out;
};

// "4:20,5:30" -> {(4, 20), (5, 30)}; false for anything else.
bool ParseTrades(const std::string& text, std::vector<std::pair<int, int>>& out) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string pair = text.substr(at, comma - at);
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) return false;
    const std::string k = pair.substr(0, colon), t = pair.substr(colon + 1);
    if (!IsNumber(k, 255) || !IsNumber(t, 32767)) return false;
    out.emplace_back(std::stoi(k), std::stoi(t));
    at = comma + 1;
  }
  return !out.empty();
}

// Returns an empty string when the arguments are usable, otherwise the reason. The checks that
// involve several options run after parsing: --out must be given, the extension must be all lower
// or all upper case (".Png" is refused), --trades needs --by trade, and from must not come after
// to. The dates compare correctly as strings because IsDay forces the fixed yyyy/mm/dd width.
std::string Parse(const std::vector<std::string>& args, Request& rq) {
  Options options;
  options.Day("--from", rq.chart.from)
      .Day("--to", rq.chart.to)
      .Building([&rq](int n) { rq.chart.棟区分 = n; })
      .Value(
          "--by",
          [&rq](const std::string& v) {
            if (v != "work-type" && v != "trade") return false;
            rq.chart.by = v == "trade" ? charts::By::Trade : charts::By::WorkType;
            return true;
          },
          "--by needs work-type or trade")
      .Value(
          "--trades", [&rq](const std::string& v) { return ParseTrades(v, rq.chart.trades); },
          "--trades needs pairs 工種CD:職種CD joined by commas")
      .Value(
          "--unit",
          [&rq](const std::string& v) {
            if (v != "day" && v != "week" && v != "month") return false;
            rq.unit = v == "day"    ? charts::Unit::Day
                      : v == "week" ? charts::Unit::Week
                                    : charts::Unit::Month;
            return true;
          },
          "--unit needs day, week or month")
      .Text("--product", rq.product, "a folder")
      .Text("--out", rq.out, "a file");
  // Parsing starts at index 0 because args already excludes the verb.
  if (const std::string why = options.Parse(args, 0); !why.empty()) return why;
  if (rq.out.empty()) return "--out FILE.png|.pdf is needed";
  const std::string ext = std::filesystem::path(rq.out).extension().string();
  if (ext != ".png" && ext != ".pdf" && ext != ".PNG" && ext != ".PDF")
    return "--out names a .png or .pdf file";
  if (!rq.chart.trades.empty() && rq.chart.by != charts::By::Trade)
    return "--trades goes with --by trade";
  if (!rq.chart.from.empty() && !rq.chart.to.empty() && rq.chart.to < rq.chart.from)
    return "--from is after --to";
  return {};
}

// The site's name and the building's name; false with a message when the
// site has no such building.
bool Names(int 棟区分, std::string& site, std::string& 棟名) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ShowMsg(msg::TableReadFailed("初期設定"), MsgIcon::Error);
    return false;
  }
  site = settei.工事名称;
  if (棟区分 == 0) return true;
  Tou tou;
  if (!FindTou(棟区分, tou)) return false;
  棟名 = tou.棟名;
  return true;
}

// Days for a short period, weeks up to two years, months beyond (as the
// screen chooses).
charts::Unit UnitFor(int 棟区分, const std::string& from, const std::string& to) {
  std::string first = from, last = to;
  if (first.empty() || last.empty()) {
    std::string f, l;
    if (AppSql::SelNisshiSpan(棟区分, f, l)) {
      if (first.empty()) first = f;
      if (last.empty()) last = l;
    }
  }
  const auto a = engine::Date::Parse(first), b = engine::Date::Parse(last);
  const int64_t days = a && b ? b->ToDayNumber() - a->ToDayNumber() + 1 : 0;
  return days <= 62 ? charts::Unit::Day : days <= 730 ? charts::Unit::Week : charts::Unit::Month;
}

int Draw(Request& rq) {
  std::string site, 棟名;
  if (!Names(rq.chart.棟区分, site, 棟名)) return kFailed;
  // value_or's argument is evaluated first, so UnitFor queries the log even when --unit was given;
  // its result is then discarded.
  rq.chart.unit = rq.unit.value_or(UnitFor(rq.chart.棟区分, rq.chart.from, rq.chart.to));
  charts::Figures figures;
  if (const charts::Fault fault = charts::ReadFigures(rq.chart, figures);
      fault != charts::Fault::None) {
    ShowMsg(charts::FaultText(fault), MsgIcon::Error);
    // A TooMany or Period fault counts as a usage error; any other fault counts as a failure.
    return fault == charts::Fault::TooMany || fault == charts::Fault::Period ? kUsage : kFailed;
  }
  if (figures.Empty()) {
    ShowMsg(msg::kNoLogData, MsgIcon::Error);
    return kFailed;
  }
  if (!charts::SaveChart(figures, charts::ChartTitle(site, 棟名, figures), rq.out)) {
    ShowMsg("ファイルの書込に失敗しました. (" + rq.out + ")", MsgIcon::Error);
    return kFailed;
  }
  std::printf("%s\n", rq.out.c_str());
  return kDone;
}

}  // namespace

// The arguments and the product folder are checked before Qt starts, so usage errors need no
// QApplication. The services and the connection come next, and both databases are closed before
// the function returns.
int Chart(const std::vector<std::string>& args) {
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  std::string why;
  const std::string product = ChosenProduct(rq.product, why);
  if (product.empty()) return Usage(why);
  // Drawing needs a QApplication; the offscreen platform needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // These are static because QApplication keeps argc and argv, which must stay valid for as long
  // as it exists.
  static int argc = 1;
  static char name[] = "korva-cli";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // Constructed before Connect and Draw, so it is registered through SetSvc while they run.
  CliServices services;
  if (!Connect(IniPath(product))) return kFailed;
  const int rc = Draw(rq);
  DataDb.Close();
  MasterDb.Close();
  return rc;
}

}  // namespace korva::cli
