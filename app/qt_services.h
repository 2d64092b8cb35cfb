// The service interface on Qt: message and input boxes, the file dialog,
// opening documents, the clipboard and the busy pointer.
#pragma once

#include <QString>

#include "common/services.h"

namespace korva {

class QtServices final : public Services {
 public:
  MsgAnswer MsgBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                   MsgAnswer defaultAnswer, const std::string& title) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& initial) override;
  std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
  bool ShellOpen(const std::string& path) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  void SetClipboardImage(const std::vector<uint8_t>& png) override;
  std::vector<uint8_t> ClipboardImage() override;
  void SetBusy(bool on) override;
  ConflictChoice ResolveConflict(const ConflictRequest& request) override;
};

// Loads Qt's own Japanese texts (standard buttons of the file and input
// dialogs, context menus of the text boxes) once per process; false when
// they are not installed (package qt6-translations-l10n), the program then
// goes on with the English texts of those dialogs.
bool InstallJapaneseTranslations();

// The Japanese caption of a message box button: "はい", "いいえ",
// "キャンセル", "OK", "再試行".
QString ButtonCaption(MsgAnswer answer);

// Message text with every "\r\n" or "\r" turned into a line break.
QString MessageText(const std::string& text);
// Width a message or input box needs so that the window system shows its
// whole title beside the title bar's icon and close box.
int TitleBarWidth(const QString& title);

// "説明|*.xlsx;*.xls|すべて|*.*" as a Qt name filter list
// ("説明 (*.xlsx *.xls);;すべて (*.*)").
QString QtFileFilter(const std::string& filter);

}  // namespace korva
