/*
 * Serves as the test double behind the services interface: the constructor installs it through
 * SetSvc and the destructor uninstalls it before reporting leftovers. Every dialog-like call first
 * records its request, then takes the front of its own queue, so each kind of call consumes its
 * answers in order, independently of the other kinds. An empty queue adds a non-fatal failure and
 * returns a fallback, so the code under test keeps running after the test is marked failed. Queues
 * still holding entries at destruction fail the test too.
 */
#include "support/scripted_services.h"

#include <gtest/gtest.h>

namespace korva::test {

ScriptedServices::ScriptedServices() {
  SetSvc(this);
}

ScriptedServices::~ScriptedServices() {
  SetSvc(nullptr);
  // A leftover entry means fewer calls came than the test scripted; each queue reports its own
  // count, e.g. two unused answers gives "2 queued answer(s) never asked for".
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued answer(s) never asked for";
  EXPECT_TRUE(inputs_.empty()) << inputs_.size() << " queued input(s) never asked for";
  EXPECT_TRUE(files_.empty()) << files_.size() << " queued file name(s) never asked for";
  EXPECT_TRUE(conflictChoices_.empty())
      << conflictChoices_.size() << " queued conflict choice(s) never asked for";
}

ConflictChoice ScriptedServices::ResolveConflict(const ConflictRequest& request) {
  conflicts_.push_back(request);
  // The hook runs before the queue is checked, so it also sees a request that then fails as
  // unexpected.
  if (onConflict_) onConflict_(request);
  if (conflictChoices_.empty()) {
    ADD_FAILURE() << "unexpected conflict dialog: " << request.what;
    // TakeTheirs is the fallback so the caller can carry on after the failure is recorded.
    return ConflictChoice::TakeTheirs;
  }
  const ConflictChoice c = conflictChoices_.front();
  conflictChoices_.pop_front();
  return c;
}

std::vector<std::string> ScriptedServices::Texts() const {
  std::vector<std::string> texts;
  for (const ShownMessage& m : messages_)
    texts.push_back(m.text);
  return texts;
}

MsgAnswer ScriptedServices::MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                                   MsgAnswer defaultAnswer, const std::string& title) {
  messages_.push_back({text, icon, buttons, defaultAnswer, title});
  // An OK-only box is recorded but takes no queued answer, so answers line up with real questions
  // only: queue Yes, show an OK box and then a Yes/No box, and the Yes/No box gets Yes.
  if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    // The box's own default lets the caller go on as if the user had accepted it.
    return defaultAnswer;
  }
  MsgAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<std::string> ScriptedServices::InputBox(const std::string& prompt, const std::string&,
                                                      const std::string&) {
  // Only the prompt is recorded; the title and initial text are ignored.
  prompts_.push_back(prompt);
  if (inputs_.empty()) {
    ADD_FAILURE() << "unexpected input box: " << prompt;
    return std::nullopt;
  }
  auto a = inputs_.front();
  inputs_.pop_front();
  return a;
}

std::optional<std::string> ScriptedServices::FileDialog(const FileDialogRequest& request) {
  fileRequests_.push_back(request);
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << request.title;
    return std::nullopt;
  }
  auto a = files_.front();
  files_.pop_front();
  return a;
}

bool ScriptedServices::ShellOpen(const std::string& path) {
  opened_.push_back(path);
  return shellOk_;
}

void ScriptedServices::SetBusy(bool on) {
  if (on) {
    ++busyDepth_;
    ++busyOn_;
  } else if (busyDepth_ > 0) {
    --busyDepth_;
  }
}

}  // namespace korva::test
