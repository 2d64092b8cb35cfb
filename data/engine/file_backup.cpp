/*
 * Makes copies that appear under their final name only once complete: bytes go to a `.part` file
 * beside the target, are synced, then renamed, and the folder is synced so the rename lasts too.
 * BackupDatabase fills the part file with the engine's online backup, while CopyFileSafely and
 * WriteFileSafely copy bytes. The writing functions record each failure through SetErr under one
 * source name, return false and remove their part file. CheckDatabaseFile and FileDigest only
 * read.
 */
#include "data/engine/file_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "data/engine/database.h"
#include "data/engine/errinfo.h"

namespace korva::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "Korva.Backup";
// Pages copied per step (4 KiB pages: 4 MiB), and how long a step waits for
// a lock held by a writer before it tries again.
constexpr int kPagesPerStep = 1024;
constexpr int kBusyRetries = 200;
constexpr auto kBusyPause = std::chrono::milliseconds(50);

// Always returns false, so a caller can return it directly; an errno of 0 is recorded as EIO so
// the number never reads as success.
bool SysFail(const std::string& what, const std::string& path) {
  SetErr(errno != 0 ? errno : EIO, what + ": " + path + " (" + std::strerror(errno) + ")", kSource);
  return false;
}

std::string Parent(const std::string& path) {
  fs::path p = fs::path(path).parent_path();
  return p.empty() ? std::string(".") : p.string();
}

// lstat, so a dangling symbolic link at the path still counts as taken.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void RemoveQuietly(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
}

}  // namespace

bool SyncPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SysFail("同期できません", path);
  bool ok = ::fsync(fd) == 0;
  if (!ok) (void)SysFail("同期できません", path);
  ::close(fd);
  return ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return SyncPath(Parent(to));
  // EINVAL or ENOSYS mean the no-replace rename is not supported here; any other error, EEXIST
  // included, is a real failure.
  if (errno != EINVAL && errno != ENOSYS) return SysFail("名前を変更できません", to);
  // A file system without the no-replace rename: a hard link fails on an
  // existing name just the same. Folders cannot be linked: test, then rename.
  struct stat st {};
  if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (Exists(to)) {
      errno = EEXIST;
      return SysFail("既にあります", to);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return SysFail("名前を変更できません", to);
    return SyncPath(Parent(to));
  }
  // link fails with EEXIST on an existing `to`; once it succeeds both names share the file, and
  // dropping `from` leaves only `to`.
  if (::link(from.c_str(), to.c_str()) != 0) return SysFail("名前を変更できません", to);
  ::unlink(from.c_str());
  return SyncPath(Parent(to));
}

bool RenameReplace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return SysFail("名前を変更できません", to);
  return SyncPath(Parent(to));
}

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  // O_TRUNC overwrites a part file left by an earlier, interrupted write.
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SysFail("書き込めません", part);
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, which ends the loop instead of spinning; EINTR
    // retries at the same offset.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (!ok) (void)SysFail("書き込めません", part);
  if (ok && ::fsync(fd) != 0) ok = SysFail("同期できません", part);
  // A close error is recorded only when nothing failed before, so the first cause stays in Err().
  if (::close(fd) != 0 && ok) ok = SysFail("書き込めません", part);
  if (ok) ok = RenameReplace(part, path);
  if (!ok) ::unlink(part.c_str());
  return ok;
}

