// The service interface for tests: records every message, question, dialog
// and shell open, and answers from queues filled by the test. A question
// (any box with more than an OK button), input box or file dialog without a
// queued answer fails the running test; so do answers left unused.
// Constructing one installs it; destroying it reinstates the silent default.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/services.h"

namespace korva::test {

struct ShownMessage {
  std::string text;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  MsgAnswer defaultAnswer = MsgAnswer::Ok;
  std::string title;
};

class ScriptedServices final : public Services {
 public:
  ScriptedServices();
  ~ScriptedServices() override;
  ScriptedServices(const ScriptedServices&) = delete;
  ScriptedServices& operator=(const ScriptedServices&) = delete;

  // Queued answers, used in order.
  void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
  void QueueInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  void QueueConflictChoice(ConflictChoice choice) { conflictChoices_.push_back(choice); }
  // Runs while the conflict dialog would be shown, before it is answered
  // (to look at the database, or to picture the dialog).
  void OnConflict(std::function<void(const ConflictRequest&)> fn) { onConflict_ = std::move(fn); }
  // What ShellOpen reports (true unless told otherwise).
  void SetShellOpenResult(bool ok) { shellOk_ = ok; }

  const std::vector<ShownMessage>& Messages() const { return messages_; }
  std::vector<std::string> Texts() const;
  void ClearMessages() { messages_.clear(); }
  const std::vector<std::string>& InputPrompts() const { return prompts_; }
  const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }
  const std::vector<std::string>& Opened() const { return opened_; }
  const std::vector<ConflictRequest>& Conflicts() const { return conflicts_; }
  // Busy pointer: how deep it is on now and how often it was switched on.
  int BusyDepth() const { return busyDepth_; }
  int BusyOnCount() const { return busyOn_; }

  MsgAnswer MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                   MsgAnswer defaultAnswer, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& initial) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShellOpen(const std::string& path) override;
  void SetClipboardText(const std::string& text) override { clipText_ = text; }
  std::string ClipboardText() override { return clipText_; }
  void SetClipboardImage(const std::vector<uint8_t>& png) override { clipImage_ = png; }
  std::vector<uint8_t> ClipboardImage() override { return clipImage_; }
  void SetBusy(bool on) override;
  ConflictChoice ResolveConflict(const ConflictRequest& request) override;

 private:
  std::deque<MsgAnswer> answers_;
  std::deque<std::optional<std::string>> inputs_;
  std::deque<std::optional<std::string>> files_;
  std::deque<ConflictChoice> conflictChoices_;
  std::vector<ConflictRequest> conflicts_;
  std::function<void(const ConflictRequest&)> onConflict_;
  std::vector<ShownMessage> messages_;
  std::vector<std::string> prompts_;
  std::vector<FileDialogRequest> fileRequests_;
  std::vector<std::string> opened_;
  std::string clipText_;
  std::vector<uint8_t> clipImage_;
  bool shellOk_ = true;
  int busyDepth_ = 0;
  int busyOn_ = 0;
};

}  // namespace korva::test
