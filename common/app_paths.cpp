/*
 * Resolves the program and product folders and the paths inside them. GetAppPath reads the
 * executable's link under /proc, unless a test has set an override, and falls back to the working
 * folder. ProductFolder feeds that folder, $KORVA_HOME and the home folder into ProductFolderFor.
 * The remaining helpers go through PathNoCase, so folder names match an existing entry in any
 * letter case.
 */
#include "common/app_paths.h"

#include "common/sjis.h"

#include <cstdlib>
#include <filesystem>

namespace korva {

namespace fs = std::filesystem;

namespace {

std::string& AppPathOverride() {
  static std::string path;
  return path;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // With HOME unset the home folder is empty, so the last rule gives the relative path "コルバ".
  return home != nullptr ? home : "";
}

}  // namespace

void SetAppPathForTest(const std::string& path) {
  AppPathOverride() = path;
}

std::string GetAppPath() {
  if (!AppPathOverride().empty()) return AppPathOverride();
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the working folder is used; if that also fails, the result is
  // empty.
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string ProductFolderFor(const std::string& appPath, const char* korvaHome,
                             const std::string& home) {
  fs::path app(appPath);
  // The SYSTEM folder must have a parent different from itself; a bare "SYSTEM" has none and falls
  // through to the next rules.
  if (EqualsNoCase(app.filename().string(), "SYSTEM") && app.has_parent_path() &&
      app.parent_path() != app) {
    return app.parent_path().string();
  }
  // An empty $KORVA_HOME counts as unset.
  if (korvaHome != nullptr && *korvaHome != '\0') return korvaHome;
  return (fs::path(home) / "コルバ").string();
}

std::string ProductFolder() {
  return ProductFolderFor(GetAppPath(), std::getenv("KORVA_HOME"), HomeFolder());
}

std::string GetFilePath() {
  return PathNoCase(ProductFolder(), "FILE");
}

std::string PathNoCase(const std::string& folder, const std::string& name) {
  std::error_code ec;
  // A missing or unreadable folder ends the search and gives the name as written; among entries
  // differing only in case, the first listed wins.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualsNoCase(entry, name)) return (fs::path(folder) / entry).string();
  }
  return (fs::path(folder) / name).string();
}

std::string SystemFolder(const std::string& product) {
  return PathNoCase(product, "SYSTEM");
}

std::string IniPath(const std::string& product) {
  return PathNoCase(SystemFolder(product), "Korva.ini");
}

}  // namespace korva
