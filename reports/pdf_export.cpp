/*
 * Converts a finished workbook to PDF by running the office program headless on a private copy.
 * ConvertToPdf finds the program on PATH, makes a scratch folder and writes into it a copy without
 * hidden sheets. It then runs the conversion under a time limit, with a profile kept inside that
 * folder, and moves the result into place through a temporary file beside the target. Failures are
 * recorded through SetErr under source "PDF" and returned as false, and the scratch folder goes
 * with everything in it when ConvertToPdf returns.
 */
#include "reports/pdf_export.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "data/engine/errinfo.h"
#include "reports/xlsx/xlsx.h"

// The process environment, handed to posix_spawn so the office program runs with the caller's
// variables.
extern char** environ;

namespace korva::reports {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "PDF";
// A first start with a fresh profile takes a few seconds; a conversion that
// has not finished after this long is taken as hung.
constexpr auto kTimeLimit = std::chrono::seconds(180);

// Records the failure under code 1004 and returns false, so a caller can end with return
// Fail(...).
bool Fail(const std::string& text) {
  SetErr(1004, text, kSource);
  return false;
}

// A file URL of an absolute path, every byte outside the plain set escaped.
std::string FileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    // An ASCII letter or digit, or one of / - _ . ~, passes as it is; any other byte becomes %XX,
    // so a space becomes %20 and each byte of a multi-byte character is escaped on its own.
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// A private folder removed when the conversion ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    // mkdtemp needs a writable, NUL-terminated buffer ending in six X's, which it replaces while
    // it creates the folder.
    std::string pattern = (fs::temp_directory_path(ec) / "korva-pdf-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure path_ stays empty; ConvertToPdf checks for that, and the destructor then removes
    // nothing.
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Not copyable, so only one object ever removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the program with the arguments as given (no shell), output discarded,
// in its own process group so that a hung office can be ended whole.
bool RunProgram(const std::vector<std::string>& args, int& status) {
  std::vector<char*> argv;
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  // All three standard streams go to /dev/null, so the office program neither reads from nor
  // writes to the caller's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_init(&attr);
  // SETPGROUP with group 0 makes the child the leader of a new group whose id is its pid;
  // kill(-pid) at the time limit relies on that.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  // argv[0] is taken as a path and posix_spawn does not search PATH, so the first argument must be
  // a full path such as OfficeProgram returns.
  const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // Polls every 50 ms instead of blocking in waitpid, so the time limit can be enforced.
  const auto until = std::chrono::steady_clock::now() + kTimeLimit;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() > until) {
      // Kills the whole group, so helpers the office program started die with it, then reaps the
      // child so it does not linger as a zombie.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The workbook as it prints: a copy without its hidden sheets (the office
// would print those too).
bool PrintCopy(const fs::path& workbook, const fs::path& copy) {
  xlsx::Application app;
  app.SetDisplayAlerts(false);
  // Opened read-only: hidden sheets are deleted only in memory, and Close writes the result to the
  // separate copy path.
  xlsx::Workbook* wb = app.Workbooks().Open(workbook.string(), true);
  if (!wb) return false;
  // Goes from the last sheet down, so a deletion does not shift the indexes still to be visited.
  for (int i = wb->WorksheetCount(); i >= 1; --i) {
    xlsx::Worksheet* ws = wb->Worksheets(i);
    if (ws && !ws->Visible() && !ws->Delete()) return false;
  }
  // Marks the book changed, so Close is asked to save it even when no sheet was deleted.
  wb->SetSaved(false);
  return wb->Close(true, copy.string());
}

}  // namespace

std::string OfficeProgram() {
  const char* path = std::getenv("PATH");
  // Without PATH, only /usr/bin and /bin are searched.
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // soffice is looked for in every directory before libreoffice is tried in any.
  for (const char* name : {"soffice", "libreoffice"}) {
    size_t start = 0;
    // The <= lets an empty last entry after a trailing colon be visited; "/a::/b" gives "/a", an
    // empty entry that is skipped, then "/b".
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string dir = dirs.substr(start, end - start);
      if (!dir.empty()) {
        const std::string candidate = dir + "/" + name;
        // Only the execute permission is checked, and the first hit is returned.
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
      }
      start = end + 1;
    }
  }
  return {};
}

bool ConvertToPdf(const std::string& workbook, const std::string& pdf) {
  const std::string office = OfficeProgram();
  if (office.empty()) return Fail("LibreOffice がインストールされていません.");
  ScratchFolder scratch;
  if (scratch.Path().empty()) return Fail("作業フォルダを作成できません.");
  std::error_code ec;
  // The copy keeps the workbook's file name because the office names its output after the source's
  // stem, and that is how the PDF is found afterwards.
  const fs::path source = scratch.Path() / fs::path(workbook).filename();
  if (!PrintCopy(workbook, source)) return false;
  const fs::path out = scratch.Path() / "out";
  int status = 0;
  const bool ran =
      RunProgram({office, "-env:UserInstallation=" + FileUrl((scratch.Path() / "profile").string()),
                  "--headless", "--norestore", "--nolockcheck", "--convert-to", "pdf", "--outdir",
                  out.string(), source.string()},
                 status);
  if (!ran) return Fail("LibreOffice によるPDF変換が終わりませんでした.");
  // For example, a source report.xlsx gives out/report.pdf.
  const fs::path made = out / (source.stem().string() + ".pdf");
  // A zero exit status is not enough on its own; the expected file must also exist.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(made, ec))
    return Fail("LibreOffice によるPDF変換に失敗しました.");
  // Into place through a temporary file beside the target.
  const fs::path target(pdf);
  // The temporary file sits beside the target, so the rename stays within one folder and the
  // target never appears half-written.
  const fs::path temp = target.string() + ".tmp";
  fs::copy_file(made, temp, fs::copy_options::overwrite_existing, ec);
  // rename replaces an existing target; on any error the temporary file is removed and the failure
  // recorded.
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return Fail("PDFファイル '" + pdf + "' を書き込めません.");
  }
  return true;
}

}  // namespace korva::reports
