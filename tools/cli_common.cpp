/*
 * Holds pieces that the command-line verbs share. While it exists, CliServices is registered as
 * the service object: it writes each message to the error output as one line, picks answers from
 * its yes flag, refuses every input and file prompt, and records any refusal in declined_. Options
 * collects named options, each a flag or a handler that checks and stores the next argument, and
 * Parse walks the arguments and returns the first problem's text. Connect reads the Data and
 * Master paths from the INI file into the global paths and then opens the databases. FindTou,
 * CheckReady and ChosenProduct back the verbs' checks.
 */
#include "tools/cli_common.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/messages.h"
#include "data/app_sql.h"
#include "data/engine/value.h"
#include "reports/report_ready.h"

namespace korva::cli {

// The constructor registers this object and the destructor clears the registration, so the object
// must outlive every call that reaches it.
CliServices::CliServices(bool yes, std::string fileHint)
    : yes_(yes), fileHint_(std::move(fileHint)) {
  SetSvc(this);
}

CliServices::~CliServices() {
  SetSvc(nullptr);
}

// CR characters become LF and trailing newlines are trimmed, so each message ends with exactly one
// newline. Ok is always answered Ok; OkCancel and RetryCancel go through Answer, and every other
// button set is treated as Yes/No.
MsgAnswer CliServices::MsgBox(const std::string& text, MsgIcon, MsgButtons buttons, MsgAnswer,
                              const std::string&) {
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

// Nothing can be typed here, so the prompt is always declined.
std::optional<std::string> CliServices::InputBox(const std::string&, const std::string&,
                                                 const std::string&) {
  declined_ = true;
  return std::nullopt;
}

// The hint tells the user which argument stands in for the dialog; the dialog itself is still
// declined.
std::optional<std::string> CliServices::FileDialog(const FileDialogRequest& request) {
  if (!fileHint_.empty())
    std::fprintf(stderr, "korva-cli: %s: %s\n", request.title.c_str(), fileHint_.c_str());
  declined_ = true;
  return std::nullopt;
}

// With yes_ set, the first answer is returned. Otherwise the note is printed, the refusal is
// recorded and the second answer is returned.
MsgAnswer CliServices::Answer(MsgAnswer yes, MsgAnswer no) {
  if (yes_) return yes;
  std::fputs("korva-cli: answered No (--yes answers Yes)\n", stderr);
  declined_ = true;
  return no;
}

// Slashes at positions 4 and 7 in exactly 10 characters rule out forms like yyyy/m/dd before
// Date::Parse checks the calendar.
bool IsDay(const std::string& text) {
  return text.size() == 10 && text[4] == '/' && text[7] == '/' &&
         engine::Date::Parse(text).has_value();
}

// At most five digits keeps std::stoi within int; leading zeros pass, so "007" is 7.
bool IsNumber(const std::string& text, int max) {
  return !text.empty() && text.size() <= 5 &&
         text.find_first_not_of("0123456789") == std::string::npos && std::stoi(text) <= max;
}

// Flag and Value keep a pointer and a handler that write into the caller's variables, so those
// variables must outlive Parse.
Options& Options::Flag(std::string name, bool& into) {
  options_.push_back({std::move(name), &into, {}, {}});
  return *this;
}

Options& Options::Value(std::string name, std::function<bool(const std::string&)> take,
                        std::string need) {
  options_.push_back({std::move(name), nullptr, std::move(take), std::move(need)});
  return *this;
}

// The value is stored even when it is empty, but an empty value is reported as a problem.
Options& Options::Text(std::string name, std::string& into, const std::string& what) {
  std::string need = name + " needs " + what;
  return Value(
      std::move(name),
      [&into](const std::string& v) {
        into = v;
        return !v.empty();
      },
      std::move(need));
}

Options& Options::Day(std::string name, std::string& into) {
  std::string need = name + " needs a day yyyy/mm/dd";
  return Value(
      std::move(name),
      [&into](const std::string& v) {
        if (!IsDay(v)) return false;
        into = v;
        return true;
      },
      std::move(need));
}

Options& Options::Building(std::function<void(int)> into) {
  return Value(
      "--building",
      [into = std::move(into)](const std::string& v) {
        if (!IsNumber(v, 255)) return false;
        into(std::stoi(v));
        return true;
      },
      "--building needs a number from 0 to 255");
}

// Names must match exactly, and the first registered match wins. A value option takes the next
// argument; a missing or refused value returns its need text. unknownTail is appended only to the
// unknown-option message.
std::string Options::Parse(const std::vector<std::string>& args, size_t first,
                           const std::string& unknownTail) const {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto option = std::find_if(options_.begin(), options_.end(),
                                     [&](const Option& o) { return o.name == a; });
    if (option == options_.end()) return "unknown option '" + a + "'" + unknownTail;
    if (option->flag != nullptr) {
      *option->flag = true;
      continue;
    }
    if (i + 1 >= args.size() || !option->take(args[++i])) return option->need;
  }
  return {};
}

bool Connect(const std::string& ini) {
  // Data is read before Master, and a missing key stops at once with a message.
  for (const auto& [key, path] : {std::pair{"Data", &DataDbPath}, {"Master", &MasterDbPath}}) {
    if (!GetIniString("DB", key, ini, *path)) {
      ShowMsg("INIファイルの" + std::string(key) + "名の取得に失敗しました. (" + ini + ")",
              MsgIcon::Error);
      return false;
    }
  }
  return AppSql::OpenDB();
}

// A kind with no entry in the table passes as ready.
bool CheckReady(const std::string& kind) {
  static const std::pair<const char*, ScreenId> kEntries[] = {
      {"attendance-summary", ScreenId::作業集計表},
      {"attendance", ScreenId::出面報告書},
      {"day-labour", ScreenId::常傭月報},
      {"construction", ScreenId::工事報告書},
      {"free-form", ScreenId::任意帳票},
      {"completion", ScreenId::完了報告書}};
  for (const auto& [name, entry] : kEntries)
    if (kind == name) return reports::CheckReady(entry);
  return true;
}

// The name starts out empty. Code 0 succeeds even without a row of its own, while any other code
// that is not found shows a message and fails.
bool FindTou(int code, Tou& tou) {
  tou = Tou{code, ""};
  engine::Recordset rs;
  if (!AppSql::SelTou(rs)) {
    ShowMsg(msg::TableReadFailed("棟名"), MsgIcon::Error);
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

// An empty argument means the default product folder. On failure the result is empty and why holds
// the reason.
std::string ChosenProduct(const std::string& given, std::string& why) {
  const std::string product = given.empty() ? ProductFolder() : given;
  std::error_code ec;
  if (std::filesystem::is_directory(product, ec)) return product;
  why = "no product folder '" + product + "'";
  return {};
}

}  // namespace korva::cli
