#include "include_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace korva::layers {

namespace fs = std::filesystem;

namespace {

// Folders that may include anything and that nothing else includes.
constexpr const char* kFree[] = {"tests/", "bench/"};

// Carriage returns are trimmed as well, so lines with CRLF endings compare like plain ones; a line
// of blanks only gives an empty string.
std::string Trim(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t\r");
  if (from == std::string::npos) return {};
  return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

// getline makes no token after a final '|', so "| a | b |" ends as {"a", "b"}.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  std::string cell;
  while (std::getline(in, cell, '|'))
    cells.push_back(Trim(cell));
  // "| a | b |" splits into "", "a", "b"; the leading empty cell goes.
  if (!cells.empty() && cells.front().empty()) cells.erase(cells.begin());
  return cells;
}

// The `quoted` words of a cell.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> words;
  static const std::regex kQuoted("`([^`]+)`");
  for (std::sregex_iterator it(cell.begin(), cell.end(), kQuoted), end; it != end; ++it)
    words.push_back((*it)[1]);
  return words;
}

// The layer names of a cell "a, b, c" ("—" for none).
std::vector<std::string> Names(const std::string& cell) {
  std::vector<std::string> names;
  // "—" and capitalised words match nothing, so "app, data" gives {"app", "data"} and "—" gives an
  // empty list.
  static const std::regex kName("[a-z][a-z0-9_]*");
  for (std::sregex_iterator it(cell.begin(), cell.end(), kName), end; it != end; ++it)
    names.push_back(it->str());
  return names;
}

// Where a path belongs: the layer and the folder that matched it most
// closely; null when no folder of the table holds it.
struct Place {
  const Layer* layer = nullptr;
  std::string folder;
};

// The longest matching prefix wins, and on equal lengths the entry listed first stays. With
// folders "app/" and "app/grid/", "app/grid/grid.h" goes to "app/grid/". A ".*" entry drops only
// the star: "charts/chart_figures.*" matches "charts/chart_figures.h" but nothing in a subfolder.
Place PlaceOf(const std::string& path, const std::vector<Layer>& table) {
  Place best;
  size_t bestLength = 0;
  for (const Layer& layer : table) {
    for (const std::string& folder : layer.folders) {
      // "charts/chart_figures.*": the files "charts/chart_figures.<any ending>".
      const bool stem = folder.size() > 2 && folder.compare(folder.size() - 2, 2, ".*") == 0;
      const std::string prefix = stem ? folder.substr(0, folder.size() - 1) : folder;
      if (path.compare(0, prefix.size(), prefix) != 0 || prefix.size() <= bestLength) continue;
      if (stem && path.find('/', prefix.size()) != std::string::npos) continue;
      best = {&layer, folder};
      bestLength = prefix.size();
    }
  }
  return best;
}

// Only called with a placed layer; the name shows the folder entry as the table writes it.
std::string Name(const Place& p) {
  return p.layer->name + " (" + p.folder + ")";
}

bool IsFree(const std::string& path) {
  return std::any_of(std::begin(kFree), std::end(kFree), [&](const char* folder) {
    return path.compare(0, std::char_traits<char>::length(folder), folder) == 0;
  });
}

bool IsSource(const fs::path& p) {
  static const char* const kEndings[] = {".h", ".hpp", ".cpp", ".cc", ".c"};
  const std::string ext = p.extension().string();
  return std::any_of(std::begin(kEndings), std::end(kEndings),
                     [&](const char* e) { return ext == e; });
}

// Folders that hold no sources of the program: hidden ones, build trees
// (any folder with a CMakeCache.txt), and the free ones.
bool SkipFolder(const fs::path& dir, const std::string& relative) {
  const std::string name = dir.filename().string();
  std::error_code ec;
  return (!name.empty() && name[0] == '.') || fs::exists(dir / "CMakeCache.txt", ec) ||
         IsFree(relative + "/");
}

