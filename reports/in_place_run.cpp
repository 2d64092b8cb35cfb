#include "reports/in_place_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/app_common.h"
#include "common/hourglass.h"
#include "common/messages.h"
#include "data/engine/errinfo.h"
#include "data/read_snapshot.h"
#include "reports/report_parts.h"

namespace korva::reports {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The file a path names, following symbolic links, so that a link the site
// keeps to its workbook stays a link.
fs::path LinkTarget(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++depth) {
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) break;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

// A lock file that a spreadsheet program keeps beside a workbook it has open.
bool HeldOpen(const fs::path& path) {
  std::error_code ec;
  const std::string name = path.filename().string();
  return fs::exists(path.parent_path() / (".~lock." + name + "#"), ec) ||
         fs::exists(path.parent_path() / ("~$" + name), ec);
}

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Why the workbook cannot be filled where it lies; empty when it can. A
// file without any write permission counts as read-only even for a user
// the system would let write through it.
std::string Refusal(const fs::path& path, const fs::path& target) {
  if (path.empty()) return "ブックのファイル名が設定されていません.";
  std::string ext = path.extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == ".xls")
    return Quoted(path) + " は旧形式(.xls)のブックです. .xlsx 形式で保存し直してください.";
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Quoted(path) + " が見つかりません.";
  if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
    return Quoted(path) + " は読み取り専用です.";
  if (::access(FolderOf(target).c_str(), W_OK | X_OK) != 0)
    return "フォルダ " + Quoted(FolderOf(target)) + " に書き込めません.";
  if (HeldOpen(path) || HeldOpen(target))
    return Quoted(path) + " は他のプログラムで開かれています. 閉じてからやり直してください.";
  return {};
}

void SyncFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)::fsync(dir);
  ::close(dir);
}

// Saves the workbook over `target` as a whole: written to a new file beside
// it, given the old file's permissions, synced and renamed over it. On
// failure (recorded for the error box) the workbook stays open and the old
// file is as it was.
bool SaveInPlace(xlsx::Workbook& wb, const fs::path& shown, const fs::path& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) {
    SetErr(1004, Quoted(shown) + " が見つかりません.", "Report");
    return false;
  }
  std::string temp =
      (FolderOf(target) / ("." + target.filename().string() + ".XXXXXX.xlsx")).string();
  const int made = ::mkstemps(temp.data(), 5);
  if (made < 0) {
    SetErr(1004, "フォルダ " + Quoted(FolderOf(target)) + " に書き込めません.", "Report");
    return false;
  }
  ::close(made);
  auto fail = [&](const std::string& why) {
    ::unlink(temp.c_str());
    SetErr(1004, why, "Report");
    return false;
  };
  if (!wb.Close(true, temp)) {
    ::unlink(temp.c_str());
    return false;  // the layer recorded why
  }
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fchmod(fd, old.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  if (!ok) return fail(Quoted(shown) + " に保存できません.");
  // Another program may have opened the workbook while it was being filled.
  if (HeldOpen(shown) || HeldOpen(target))
    return fail(Quoted(shown) + " は他のプログラムで開かれています. 閉じてからやり直してください.");
  if (::rename(temp.c_str(), target.c_str()) != 0)
    return fail(Quoted(shown) + " を置き換えられません.");
  SyncFolder(FolderOf(target));
  return true;
}

}  // namespace

void LinkFailed(const std::string& detail) {
  SetErr(1004, detail, "Report");
  DispError(msg::kExcelLinkFailed);
}

RunResult RunInPlace(const std::string& path, const InPlaceFill& fill) {
  const fs::path shown(path);
  const fs::path target = LinkTarget(shown);
  if (const std::string why = Refusal(shown, target); !why.empty()) {
    LinkFailed(why);
    return RunResult::Failed;
  }
  xlsx::Application app;
  xlsx::Workbook* wb = app.Workbooks().Open(path, false);
  if (wb == nullptr) {
    DispError(msg::kExcelLinkFailed);
    return RunResult::Failed;
  }
  bool ok;
  {
    Hourglass busy;
    app.SetDisplayAlerts(false);
    ClearErr();
    {
      ReadSnapshot snapshot;  // every figure of the report from one moment
      ok = fill(*wb);
    }
    if (ok) {
      wb->SetSaved(false);
      ok = SaveInPlace(*wb, shown, target);
      if (!ok) DispError(msg::kExcelLinkFailed);
    }
    if (!ok && wb->IsOpen()) {
      wb->SetSaved(true);
      (void)wb->Close(false);
    }
    app.Quit();
  }
  return ok ? RunResult::Done : RunResult::Failed;
}

}  // namespace korva::reports
