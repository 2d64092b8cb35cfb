#include "tools/cli_report.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/engine/value.h"
#include "reports/instruction_report.h"
#include "reports/worklog_report.h"
#include "tools/cli_report_period.h"
#include "tools/cli_report_site.h"

namespace korva::cli {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDeclined = 3;

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli report: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli report KIND [--product PRODUCT_DIR] [--building N]\n"
      "                        [--from yyyy/mm/dd --to yyyy/mm/dd] [--out FILE] [--pdf] [--yes]\n"
      "  KIND: instruction [--cover]     作業指示書 (with --cover: opens on the cover)\n"
      "        worklog [--day yyyy/mm/dd] 作業日誌 of the day (default: the last recorded day)\n"
      "        attendance-summary | attendance | day-labour --from D --to D\n"
      "                                   作業集計表, 出面報告書, 常傭月報 (--out: a folder)\n"
      "exit: 0 done, 1 failed, 2 usage error, 3 answered No (use --yes)\n",
      stderr);
  return kUsage;
}

// Messages to standard error; questions answered No unless --yes; nothing
// is opened.
class CliServices final : public Services {
 public:
  explicit CliServices(bool yes) : yes_(yes) { SetSvc(this); }
  ~CliServices() override { SetSvc(nullptr); }
  CliServices(const CliServices&) = delete;
  CliServices& operator=(const CliServices&) = delete;

  bool Declined() const { return declined_; }

  MsgAnswer MsgBox(const std::string& text, MsgIcon, MsgButtons buttons, MsgAnswer,
                   const std::string&) override {
    std::string line = text;
    for (char& c : line)
      if (c == '\r') c = '\n';
    while (!line.empty() && line.back() == '\n')
      line.pop_back();
    std::fprintf(stderr, "korva-cli: %s\n", line.c_str());
    switch (buttons) {
      case MsgButtons::Ok:
        return MsgAnswer::Ok;
      case MsgButtons::OkCancel:
        return Answer(MsgAnswer::Ok, MsgAnswer::Cancel);
      case MsgButtons::RetryCancel:
        return Answer(MsgAnswer::Retry, MsgAnswer::Cancel);
      default:
        return Answer(MsgAnswer::Yes, MsgAnswer::No);
    }
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    declined_ = true;
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override {
    declined_ = true;
    return std::nullopt;
  }
  bool ShellOpen(const std::string&) override { return true; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetClipboardImage(const std::vector<uint8_t>&) override {}
  std::vector<uint8_t> ClipboardImage() override { return {}; }
  void SetBusy(bool) override {}

 private:
  MsgAnswer Answer(MsgAnswer yes, MsgAnswer no) {
    if (yes_) return yes;
    std::fputs("korva-cli: answered No (--yes answers Yes)\n", stderr);
    declined_ = true;
    return no;
  }
  bool yes_;
  bool declined_ = false;
};

struct Request {
  std::string kind;
  std::string product;
  std::optional<int> building;
  std::string from, to;
  std::string out;
  bool pdf = false;
  bool yes = false;
  bool cover = false;
  std::string day;
};

bool IsDay(const std::string& text) {
  return text.size() == 10 && text[4] == '/' && text[7] == '/' &&
         engine::Date::Parse(text).has_value();
}

// Parses the arguments; an empty text when they are good, else why not.
std::string Parse(const std::vector<std::string>& args, Request& rq) {
  if (args.empty()) return "no report kind given";
  rq.kind = args[0];
  if (rq.kind != "instruction" && rq.kind != "worklog" && !IsPeriodKind(rq.kind))
    return "unknown report kind '" + rq.kind + "'";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--pdf") {
      rq.pdf = true;
    } else if (a == "--yes") {
      rq.yes = true;
    } else if (a == "--cover" && rq.kind == "instruction") {
      rq.cover = true;
    } else if (a == "--product") {
      if (!value(rq.product) || rq.product.empty()) return "--product needs a folder";
    } else if (a == "--out") {
      if (!value(rq.out) || rq.out.empty()) return "--out needs a file";
    } else if (a == "--building") {
      if (!value(v) || v.empty() || v.size() > 3 ||
          v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) > 255)
        return "--building needs a number from 0 to 255";
      rq.building = std::stoi(v);
    } else if (a == "--from" || a == "--to") {
      if (!value(v) || !IsDay(v)) return a + " needs a day yyyy/mm/dd";
      (a == "--from" ? rq.from : rq.to) = v;
    } else if (a == "--day" && rq.kind == "worklog") {
      if (!value(rq.day) || !IsDay(rq.day)) return "--day needs a day yyyy/mm/dd";
    } else {
      return "unknown option '" + a + "' for " + rq.kind;
    }
  }
  if (IsPeriodKind(rq.kind)) return CheckPeriodArgs(rq.kind, rq.from, rq.to, rq.out, rq.pdf);
  if (!rq.from.empty() || !rq.to.empty()) return rq.kind + " takes no period (--from, --to)";
  return {};
}

