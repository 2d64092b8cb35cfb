#include "tools/cli_report_site.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/engine/value.h"
#include "reports/completion_report.h"
#include "reports/construction_report.h"
#include "reports/free_form_report.h"

namespace korva::cli {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli report: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli report KIND [--product PRODUCT_DIR]\n"
      "  KIND: construction --from yyyy/mm/dd --to yyyy/mm/dd [--building N]\n"
      "                         工事報告書: the site's construction report workbook\n"
      "        free-form --from yyyy/mm/dd --to yyyy/mm/dd [--building N]\n"
      "                         任意帳票: the free-form table of the site's workbook\n"
      "        completion [--file PATH]\n"
      "                         完了報告書: the site's completion workbook (or PATH)\n"
      "  The site's own workbook is filled in place; its path is printed.\n"
      "exit: 0 done, 1 failed, 2 usage error\n",
      stderr);
  return kUsage;
}

// Messages to standard error, questions answered with their default,
// nothing opened; the file dialog cannot be shown.
class CliServices final : public Services {
 public:
  CliServices() { SetSvc(this); }
  ~CliServices() override { SetSvc(nullptr); }
  CliServices(const CliServices&) = delete;
  CliServices& operator=(const CliServices&) = delete;

  MsgAnswer MsgBox(const std::string& text, MsgIcon, MsgButtons, MsgAnswer defaultAnswer,
                   const std::string&) override {
    std::string line = text;
    for (char& c : line)
      if (c == '\r') c = '\n';
    while (!line.empty() && line.back() == '\n')
      line.pop_back();
    std::fprintf(stderr, "korva-cli: %s\n", line.c_str());
    return defaultAnswer;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
    std::fprintf(stderr, "korva-cli: %s: no workbook; name one with --file\n",
                 request.title.c_str());
    return std::nullopt;
  }
  bool ShellOpen(const std::string&) override { return true; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetClipboardImage(const std::vector<uint8_t>&) override {}
  std::vector<uint8_t> ClipboardImage() override { return {}; }
  void SetBusy(bool) override {}
};

struct Request {
  std::string kind;
  std::string product;
  std::optional<int> building;
  std::string from, to;
  std::string file;
};

bool IsDay(const std::string& text) {
  return text.size() == 10 && text[4] == '/' && text[7] == '/' &&
         engine::Date::Parse(text).has_value();
}

// Parses the arguments; an empty text when they are good, else why not.
std::string Parse(const std::vector<std::string>& args, Request& rq) {
  rq.kind = args.at(0);
  const bool period = rq.kind != "completion";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--product") {
      if (!value(rq.product) || rq.product.empty()) return "--product needs a folder";
    } else if (a == "--building" && period) {
      if (!value(v) || v.empty() || v.size() > 3 ||
          v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) > 255)
        return "--building needs a number from 0 to 255";
      rq.building = std::stoi(v);
    } else if ((a == "--from" || a == "--to") && period) {
      if (!value(v) || !IsDay(v)) return a + " needs a day yyyy/mm/dd";
      (a == "--from" ? rq.from : rq.to) = v;
    } else if (a == "--file" && !period) {
      if (!value(rq.file) || rq.file.empty()) return "--file needs a workbook";
    } else {
      return "unknown option '" + a + "' for " + rq.kind;
    }
  }
  if (period && (rq.from.empty() || rq.to.empty())) return rq.kind + " needs --from and --to";
  if (rq.from > rq.to) return "--from is after --to";
  return {};
}

// The site of the product folder's settings file, opened.
bool Connect(const std::string& ini) {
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

// The workbook named in the settings row.
std::string SettingsBook(const char* column) {
  engine::Recordset rs;
  if (!AppSql::SelSyokiSettei(rs) || rs.Eof()) return {};
  return reports::Trimmed(rs.Text(column));
}

}  // namespace

bool IsSiteReport(const std::string& kind) {
  return kind == "construction" || kind == "free-form" || kind == "completion";
}

int ReportSite(const std::vector<std::string>& args) {
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services;
  const std::string product = rq.product.empty() ? ProductFolder() : rq.product;
  std::error_code ec;
  if (!std::filesystem::is_directory(product, ec))
    return Usage("no product folder '" + product + "'");
  const std::string ini = IniPath(product);
  if (!Connect(ini)) return kFailed;

  reports::RunResult result = reports::RunResult::Failed;
  std::string book;
  if (rq.kind == "completion") {
    book = rq.file.empty() ? std::string() : std::filesystem::absolute(rq.file, ec).string();
    result = 帳票_完了報告書::OutputReport(book);
  } else {
    Tou tou;
    if (FindTou(rq.building.value_or(0), tou)) {
      if (rq.kind == "construction") {
        result = 帳票_工事報告書::OutputReport(rq.from, rq.to, tou, ini);
        book = SettingsBook("工事報告書ファイル名");
      } else {
        result = 帳票_任意帳票::OutputReport(rq.from, rq.to, tou);
        book = SettingsBook("任意帳票ファイル名");
      }
    }
  }
  DataDb.Close();
  MasterDb.Close();
  if (result != reports::RunResult::Done) return kFailed;
  std::printf("%s\n", book.c_str());
  return kDone;
}

}  // namespace korva::cli
