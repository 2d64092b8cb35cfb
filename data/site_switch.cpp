/*
 * Switches the program's open site to another data file and keeps the old pair recoverable until
 * the new pair has fully opened and been recorded. The small helpers work out the master path and
 * the site's name for messages, and tell whether a path names the pair already open. SwitchSite
 * uses them to turn away the open site chosen again, or a path the INI file cannot hold. It then
 * waits for a background backup, backs up the site being left and finishes any pending restore on
 * a file site. Only after that does it move DataDb and MasterDb into a HeldPair, whose destructor
 * puts the shared globals back on every early return.
 */
#include "data/site_switch.h"

#include <filesystem>

#include "common/app_paths.h"
#include "common/hourglass.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/server_site.h"
#include "data/site_backup.h"
#include "data/start_up.h"

namespace korva::site {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMasterFile = "Master.accdb";

// The open pair, kept aside while a new pair is tried; put back unless the
// switch is committed.
class HeldPair {
 public:
  // The path strings are saved first. Then the open connections are swapped into the members, so
  // DataDb and MasterDb now hold what the empty members held and the new pair can be opened into
  // them.
  HeldPair() : data_(DataDbPath), master_(MasterDbPath) {
    oldData_.Swap(DataDb);
    oldMaster_.Swap(MasterDb);
  }
  ~HeldPair() {
    // After Commit the old connections stay in these members. Otherwise the swaps and path
    // assignments bring back exactly the state the constructor saw, whatever the attempted open
    // left in the globals.
    if (committed_) return;
    DataDb.Swap(oldData_);
    MasterDb.Swap(oldMaster_);
    DataDbPath = data_;
    MasterDbPath = master_;
  }
  HeldPair(const HeldPair&) = delete;
  HeldPair& operator=(const HeldPair&) = delete;
  void Commit() { committed_ = true; }

 private:
  std::string data_;
  std::string master_;
  engine::Database oldData_;
  engine::Database oldMaster_;
  bool committed_ = false;
};

}  // namespace

std::string MasterBeside(const std::string& dataPath) {
  if (dataPath.empty()) return {};
  // A server site's master is in the same schema: the same text.
  if (IsServerSiteText(dataPath)) return dataPath;
  // For example, sites/A/Day.accdb gives sites/A/Master.accdb; the data file's own name plays no
  // part.
  return (fs::path(dataPath).parent_path() / kMasterFile).string();
}

std::string SiteName(const std::string& dataPath) {
  ServerSite server;
  std::string why;
  // A server text that does not parse is shown whole instead of failing, and `why` is discarded.
  if (IsServerSiteText(dataPath))
    return ParseServerSite(dataPath, server, why) ? server.site : dataPath;
  return fs::path(SiteFolderOf(dataPath)).filename().string();
}

std::string Quoted(const std::string& dataPath) {
  return "作業所「" + SiteName(dataPath) + "」";
}

std::string OpenSiteText() {
  if (!DataDb.IsOpen()) return "開いている作業所はありません.";
  return "開いている作業所は「" + SiteName(DataDbPath) + "」のままです.";
}

bool SameFile(const std::string& a, const std::string& b) {
  // Connection texts are compared exactly, so a server text never equals a file path.
  if (IsServerSiteText(a) || IsServerSiteText(b)) return a == b;
  std::error_code ec;
  // weakly_canonical resolves the part of a path that exists and normalises the rest, so a file
  // not yet created can still be compared.
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

bool CheckPaths(const std::string& data, const std::string& master, std::string& why) {
  // The INI check records Err(), whose description becomes the reason.
  if (!CheckIniValue("Data", data) || !CheckIniValue("Master", master)) {
    why = Err().description;
    return false;
  }
  return true;
}

bool NamesOpenSite(const std::string& data) {
  // The master is derived from `data` here, so a site counts as open only when both of its files
  // match the open pair.
  return DataDb.IsOpen() && MasterDb.IsOpen() && SameFile(data, DataDbPath) &&
         SameFile(MasterBeside(data), MasterDbPath);
}

bool SwitchSite(const std::string& data) {
  // This is read before anything changes. It decides whether the old site is backed up and whether
  // the message says switched or opened.
  const bool wasOpen = DataDb.IsOpen() && MasterDb.IsOpen();
  const std::string master = MasterBeside(data);
  if (NamesOpenSite(data)) return true;  // the open site chosen again
  std::string why;
  if (data.empty()) {
    why = "データファイルを指定してください.";
  } else if (!CheckPaths(data, master, why)) {
    why = "次の起動で読めないため、この接続先は使えません.\r" + why;
  }
  if (!why.empty()) {
    ShowMsg(why, MsgIcon::Error);
    return false;
  }
  Hourglass busy;
  // The background backup uses its own read connections on the current files; waiting keeps it
  // from running across the switch.
  WaitForBackgroundBackup();
  if (wasOpen && !BackupCurrentSite("switch")) {
    // The switch itself changes no file of the current site: it goes on.
    ShowMsg("現在の作業所のバックアップに失敗しました.\r" + Err().description, MsgIcon::Warning);
  }
  busy.Done();
  // This runs before the HeldPair is built, so a failure leaves the open site untouched. Server
  // sites are skipped here.
  if (!IsServerSiteText(data) && !FinishPendingRestore(data, master)) {
    ShowMsg("復元を完了できません.\r" + Err().description, MsgIcon::Error);
    return false;
  }
  // From here on, every return before Commit hands the old pair back through ~HeldPair.
  HeldPair held;
  DataDbPath = data;
  MasterDbPath = master;
  if (!AppSql::OpenDB()) return false;  // its message is shown; the held pair returns
  if (!WriteStartSettings()) return false;
  if (!WriteIniStrings({{"DB", "Data", data}, {"DB", "Master", master}}, IniPath())) {
    ShowMsg("INIファイルの書き込みに失敗しました.\r" + Err().description, MsgIcon::Error);
    return false;
  }
  // Commit comes only after the INI file names the new pair, so the next start and the open site
  // agree.
  held.Commit();
  ShowMsg(Quoted(data) + (wasOpen ? "に切り替えました." : "を開きました."), MsgIcon::Information);
  return true;
}

}  // namespace korva::site
