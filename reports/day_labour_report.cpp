#include "reports/day_labour_report.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "data/read_snapshot.h"
#include "reports/report_parts.h"

namespace korva::帳票_常傭月報 {

namespace fs = std::filesystem;

using engine::Currency;
using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::RunResult;

namespace {

constexpr const char* kSheet = "常傭月報";

std::string N(const char* name, int n) {
  return name + std::to_string(n);
}

// One day of a group: the flagged man-days and the work text of each slot
// (a later record of the day replaces the texts of the slots it flags).
struct Day {
  bool counted = false;
  Currency ninku;
  std::array<std::optional<std::string>, 4> text;
};

// The records of one trade in one calendar month.
struct Group {
  int 工種CD = 0;
  int 職種CD = 0;
  int year = 0;
  int month = 0;
  std::string contractor;  // of the group's first record
  std::string trade;
  std::string fileName;
  bool counted = false;
  std::array<Day, 31> days;
};

// The value cell of a day: days 1-12 in column B, 13-24 in G, 25-31 in L,
// four rows each from row 5.
std::pair<int, int> ValueCell(int day) {
  if (day <= 12) return {5 + 4 * (day - 1), 2};
  if (day <= 24) return {5 + 4 * (day - 13), 7};
  return {5 + 4 * (day - 25), 12};
}

// The number of days of a month of the Gregorian calendar.
int DaysOfMonth(int year, int month) {
  namespace c = std::chrono;
  const c::year_month_day_last last{c::year(year),
                                    c::month_day_last(c::month(static_cast<unsigned>(month)))};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Adds one record to its day.
void AddRecord(Group& g, int day, const Recordset& rs) {
  Day& d = g.days[day - 1];
  bool flagged = false;
  Currency sum;
  for (int n = 1; n <= 4; ++n) {
    if (rs.Long(N("常傭", n)) != 1) continue;
    flagged = true;
    sum += rs.Cur(N("人工", n));
    d.text[n - 1] = TrimAsciiSpaces(rs.Text(N("階", n))) + TrimAsciiSpaces(rs.Text(N("補足", n))) +
                    TrimAsciiSpaces(rs.Text(N("内容", n)));
  }
  if (!flagged) return;
  d.counted = true;
  d.ninku += sum;
  g.counted = true;
}

// The groups of the period in the order of the records.
bool ReadGroups(const std::string& from, const std::string& to, const Tou& tou,
                std::vector<Group>& groups) {
  Recordset rs;
  if (!AppSql::SelNisshiTerm(rs, tou.棟区分, from, to, 0, 0, false)) {
    ReadFailed("作業日誌");
    return false;
  }
  std::map<std::tuple<int, int, int, int>, size_t> index;
  for (; !rs.Eof(); rs.MoveNext()) {
    const auto date = engine::Date::Parse(rs.Text("日付"));
    if (!date) continue;
    const int kou = static_cast<int>(rs.Long("工種CD"));
    const int syoku = static_cast<int>(rs.Long("職種CD"));
    const auto key = std::make_tuple(kou, syoku, date->year, date->month);
    auto [at, added] = index.try_emplace(key, groups.size());
    if (added) {
      Group g;
      g.工種CD = kou;
      g.職種CD = syoku;
      g.year = date->year;
      g.month = date->month;
      g.contractor = rs.Text("業者名");
      groups.push_back(std::move(g));
    }
    AddRecord(groups[at->second], date->day, rs);
  }
  return true;
}

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Names the workbooks of the counted groups: the trade's own name (looked up
// by work type and trade code), never the same file twice in one run.
void NameFiles(std::vector<Group>& groups) {
  std::map<std::pair<int, int>, std::string> trades;
  std::set<std::string> taken;
  for (Group& g : groups) {
    if (!g.counted) continue;
    auto [at, added] = trades.try_emplace({g.工種CD, g.職種CD});
    if (added) at->second = AppSql::SelSyokushuName(g.工種CD, g.職種CD);
    g.trade = at->second;
    std::string part = FileNamePart(g.trade);
    const std::string codes = std::to_string(g.工種CD) + "-" + std::to_string(g.職種CD);
    if (part.empty()) part = "職種" + codes;
    const std::string month = std::to_string(g.year) + TwoDigits(g.month);
    auto file = [&](const std::string& p) { return "常傭_" + p + "_" + month + XlsExt; };
    std::string name = file(part);
    // Another trade of the same name (or of a name that reads the same once
    // cleaned) keeps its own file: its codes go into the name.
    if (taken.count(name)) name = file(part + "(" + codes + ")");
    for (int k = 2; taken.count(name); ++k)
      name = file(part + "(" + codes + ")" + std::to_string(k));
    g.fileName = name;
    taken.insert(name);
  }
}

// A lock file that a spreadsheet program keeps beside a workbook it has open.
bool HeldOpen(const fs::path& path) {
  std::error_code ec;
  const std::string name = path.filename().string();
  return fs::exists(path.parent_path() / (".~lock." + name + "#"), ec) ||
         fs::exists(path.parent_path() / ("~$" + name), ec);
}

void ShowHeldOpen(const fs::path& path) {
  SetErr(1004, "'" + path.string() + "' は他のプログラムで開かれています.", "帳票_常傭月報");
  DispError(
      "同じ名前のファイルを開いている可能性があります。\rファイルを閉じてから再度実行してください"
      "。");
}

// Every file the run will write is checked before the first is written:
// one question for all that exist, and none may be open elsewhere.
RunResult CheckTargets(const std::vector<Group>& groups, const fs::path& folder) {
  std::vector<std::string> existing;
  for (const Group& g : groups) {
    if (!g.counted) continue;
    const fs::path target = folder / g.fileName;
    if (HeldOpen(target)) {
      ShowHeldOpen(target);
      return RunResult::Failed;
    }
    std::error_code ec;
    if (fs::exists(target, ec)) existing.push_back(g.fileName);
  }
  if (existing.empty()) return RunResult::Done;
  std::string names;
  constexpr size_t kListed = 10;
  for (size_t i = 0; i < existing.size() && i < kListed; ++i)
    names += (i ? "、" : "") + existing[i];
  if (existing.size() > kListed)
    names += " ほか" + std::to_string(existing.size() - kListed) + "ファイル";
  const MsgAnswer a = Svc().MsgBox(names +
                                       "がすでに存在するため上書きします。\r"
                                       "(これらのﾌｧｲﾙに編集を加えている場合は、ｺﾋﾟｰしておいてくだ"
                                       "さい。)\r上書きしてよろしいですか？",
                                   MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No);
  return a == MsgAnswer::Yes ? RunResult::Done : RunResult::Declined;
}

// One workbook from the template, saved as the group's file.
bool WriteGroup(xlsx::Application& app, const Group& g, const std::string& form,
                const fs::path& folder, const std::string& title) {
  xlsx::Workbook* wb = app.Workbooks().Open(form, true);
  if (wb == nullptr) {
    DispError(msg::kExcelLinkFailed);
    return false;
  }
  xlsx::Worksheet* ws = wb->Worksheets(kSheet);
  xlsx::Array b = ws ? ws->Range("A1", "Q52").Value() : xlsx::Array();
  if (b.Rows() > 0) {
    b(2, 4) = title;
    b(2, 3) = std::to_string(g.year) + "年" + std::to_string(g.month) + "月分";
    b(1, 9) = g.trade;
    b(2, 14) = g.contractor;
    // The form has boxes for 31 days; those past the month's end stay blank.
    for (int day = DaysOfMonth(g.year, g.month) + 1; day <= 31; ++day) {
      const auto [r, c] = ValueCell(day);
      b(r, c - 1) = Value();
    }
    for (int day = 1; day <= 31; ++day) {
      const Day& d = g.days[day - 1];
      if (!d.counted) continue;
      const auto [r, c] = ValueCell(day);
      const Value& old = b(r, c);
      b(r, c) = (old.IsNull() ? Currency() : old.AsCurrency()) + d.ninku;
      for (int n = 0; n < 4; ++n)
        if (d.text[n]) b(r + n, c + 1) = *d.text[n];
    }
  }
  if (b.Rows() == 0 || !ws->Range("A1", "Q52").SetValue(b)) {
    wb->SetSaved(true);
    (void)wb->Close(false);
    DispError(msg::kExcelLinkFailed);
    return false;
  }
  const fs::path target = folder / g.fileName;
  wb->SetSaved(false);
  if (!wb->Close(true, target.string())) {
    wb->SetSaved(true);
    (void)wb->Close(false);
    if (HeldOpen(target))
      ShowHeldOpen(target);
    else
      DispError(msg::kExcelLinkFailed);
    return false;
  }
  return true;
}

}  // namespace

std::string OutputFolder(const reports::ReportOptions& options) {
  return options.outPath.empty() ? reports::WorkingFolder() : options.outPath;
}

std::string FileNamePart(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    const bool bad =
        c < 0x20 || c == 0x7f ||
        std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    out += bad ? '_' : static_cast<char>(c);
  }
  // Blanks and dots at either end do not survive as a file name.
  const size_t first = out.find_first_not_of(" .");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" .") - first + 1);
}

