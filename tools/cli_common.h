// What the korva-cli commands that work on a site share: the exit codes,
// the services of a run without a user interface, the argument checks and
// opening the site of a product folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/services.h"
#include "common/tou.h"

namespace korva::cli {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDeclined = 3;

// Messages go to standard error; questions are answered No unless `yes`;
// input boxes and file dialogs are declined (a file dialog prints
// `fileHint` first when there is one); nothing is opened.
// The product folder a command works on: the one given (--product), else
// the program's own. "" with `why` set when it is not a folder.
std::string ChosenProduct(const std::string& given, std::string& why);

class CliServices final : public Services {
 public:
  explicit CliServices(bool yes = false, std::string fileHint = {});
  ~CliServices() override;
  CliServices(const CliServices&) = delete;
  CliServices& operator=(const CliServices&) = delete;

  // True once a question was answered No or an input was declined.
  bool Declined() const { return declined_; }

  MsgAnswer MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                   MsgAnswer defaultAnswer, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShellOpen(const std::string&) override { return true; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetClipboardImage(const std::vector<uint8_t>&) override {}
  std::vector<uint8_t> ClipboardImage() override { return {}; }
  void SetBusy(bool) override {}

 private:
  MsgAnswer Answer(MsgAnswer yes, MsgAnswer no);
  bool yes_;
  std::string fileHint_;
  bool declined_ = false;
};

// A day written yyyy/mm/dd that is a calendar day.
bool IsDay(const std::string& text);
// A whole number of at most five digits, not above `max`.
bool IsNumber(const std::string& text, int max);

// The options of one command, read in one pass. Each option is named with
// what it takes; a value option refuses a missing or unfit value with its
// own text, which the command's usage error shows.
class Options {
 public:
  // An option without a value that sets `into`.
  Options& Flag(std::string name, bool& into);
  // An option with a value: `take` stores a fit value and returns true, or
  // returns false and `need` is the problem.
  Options& Value(std::string name, std::function<bool(const std::string&)> take, std::string need);
  // A value that may not be empty: "<name> needs <what>".
  Options& Text(std::string name, std::string& into, const std::string& what);
  // A calendar day yyyy/mm/dd: "<name> needs a day yyyy/mm/dd".
  Options& Day(std::string name, std::string& into);
  // A building section 0 to 255: "--building needs a number from 0 to 255".
  Options& Building(std::function<void(int)> into);

  // Reads `args` from `first` on; an empty text when they are good, else
  // the first problem. An option not named here is "unknown option '<arg>'"
  // followed by `unknownTail`.
  std::string Parse(const std::vector<std::string>& args, size_t first,
                    const std::string& unknownTail = {}) const;

 private:
  struct Option {
    std::string name;
    bool* flag = nullptr;
    std::function<bool(const std::string&)> take;
    std::string need;
  };
  std::vector<Option> options_;
};

// Opens the databases named in the settings file `ini`; false after a message.
bool Connect(const std::string& ini);
// What the report sub-menu's entry of the report `kind` checks before it
// runs (the same check as the menu's); false after its message. Kinds
// without an entry there have nothing to check.
bool CheckReady(const std::string& kind);
// The building section `code` and its name; false with a message when the
// site has no such section (0, the whole site, is always there).
bool FindTou(int code, Tou& tou);

}  // namespace korva::cli
