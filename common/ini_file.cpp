/*
 * Reads and rewrites an INI file kept in Shift-JIS while callers work in UTF-8. ParseIni splits
 * the bytes into IniLine records: each keeps its raw line for rewriting and a decoded, trimmed
 * meaning for lookup. FindSection and FindKey search them without regard to case. GetIniString
 * returns one value cut to the reading buffer's size. WriteIniStrings checks every entry first,
 * edits the parsed lines and hands the serialized text to ReplaceFile, so untouched lines,
 * comments and the file's line ending survive byte for byte.
 */
#include "common/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "common/text_trim.h"
#include "data/engine/errinfo.h"

namespace korva {

namespace {

// Counts the terminator, so a value read keeps at most 127 Shift-JIS bytes.
constexpr size_t kIniBuffer = 128;
constexpr const char* kSource = "Korva.ini";

// One line of the file: its raw Shift-JIS bytes (without the line end) and
// what it means.
struct IniLine {
  std::string raw;
  enum class Kind { Other, Section, Key } kind = Kind::Other;
  std::string name;   // section or key name, UTF-8
  std::string value;  // key value, UTF-8, trimmed
};

IniLine ParseLine(std::string raw) {
  IniLine line;
  line.raw = std::move(raw);
  std::string text = FromSjis(line.raw);
  const std::string trimmed = TrimSpacesAndTabs(text);
  const std::string_view t = trimmed;
  // Blank lines and ';' comments stay Other and are written back unchanged.
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    size_t close = t.find(']');
    // A '[' line without ']' is neither section nor key, even if it holds '='.
    if (close == std::string_view::npos) return line;
    line.kind = IniLine::Kind::Section;
    // Text after the closing bracket is ignored.
    line.name = TrimSpacesAndTabs(t.substr(1, close - 1));
    return line;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = IniLine::Kind::Key;
  line.name = TrimSpacesAndTabs(t.substr(0, eq));
  const std::string value = TrimSpacesAndTabs(t.substr(eq + 1));
  std::string_view v = value;
  // One matching pair of quotes is stripped: 'abc' gives abc, while 'abc" is kept as it stands.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  line.value = v;
  return line;
}

struct IniText {
  std::vector<IniLine> lines;
  std::string eol = "\r\n";
  bool endsWithEol = true;
};

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

IniText ParseIni(const std::string& bytes) {
  IniText ini;
  size_t lf = bytes.find('\n');
  // The line ending is judged from the first LF alone; with no LF at all the file keeps CRLF.
  if (lf != std::string::npos && (lf == 0 || bytes[lf - 1] != '\r')) ini.eol = "\n";
  // An empty file counts as ending with a line end.
  ini.endsWithEol = bytes.empty() || bytes.back() == '\n';
  size_t start = 0;
  // A last line without LF still becomes a line, and a final LF adds no empty line: "a\r\nb" gives
  // two lines with endsWithEol false.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end;
    // A CR is dropped only directly before the LF.
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    ini.lines.push_back(ParseLine(bytes.substr(start, stop - start)));
    start = end + 1;
  }
  return ini;
}

// Index range [first, last) of the section's body, or nullopt.
struct SectionRange {
  size_t header;
  size_t first;
  size_t last;
};

// The first matching header wins, so a later duplicate section is never searched; the body runs to
// the next header or the end of the file.
std::optional<SectionRange> FindSection(const IniText& ini, const std::string& section) {
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    const IniLine& l = ini.lines[i];
    if (l.kind != IniLine::Kind::Section || !EqualsNoCase(l.name, section)) continue;
    size_t j = i + 1;
    while (j < ini.lines.size() && ini.lines[j].kind != IniLine::Kind::Section)
      ++j;
    return SectionRange{i, i + 1, j};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const IniText& ini, const SectionRange& r, const std::string& key) {
  for (size_t i = r.first; i < r.last; ++i) {
    const IniLine& l = ini.lines[i];
    if (l.kind == IniLine::Kind::Key && EqualsNoCase(l.name, key)) return i;
  }
  return std::nullopt;
}

bool Fail(const std::string& what) {
  // Records failure 75 with the message and this source and returns false, so callers can write
  // return Fail(...).
  SetErr(75, what, kSource);
  return false;
}

// The file a path names, following symbolic links (a dangling link gives the
// file it would name).
std::filesystem::path LinkTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  std::error_code ec;
  // The depth limit stops a link loop, and a read error stops at the current link.
  for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
    fs::path next = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link target is resolved against the link's own folder.
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted writes are retried and short writes continue where they stopped; a write of zero
    // bytes counts as failure, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file through a temporary file in the same folder: written,
// given the old file's mode, synced, renamed over the old file, and the
// folder synced, so a crash leaves either the old or the new file whole.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  const fs::path target = LinkTarget(path);
  mode_t mode;
  struct stat old {};
  // An existing file keeps all its permission bits; a new one gets 0666 less the umask, as a plain
  // create would.
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temp = target.string() + ".XXXXXX";
  // mkstemp fills in the X's in place, so temp then holds the real name used by unlink and rename.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail("設定ファイルを書き込めません: " + path);
  bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  // Close always runs, and its failure also fails the write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail("設定ファイルを書き込めません: " + path);
  }
  // Renaming over the resolved target keeps a symbolic link in place and replaces the file it
  // names.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Fail("設定ファイルを置き換えられません: " + path);
  }
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The folder sync is best effort; failing to open the folder does not undo the success.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string Serialize(const IniText& ini) {
  std::string out;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    out += ini.lines[i].raw;
    // Every line gets the line end except the last, which gets one only when the file had it.
    if (i + 1 < ini.lines.size() || ini.endsWithEol) out += ini.eol;
  }
  return out;
}

}  // namespace

