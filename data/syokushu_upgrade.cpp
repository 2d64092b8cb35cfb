/*
 * Upgrades an older site's files in place, always acting on the global DataDb and MasterDb. It
 * counts the trades table's columns to tell whether the three report-cell columns are missing,
 * then adds them and copies the cells from the format lines. The row-version change is applied
 * file by file through UpgradeEachSiteFile.
 */
#include "data/syokushu_upgrade.h"

#include "common/services.h"
#include "data/app_state.h"
#include "data/schema.h"

namespace korva {

int GetSyokushuFieldCount() {
  int count = MasterDb.FieldCount("職種");
  // A negative count means the table could not be read, and it is passed on unchanged.
  if (count < 0) return count;
  for (const auto& name : MasterDb.FieldNames("職種"))
    if (name == kRowVersion) --count;
  return count;
}

void UpgradeSyokushu() {
  const char* columns[] = {"XL工事報告書", "XL出面報告書", "XL任意帳票"};
  bool all = true;
  for (const char* c : columns) {
    bool has = false;
    for (const auto& name : MasterDb.FieldNames("職種"))
      has = has || name == c;
    // An existing column is kept. A failed add clears `all`, but the remaining columns are still
    // tried.
    if (!has && !MasterDb.AppendTextField("職種", c, 10)) all = false;
  }
  if (all) {
    // A trade on several format lines takes the cells of its first line.
    (void)MasterDb.Execute(
        "UPDATE [職種] SET ([XL工事報告書], [XL出面報告書], [XL任意帳票]) = (SELECT "
        "f.[XL工事報告書], f.[XL出面報告書], f.[XL任意帳票] FROM [作業日誌書式] f WHERE "
        "f.[工種CD]=[職種].[工種CD] AND f.[職種CD]=[職種].[職種CD] ORDER BY f.[行番] LIMIT 1) "
        "WHERE EXISTS (SELECT 1 FROM [作業日誌書式] f WHERE f.[工種CD]=[職種].[工種CD] AND "
        "f.[職種CD]=[職種].[職種CD])");
  }
  ShowMsg(
      "新機能が追加されたため、「初期設定」画面で\r\n[工事報告書],[出面報告書],[工事完了報告会]の"
      "\r\n集計先を再度確認してください。",
      MsgIcon::Information);
}

bool NeedsRowVersionUpgrade() {
  return NeedsRowVersion(DataDb) || NeedsRowVersion(MasterDb);
}

bool UpgradeRowVersion() {
  return UpgradeEachSiteFile("行の版の追加", NeedsRowVersion, AddRowVersion);
}

bool UpgradeEachSiteFile(const char* step, bool (*needs)(engine::Database&),
                         bool (*add)(engine::Database&)) {
  bool ok = true;
  const struct {
    engine::Database& db;
    const char* file;
  } files[] = {{DataDb, "データファイル"}, {MasterDb, "マスタファイル"}};
  for (const auto& f : files) {
    // When the master shares the data file's session, the data pass has already changed it, so it
    // is skipped here instead of being changed twice.
    if (&f.db == &MasterDb && MasterDb.SharesSession(DataDb)) continue;
    // A file passes when it needs nothing or its add succeeds. The failure message reads the Err()
    // that `add` left.
    if (!needs(f.db) || add(f.db)) continue;
    ShowMsg(std::string(f.file) + "の更新（" + step + "）に失敗しました.\r" + Err().description,
            MsgIcon::Error);
    ok = false;
  }
  return ok;
}

}  // namespace korva
