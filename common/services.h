// The one interface through which the program reaches the user and the
// desktop: message and input boxes, the file dialog, opening a document with
// its application, the clipboard and the busy pointer. The program installs
// a Qt implementation; tests install a scripted double.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korva {

inline constexpr const char* kAppTitle = "Korvaplan";

enum class MsgIcon { None, Information, Question, Warning, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

struct FileDialogRequest {
  std::string initialDir;
  std::string title;
  std::string filter;  // "Excel ブック (*.xlsx)|*.xlsx|すべて (*.*)|*.*"
  bool save = false;
  std::string initialName;
};

// A save that found its row changed by another PC since the user read it:
// per field the value stored now and the value the user typed.
struct ConflictItem {
  std::string field;    // the clerk's name of the field ("人工1", "天候")
  std::string current;  // stored now, by the other PC
  std::string typed;    // typed on this PC
};
struct ConflictRequest {
  std::string what;     // the row in words ("1棟 2026/11/12 型枠大工")
  std::string otherPc;  // the PC that changed it; "" when unknown
  std::vector<ConflictItem> items;
};
// KeepMine writes the typed values over the other PC's; TakeTheirs writes
// nothing and shows the stored values.
enum class ConflictChoice { KeepMine, TakeTheirs };

class Services {
 public:
  virtual ~Services() = default;

  // A message box. `defaultAnswer` names the button that Enter presses; for
  // questions the house rule is No.
  virtual MsgAnswer MsgBox(const std::string& text, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::Ok,
                           MsgAnswer defaultAnswer = MsgAnswer::Ok,
                           const std::string& title = kAppTitle) = 0;
  // The input box; nullopt when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& prompt,
                                              const std::string& title = kAppTitle,
                                              const std::string& initial = {}) = 0;
  // The common file dialog; nullopt when cancelled.
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
  // Opens a document with the application associated with it.
  virtual bool ShellOpen(const std::string& path) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;
  // Pictures travel as encoded image bytes (PNG) through the clipboard.
  virtual void SetClipboardImage(const std::vector<uint8_t>& png) = 0;
  virtual std::vector<uint8_t> ClipboardImage() = 0;
  // The busy pointer: true shows it, false restores the previous pointer.
  virtual void SetBusy(bool on) = 0;
  // Asks which values a conflicting save keeps. Nothing is written before
  // the answer. Without a dialog (the command line, the silent default) the
  // stored values win.
  virtual ConflictChoice ResolveConflict(const ConflictRequest&) {
    return ConflictChoice::TakeTheirs;
  }
};

// The services in use. Never null: until one is installed, a silent default
// answers every question with its default answer and cancels every dialog.
Services& Svc();
// Installs the services (not owned); nullptr reinstates the silent default.
void SetSvc(Services* services);

// Shorthand for the common case: text with an icon and an OK button.
inline void ShowMsg(const std::string& text, MsgIcon icon) {
  (void)Svc().MsgBox(text, icon, MsgButtons::Ok, MsgAnswer::Ok, kAppTitle);
}

// The question of a screen left with Escape while it holds changes: Yes
// saves (the default, so Enter keeps the work), No drops the changes,
// Cancel (also Escape) stays.
inline MsgAnswer AskSaveChanges() {
  return Svc().MsgBox("変更を保存しますか？", MsgIcon::Question, MsgButtons::YesNoCancel,
                      MsgAnswer::Yes, kAppTitle);
}

}  // namespace korva
