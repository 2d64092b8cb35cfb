// Copies of database files that can be trusted: an open database copied
// page by page while it stays in use, files written under a temporary name
// and renamed only once complete and synced, and the engine's own check of a
// copy.
#pragma once

#include <string>
#include <vector>

namespace korva::engine {

class Database;

// Copies the open database into the new file `dest` with the engine's online
// backup, in steps, so other connections keep working between the steps; a
// change by another connection starts the copy again. The copy is written as
// `dest`.part, synced and renamed to `dest`; an existing `dest` is never
// replaced (the call fails). Records the failure and returns false; no
// `dest` and no part file are left then.
[[nodiscard]] bool BackupDatabase(Database& src, const std::string& dest);

// Copies a file byte for byte into the new file `dest`, through a part file
// that is synced and renamed; never replaces an existing `dest`.
[[nodiscard]] bool CopyFileSafely(const std::string& src, const std::string& dest);

// Renames `from` to `to`, failing when `to` exists.
[[nodiscard]] bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames `from` over `to` (replacing it) and syncs the folder.
[[nodiscard]] bool RenameReplace(const std::string& from, const std::string& to);
// Writes a small file whole: part file, sync, rename over `path`, folder sync.
[[nodiscard]] bool WriteFileSafely(const std::string& path, const std::string& bytes);
// Syncs a file's or folder's contents to the disk.
[[nodiscard]] bool SyncPath(const std::string& path);

// Opens the file read only and runs the engine's full integrity check, then
// checks that every table named exists. Returns true when both pass; else
// `problem` says what failed (the check's first report, a missing table or
// why the file does not open).
[[nodiscard]] bool CheckDatabaseFile(const std::string& path,
                                     const std::vector<std::string>& tables, std::string& problem);

// A 64-bit FNV-1a digest of a file's bytes as 16 hex digits; empty when the
// file cannot be read.
std::string FileDigest(const std::string& path);

}  // namespace korva::engine
