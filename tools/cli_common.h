// What the korva-cli commands that work on a site share: the exit codes,
// the services of a run without a user interface, the argument checks and
// opening the site of a product folder.
#pragma once

#include <string>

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