// The site of the product folder's settings file, opened.
bool Connect(const std::string& product) {
  const std::string ini = IniPath(product);
  for (const auto& [key, path] : {std::pair{"Data", &DataDbPath}, {"Master", &MasterDbPath}}) {
    if (!GetIniString("DB", key, ini, *path)) {
      ShowMsg("INIファイルの" + std::string(key) + "名の取得に失敗しました. (" + ini + ")",
              MsgIcon::Error);
      return false;
    }
  }
  return AppSql::OpenDB();
}

// The building section and its name; false with a message when the site
// has no such section.
bool FindTou(int code, Tou& tou) {
  tou = Tou{code, ""};
  engine::Recordset rs;
  if (!AppSql::SelTou(rs)) {
    ShowMsg("棟名テーブルの読込に失敗しました.", MsgIcon::Error);
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs.Long("棟区分") == code) {
      tou.棟名 = rs.Text("棟名");
      return true;
    }
  }
  if (code == 0) return true;
  ShowMsg("棟区分 " + std::to_string(code) + " はこの作業所にありません.", MsgIcon::Error);
  return false;
}

}  // namespace

int Report(const std::vector<std::string>& args) {
  if (!args.empty() && IsSiteReport(args[0])) return ReportSite(args);
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services(rq.yes);
  const std::string product = rq.product.empty() ? ProductFolder() : rq.product;
  std::error_code ec;
  if (!std::filesystem::is_directory(product, ec))
    return Usage("no product folder '" + product + "'");
  if (!Connect(product)) return kFailed;
  Tou tou;
  if (!FindTou(rq.building.value_or(0), tou)) return kFailed;

  reports::ReportOptions options;
  options.templateFolder = SystemFolder(product);
  options.open = false;
  options.pdf = rq.pdf;
  options.day = rq.day;
  if (rq.pdf && std::filesystem::path(rq.out).extension() == ".pdf")
    options.pdfPath = rq.out;
  else
    options.outPath = rq.out;

  reports::RunResult result;
  std::vector<std::string> produced;
  if (IsPeriodKind(rq.kind))
    result = RunPeriodReport(rq.kind, rq.from, rq.to, tou, options, produced);
  else if (rq.kind == "instruction")
    result = 帳票_作業指示書::PrintSijisyo(tou, rq.cover, options);
  else
    result = 帳票_作業日誌::OutputReport(tou, options);
  DataDb.Close();
  MasterDb.Close();
  if (result == reports::RunResult::Declined || services.Declined()) return kDeclined;
  if (result != reports::RunResult::Done) return kFailed;
  if (IsPeriodKind(rq.kind)) {
    for (const std::string& path : produced)
      std::printf("%s\n", path.c_str());
    return kDone;
  }
  const std::string book =
      options.outPath.empty()
          ? reports::WorkingFilePath(rq.kind == "instruction" ? "コルバ" : "作業日報")
          : options.outPath;
  std::printf("%s\n", options.pdf ? reports::PdfPath(book, options).c_str() : book.c_str());
  return kDone;
}

}  // namespace korva::cli