bool GetIniString(const std::string& section, const std::string& key, const std::string& filePath,
                  std::string& value) {
  std::optional<std::string> bytes = ReadBytes(filePath);
  if (!bytes) return false;
  IniText ini = ParseIni(*bytes);
  std::optional<SectionRange> r = FindSection(ini, section);
  if (!r) return false;
  std::optional<size_t> k = FindKey(ini, *r, key);
  if (!k) return false;
  // The limit is measured in Shift-JIS bytes, as the file holds them, before converting back.
  std::string sjis = ToSjis(ini.lines[*k].value);
  std::string_view kept = SjisPrefix(sjis, kIniBuffer - 1);
  // The value ends at its first NUL character, as a C string would.
  kept = kept.substr(0, kept.find('\0'));
  // An empty value counts as missing: false, and `value` is left unchanged.
  if (kept.empty()) return false;
  value = FromSjis(kept);
  return true;
}

bool CheckIniValue(const std::string& key, const std::string& value) {
  // The explicit length 3 puts the NUL into the searched set.
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    return Fail(key + "の値に改行や制御文字は使えません.");
  bool lossless = true;
  std::string sjis = ToSjis(value, &lossless);
  if (!lossless) return Fail(key + "の値に Shift-JIS で表せない文字があります: " + value);
  if (sjis.size() > kIniValueMax)
    return Fail(key + "の値が" + std::to_string(kIniValueMax) +
                "バイトを超えるため、INIファイルに書き込めません. (" + std::to_string(sjis.size()) +
                "バイト: " + value + ")");
  return true;
}

bool WriteIniStrings(const std::vector<IniEntry>& entries, const std::string& filePath) {
  // Every entry is validated before the file is read, so one bad entry leaves the file untouched.
  for (const IniEntry& e : entries) {
    if (!CheckIniValue(e.key, e.value)) return false;
    bool keyOk = true;
    bool sectionOk = true;
    // The converted texts are discarded; only the lossless flags are used.
    ToSjis(e.key, &keyOk);
    ToSjis(e.section, &sectionOk);
    if (!keyOk || !sectionOk)
      return Fail("設定値に Shift-JIS で表せない文字があります: [" + e.section + "] " + e.key);
  }

  std::error_code ec;
  bool exists = std::filesystem::exists(filePath, ec);
  // A missing file starts from empty text and is created; an existing file that cannot be read
  // fails.
  std::optional<std::string> bytes = exists ? ReadBytes(filePath) : std::string();
  if (!bytes) return Fail("設定ファイルを読み込めません: " + filePath);
  IniText ini = ParseIni(*bytes);
  for (const IniEntry& e : entries) {
    std::string line = ToSjis(e.key) + "=" + ToSjis(e.value);
    std::optional<SectionRange> r = FindSection(ini, e.section);
    // A missing section is appended at the end with its key; later entries for the same section
    // then find it.
    if (!r) {
      ini.lines.push_back(ParseLine("[" + ToSjis(e.section) + "]"));
      ini.lines.push_back(ParseLine(line));
    } else if (std::optional<size_t> k = FindKey(ini, *r, e.key)) {
      ini.lines[*k] = ParseLine(line);
    } else {
      // After the section's last non-blank line, before any blank separator.
      size_t at = r->last;
      // A body ending in two blank lines gets the new key above them, so the separator stays
      // before the next header.
      while (at > r->first && TrimSpacesAndTabs(ini.lines[at - 1].raw).empty())
        --at;
      ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at), ParseLine(line));
    }
  }
  // The written file always ends with a line end, even when the old one did not.
  ini.endsWithEol = true;
  return ReplaceFile(filePath, Serialize(ini));
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& filePath) {
  return WriteIniStrings({{section, key, value}}, filePath);
}

}  // namespace korva
