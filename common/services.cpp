/*
 * Holds the installed Services as a pointer that Svc dereferences and SetSvc replaces. Until
 * something is installed, it points at a silent implementation. That implementation returns each
 * message box's default answer, cancels input and file dialogs, fails to open documents, ignores
 * the busy pointer and keeps clipboard text and image in memory.
 */
#include "common/services.h"

namespace korva {

namespace {

class SilentServices final : public Services {
 public:
  MsgAnswer MsgBox(const std::string&, MsgIcon, MsgButtons, MsgAnswer defaultAnswer,
                   const std::string&) override {
    return defaultAnswer;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
  bool ShellOpen(const std::string&) override { return false; }
  void SetClipboardText(const std::string& text) override { clip_ = text; }
  std::string ClipboardText() override { return clip_; }
  void SetClipboardImage(const std::vector<uint8_t>& png) override { image_ = png; }
  std::vector<uint8_t> ClipboardImage() override { return image_; }
  void SetBusy(bool) override {}

 private:
  std::string clip_;
  std::vector<uint8_t> image_;
};

Services* Silent() {
  static SilentServices silent;
  return &silent;
}

Services*& Current() {
  static Services* current = Silent();
  return current;
}

}  // namespace

Services& Svc() {
  return *Current();
}

void SetSvc(Services* services) {
  // Null maps back to the silent object, so Svc never dereferences null.
  Current() = services != nullptr ? services : Silent();
}

}  // namespace korva
