#include "data/start_up.h"

#include <string>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/change_history.h"
#include "data/server_site.h"
#include "data/site_backup.h"
#include "data/syokushu_upgrade.h"

namespace korva {

namespace {

bool ReadDbKey(const std::string& iniPath, const std::string& key, std::string& value) {
  if (GetIniString("DB", key, iniPath, value)) return true;
  ShowMsg("INIファイルの" + key + "名の取得に失敗しました.", MsgIcon::Error);
  return false;
}

// Sets the column when it is Null or empty.
bool SetDefault(engine::Recordset& rs, const std::string& column, const std::string& value) {
  if (!rs.Field(column).AsText().empty()) return true;
  return rs.SetField(column, value);
}

}  // namespace

std::string SpreadsheetVersion() {
  return "16.0";
}

bool InitConnect() {
  std::string ini = IniPath();
  if (!ReadDbKey(ini, "Data", DataDbPath)) return false;
  if (!ReadDbKey(ini, "Master", MasterDbPath)) return false;
  // A server site keeps data and master in one schema: the master follows
  // the data's connection text. A restore there is the server's own.
  if (IsServerSiteText(DataDbPath)) MasterDbPath = DataDbPath;
  // A restore cut off after its commit is completed before the pair opens.
  else if (!FinishPendingRestore(DataDbPath, MasterDbPath)) {
    ShowMsg("復元を完了できません.\r" + Err().description, MsgIcon::Error);
    return false;
  }
  if (!AppSql::OpenDB()) return false;
  // A site made before the row version gets it now, before any screen
  // writes; a failure is shown and the site opens as it was.
  CheckRowVersionUpgrade();
  return true;
}

bool WriteStartSettings() {
  engine::Recordset rs;
  if (!AppSql::SelSyokiSettei(rs) || rs.Eof()) {
    ShowMsg("初期設定テーブルの読込に失敗しました.", MsgIcon::Error);
    return false;
  }
  std::string attendance = SystemFolder(ProductFolder()) + "/出面報告書" + XlsExt;
  bool ok = rs.Edit() && rs.SetField("マスタＤＢ名", MasterDbPath) &&
            rs.SetField("日報ＤＢ名", DataDbPath) && SetDefault(rs, "日誌シート名", "3工事日誌") &&
            SetDefault(rs, "進捗シート名", "4-1 工事進捗説明書") &&
            SetDefault(rs, "出面報告書ファイル名", attendance) &&
            SetDefault(rs, "出面報告書シート名", "出面報告書") && rs.Update();
  if (!ok) {
    // One UPDATE carries every column, so a failure leaves the row unchanged.
    rs.CancelUpdate();
    ShowMsg("初期設定テーブルの更新に失敗しました.", MsgIcon::Error);
  }
  rs.Close();
  return ok;
}

namespace {

// One step for every change an older site's files need: a single copy of
// the site is made before the first of them.
void UpgradeSite(bool trades) {
  // A master screen's session keeps its transaction; the upgrade waits for
  // the next check outside it.
  if (DbWorkspace.InTransaction()) return;
  const bool syokushu = trades && GetSyokushuFieldCount() == 3;
  const bool version = NeedsRowVersionUpgrade();
  const bool history = NeedsHistoryUpgrade();
  if (!syokushu && !version && !history) return;
  // A copy of the site before its tables change; a server site's schema
  // changes in one transaction of its own.
  if (!DataDb.IsServer()) (void)BackupCurrentSite("upgrade");
  if (version) (void)UpgradeRowVersion();
  if (syokushu) UpgradeSyokushu();
  // After the trades' new columns, so that their changes are recorded too.
  if (history || syokushu) (void)UpgradeHistory();
}

}  // namespace

void CheckSyokushuUpgrade() {
  UpgradeSite(true);
}

void CheckRowVersionUpgrade() {
  UpgradeSite(false);
}

}  // namespace korva