bool CopyFileSafely(const std::string& src, const std::string& dest) {
  // Checked before copying so no work is wasted; RenameNoReplace at the end still refuses a `dest`
  // made meanwhile.
  if (Exists(dest)) {
    errno = EEXIST;
    return SysFail("既にあります", dest);
  }
  const std::string part = dest + ".part";
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return SysFail("読み込めません", src);
  int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return SysFail("書き込めません", part);
  }
  std::vector<char> buf(1 << 20);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = SysFail("読み込めません", src);
      break;
    }
    if (n == 0) break;
    // Partial writes advance `off` until the chunk is out; a failed write clears `ok`, which ends
    // this loop and then the outer one.
    for (ssize_t off = 0; ok && off < n;) {
      ssize_t w = ::write(out, buf.data() + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = SysFail("書き込めません", part);
      if (w > 0) off += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (ok && ::fsync(out) != 0) ok = SysFail("同期できません", part);
  if (::close(out) != 0 && ok) ok = SysFail("書き込めません", part);
  if (ok) ok = RenameNoReplace(part, dest);
  if (!ok) ::unlink(part.c_str());
  return ok;
}

bool BackupDatabase(Database& src, const std::string& dest) {
  if (!src.IsOpen()) {
    SetErr(SQLITE_MISUSE, "データベースが開かれていません: " + dest, kSource);
    return false;
  }
  if (Exists(dest)) {
    errno = EEXIST;
    return SysFail("既にあります", dest);
  }
  const std::string part = dest + ".part";
  RemoveQuietly(part);  // left over from an interrupted copy
  sqlite3* out = nullptr;
  int rc =
      sqlite3_open_v2(part.c_str(), &out,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Captures rc and out by reference: callers set rc to the code to report, and out is cleared
  // after a successful close so this falls back to sqlite3_errstr and does not close twice.
  auto fail = [&](const std::string& what) {
    SetErr(rc, what + ": " + dest + " (" + (out ? sqlite3_errmsg(out) : sqlite3_errstr(rc)) + ")",
           kSource);
    sqlite3_close(out);
    RemoveQuietly(part);
    return false;
  };
  if (rc != SQLITE_OK) return fail("バックアップを作成できません");
  // The part file is synced once at the end; its own journal only slows the copy.
  sqlite3_exec(out, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  // Errors in setting up the backup are kept on the destination handle, hence
  // sqlite3_errcode(out).
  sqlite3_backup* b = sqlite3_backup_init(out, "main", src.Handle(), "main");
  if (b == nullptr) {
    rc = sqlite3_errcode(out);
    return fail("バックアップを開始できません");
  }
  int busy = 0;
  // Each step returns SQLITE_OK while pages remain and SQLITE_DONE after the last. BUSY or LOCKED
  // is retried after a pause, at most 200 times in a row, about 10 s of waiting; any step that
  // gets through resets the count.
  do {
    rc = sqlite3_backup_step(b, kPagesPerStep);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++busy > kBusyRetries) break;
      std::this_thread::sleep_for(kBusyPause);
    } else {
      busy = 0;
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  // Finished on every path to free the backup; the step's result is checked first so its failure
  // is the one reported.
  int finish = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) return fail("バックアップに失敗しました");
  if (finish != SQLITE_OK) {
    rc = finish;
    return fail("バックアップに失敗しました");
  }
  rc = sqlite3_close(out);
  out = nullptr;
  if (rc != SQLITE_OK) return fail("バックアップを閉じられません");
  if (!SyncPath(part) || !RenameNoReplace(part, dest)) {
    RemoveQuietly(part);
    return false;
  }
  return true;
}

bool CheckDatabaseFile(const std::string& path, const std::vector<std::string>& tables,
                       std::string& problem) {
  problem.clear();
  struct stat st {};
  // stat follows links, so a link to a regular file passes; a folder or a missing path fails
  // without opening.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "ファイルがありません";
    return false;
  }
  sqlite3* db = nullptr;
  // Read only and never creating: a check must not change what it checks.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_stmt* st1 = nullptr;
  // integrity_check(1) stops at the first problem, so the report is either "ok" or that one
  // message.
  rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st1);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st1, 0);
    std::string report = t ? reinterpret_cast<const char*>(t) : "";
    if (report != "ok") problem = "整合性の検査に失敗しました: " + report;
  } else {
    problem = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st1);
  // Runs only while no problem has been found, one statement per table; the name is bound, and `=`
  // compares it with exact case.
  for (const std::string& table : tables) {
    if (!problem.empty()) break;
    sqlite3_stmt* st2 = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1,
                            &st2, nullptr);
    if (rc == SQLITE_OK) sqlite3_bind_text(st2, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK || sqlite3_step(st2) != SQLITE_ROW)
      problem = "テーブルがありません: " + table;
    sqlite3_finalize(st2);
  }
  sqlite3_close(db);
  return problem.empty();
}

std::string FileDigest(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Empty on failure, which no digest can be, since a result always has 16 characters.
  if (fd < 0) return {};
  uint64_t h = 1469598103934665603ULL;
  std::vector<unsigned char> buf(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      h ^= buf[static_cast<size_t>(i)];
      h *= 1099511628211ULL;
    }
  }
  ::close(fd);
  char text[17];
  // %016llx pads with zeros, so a hash of 0xab gives 00000000000000ab; `text` has room for 16
  // digits plus the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace korva::engine
