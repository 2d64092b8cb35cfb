// Where the program finds its files. The product folder holds SYSTEM (the
// program, Korva.ini, templates), MST (blank databases), 作業所 (one folder per
// work site), FILE and TEMP.
//
// The product folder is the parent of the program folder when that folder is
// named SYSTEM (any letter case); otherwise the folder named by $KORVA_HOME;
// otherwise "コルバ" in the user's home folder.
#pragma once

#include <string>

namespace korva {

// The program folder (the folder of the executable), without a trailing
// separator unless it is the root.
std::string GetAppPath();
// The product folder's FILE folder (output of the completion report).
std::string GetFilePath();
// The product folder found by the rule above.
std::string ProductFolder();
// The rule itself, for given program folder, $KORVA_HOME (null when unset)
// and home folder.
std::string ProductFolderFor(const std::string& appPath, const char* korvaHome,
                             const std::string& home);
// `folder`/`name`, spelled as an existing entry of the folder that matches
// without regard to letter case ("System" and "SYSTEM" are one folder);
// `folder`/`name` as given when there is none.
std::string PathNoCase(const std::string& folder, const std::string& name);
// The product folder's SYSTEM folder and the settings file in it.
std::string SystemFolder(const std::string& product);
std::string IniPath(const std::string& product);
inline std::string IniPath() {
  return IniPath(ProductFolder());
}

// Tests point the program folder elsewhere; an empty text restores the real one.
void SetAppPathForTest(const std::string& path);

}  // namespace korva