RunResult SetReportData(const std::string& from, const std::string& to, const Tou& tou,
                        const reports::ReportOptions& options, std::vector<std::string>& created) {
  created.clear();
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return RunResult::Failed;
  }
  const std::string title = reports::ProjectTitle(settei.工事名称, tou);
  const fs::path folder = OutputFolder(options);

  std::vector<Group> groups;
  if (!ReadGroups(from, to, tou, groups)) return RunResult::Failed;
  NameFiles(groups);
  if (const RunResult r = CheckTargets(groups, folder); r != RunResult::Done) return r;

  const std::string form = reports::TemplateFile("Dfrm", options);
  std::error_code ec;
  bool any = false;
  for (const Group& g : groups)
    any = any || g.counted;
  if (any && !fs::is_regular_file(form, ec)) {
    SetErr(1004, "テンプレート '" + form + "' がありません.", "帳票_常傭月報");
    DispError(msg::kExcelLinkFailed);
    return RunResult::Failed;
  }
  xlsx::Application app;
  app.SetDisplayAlerts(false);
  for (const Group& g : groups) {
    if (!g.counted) continue;
    if (!WriteGroup(app, g, form, folder, title)) {
      app.Quit();
      return RunResult::Failed;
    }
    created.push_back(g.fileName);
  }
  app.Quit();
  return RunResult::Done;
}

RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                       const reports::ReportOptions& options, std::vector<std::string>& created) {
  RunResult r;
  {
    Hourglass busy;
    ReadSnapshot snapshot;  // every figure of the report from one moment
    r = SetReportData(from, to, tou, options, created);
  }
  if (r != RunResult::Done) return r;
  if (created.empty())
    ShowMsg("常傭月報の出力対象がありません．\r作業日報にて常傭月報出力指示をしてください",
            MsgIcon::Warning);
  return RunResult::Done;
}

}  // namespace korva::帳票_常傭月報