// A file outside every folder gets one break and its includes are not read.
void CheckFile(const std::string& relative, const fs::path& file, const std::vector<Layer>& table,
               std::vector<Break>& breaks) {
  const Place from = PlaceOf(relative, table);
  if (from.layer == nullptr) {
    breaks.push_back({relative, 0, "", "", ""});
    return;
  }
  std::ifstream in(file);
  std::string text;
  // Only quoted includes are checked; angle-bracket includes and "# include" spacing variants are
  // matched or skipped by this pattern.
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  int line = 0;
  for (std::smatch m; std::getline(in, text);) {
    ++line;
    if (!std::regex_search(text, m, kInclude)) continue;
    const std::string target = m[1];
    // A name without a folder is a file of the same folder, or one that the
    // build generates beside it (ui_*.h).
    if (target.find('/') == std::string::npos) continue;
    // Any include into a free folder is a break, reported against that folder's name, e.g.
    // "tests/".
    if (IsFree(target)) {
      breaks.push_back(
          {relative, line, target, Name(from), target.substr(0, target.find('/') + 1)});
      continue;
    }
    const Place to = PlaceOf(target, table);
    // Includes within one folder entry always pass; between two folders of one layer they pass
    // only if the layer lists itself under May include.
    if (to.layer == nullptr || to.folder == from.folder) continue;
    const auto& allowed = from.layer->mayInclude;
    if (std::find(allowed.begin(), allowed.end(), to.layer->name) != allowed.end()) continue;
    breaks.push_back({relative, line, target, Name(from), Name(to)});
  }
}

}  // namespace

// The first row under the heading is the header; columns are found by their exact names, and the
// layer name is always taken from the first cell.
std::vector<Layer> ReadTable(const std::string& markdownPath, std::string& error) {
  std::ifstream in(markdownPath);
  if (!in) {
    error = "cannot read " + markdownPath;
    return {};
  }
  std::vector<Layer> table;
  std::string line;
  bool inSection = false;
  int columns = -1, folders = -1, may = -1;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      // The next "## " heading ends the section, so only the first table there is read.
      if (inSection) break;
      inSection = Trim(line) == "## Allowed directions";
      continue;
    }
    if (!inSection || Trim(line).rfind('|', 0) != 0) continue;
    const std::vector<std::string> cells = Cells(line);
    if (columns < 0) {  // the header row names the columns
      columns = static_cast<int>(cells.size());
      for (int i = 0; i < columns; ++i) {
        if (cells[i] == "Folders") folders = i;
        if (cells[i] == "May include") may = i;
      }
      continue;
    }
    if (cells.empty() || cells[0].find("---") != std::string::npos) continue;
    // Any malformed row discards the rows read so far and returns an empty table.
    if (folders < 0 || may < 0 || static_cast<int>(cells.size()) != columns) {
      error = markdownPath +
              ": a row of the table does not have the columns Layer, Folders, "
              "May include: " +
              line;
      return {};
    }
    // A first cell without a lowercase name leaves the layer name empty.
    table.push_back({Names(cells[0]).empty() ? "" : Names(cells[0]).front(), Quoted(cells[folders]),
                     Names(cells[may])});
  }
  if (table.empty()) error = markdownPath + ": no table under \"## Allowed directions\"";
  return table;
}

std::string Describe(const Break& b) {
  if (b.line == 0) return b.file + ": in no folder of the layer table";
  return b.file + ":" + std::to_string(b.line) + ": #include \"" + b.include + "\": " + b.from +
         " may not include " + b.to;
}

std::vector<Break> CheckTree(const std::string& root, const std::vector<Layer>& table) {
  std::vector<Break> breaks;
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  // increment with an error code stops the walk quietly instead of throwing; files found by then
  // are still checked.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // generic_string gives '/' separators, so the table's prefixes match on every platform.
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      if (SkipFolder(it->path(), relative)) it.disable_recursion_pending();
    } else if (it->is_regular_file() && IsSource(it->path())) {
      files.emplace_back(relative, it->path());
    }
  }
  // Sorting by relative path makes the report order independent of directory iteration order.
  std::sort(files.begin(), files.end());
  for (const auto& [relative, path] : files)
    CheckFile(relative, path, table, breaks);
  return breaks;
}

}  // namespace korva::layers
