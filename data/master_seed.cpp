/*
 * Fills a blank master database with fixed starter rows inside one transaction: work types,
 * trades, work-log format lines, forty floors, units and four phrase tables. SeedMaster chains
 * every insert through one flag, so once a statement fails none of the later ones run and the
 * transaction is rolled back. Otherwise the whole set is committed. SeedFormat derives the format
 * lines from the trade list and then recounts each work type's line total.
 */
#include "data/master_seed.h"

#include "data/schema.h"

namespace korva {

const std::vector<std::pair<int, std::string>>& SeedWorkTypes() {
  // The function-local static is built once, on first call, and shared by every caller.
  static const std::vector<std::pair<int, std::string>> types = {
      {1, "仮設工事"}, {2, "土工事"},   {3, "地業工事"}, {4, "躯体工事"},
      {5, "鉄骨工事"}, {6, "外装工事"}, {7, "内装工事"}, {8, "設備工事"},
      {9, "外構工事"}, {10, "常駐"},    {11, "社員"}};
  return types;
}

const std::vector<SeedTrade>& SeedTrades() {
  // Rows are grouped by work type in ascending order. SeedFormat relies on that grouping to number
  // each type's lines from 1.
  static const std::vector<SeedTrade> trades = {{1, 1, "鳶工"},         {1, 2, "仮設電気工"},
                                                {1, 3, "揚重運転工"},   {1, 4, "清掃工"},
                                                {2, 5, "土工"},         {2, 6, "重機運転工"},
                                                {2, 7, "山留工"},       {3, 8, "杭工"},
                                                {3, 9, "地盤改良工"},   {4, 10, "型枠大工"},
                                                {4, 11, "鉄筋工"},      {4, 12, "土間工"},
                                                {4, 13, "圧接工"},      {4, 14, "コンクリート工"},
                                                {5, 15, "鉄骨鳶"},      {5, 16, "溶接工"},
                                                {5, 17, "耐火被覆工"},  {5, 18, "デッキ工"},
                                                {6, 19, "ALC工"},       {6, 20, "サッシ工"},
                                                {6, 21, "ガラス工"},    {6, 22, "防水工"},
                                                {6, 23, "タイル工"},    {6, 24, "シーリング工"},
                                                {6, 25, "吹付工"},      {7, 26, "軽鉄工"},
                                                {7, 27, "ボード工"},    {7, 28, "内装工"},
                                                {7, 29, "左官工"},      {7, 30, "塗装工"},
                                                {7, 31, "建具工"},      {7, 32, "家具工"},
                                                {7, 33, "金物工"},      {8, 34, "電気工"},
                                                {8, 35, "衛生設備工"},  {8, 36, "空調設備工"},
                                                {8, 37, "昇降機工"},    {8, 38, "消防設備工"},
                                                {9, 39, "外構工"},      {9, 40, "植栽工"},
                                                {9, 41, "舗装工"},      {10, 63, "警備員"},
                                                {10, 64, "女子事務員"}, {11, 65, "社員"}};
  return trades;
}

namespace {

// Units get codes 1–10 in array order.
const char* const kUnits[] = {"m2", "m3", "m", "t", "本", "箇所", "式", "枚", "kg", "台"};

const char* const kInstructions[] = {
    "朝礼後、KY活動を実施すること",     "作業終了時に清掃・片付けを行うこと",
    "搬入車両は誘導員の指示に従うこと", "火気使用は事前に届け出ること",
    "高所作業では安全帯を使用すること", "強風時は揚重作業を中止すること",
    "開口部の養生を確認すること",       "新規入場者教育を受けてから作業すること"};

const char* const kSupplements[] = {"基礎",     "柱",     "梁",          "壁",       "スラブ",
                                    "階段",     "外壁",   "屋上",        "共用廊下", "住戸内",
                                    "EVホール", "機械室", "エントランス"};

const char* const kSafety[] = {
    "安全帯の使用徹底", "開口部の養生確認",       "足場の点検",           "重機旋回範囲の立入禁止",
    "玉掛け合図の徹底", "火気使用時の消火器設置", "脚立作業は二人一組",   "酸欠・換気の確認",
    "保護具の着用",     "整理整頓の徹底",         "吊り荷の下に入らない", "電動工具の点検"};

const char* const kQuality[] = {"かぶり厚さの確認", "型枠の通り・レベル確認", "配筋検査の実施",
                                "打設前の清掃確認", "墨出しの確認",           "養生期間の確保",
                                "溶接部の外観検査", "シーリングの打継ぎ確認", "防水立上りの確認"};

// Runs the statement once per text, binding the text as its only parameter, and stops at the first
// failure. Rows inserted before the failure stay until the caller's transaction rolls back.
bool InsertTexts(engine::Database& db, const std::string& sql, const char* const* begin,
                 const char* const* end) {
  for (auto p = begin; p != end; ++p)
    if (!db.Execute(sql, {*p})) return false;
  return true;
}

bool SeedFormat(engine::Database& db, bool legacyTrades) {
  int line = 0;
  int lastType = 0;
  int row = 0;
  for (const auto& t : SeedTrades()) {
    line = t.工種CD == lastType ? line + 1 : 1;
    lastType = t.工種CD;
    ++row;
    // Older master files keep the report cells on the format lines; the
    // attendance codes count from C8 (the first item).
    engine::Value cell =
        legacyTrades ? engine::Value("C" + std::to_string(7 + row)) : engine::Value();
    if (!db.Execute("INSERT INTO [作業日誌書式] ([工種CD], [行番], [職種CD], [XL出面報告書]) "
                    "VALUES (?, ?, ?, ?)",
                    {t.工種CD, line, t.職種CD, cell}))
      return false;
  }
  // This overwrites the 0 that each work type was inserted with, using the count of its format
  // lines. It therefore has to run after the work-type rows exist.
  return db.Execute(
      "UPDATE [工種] SET [行数]=(SELECT count(*) FROM [作業日誌書式] f WHERE "
      "f.[工種CD]=[工種].[工種CD])");
}

}  // namespace

bool SeedMaster(engine::Database& db, bool legacyTrades) {
  // If the transaction cannot start, nothing is inserted and there is nothing to roll back.
  if (!db.BeginTrans()) return false;
  bool ok = true;
  // With ok && first, every later Execute is skipped once one has failed.
  for (const auto& [code, name] : SeedWorkTypes())
    ok = ok && db.Execute("INSERT INTO [工種] ([工種CD], [工種名], [行数]) VALUES (?, ?, 0)",
                          {code, name});
  for (const auto& t : SeedTrades())
    ok = ok && db.Execute("INSERT INTO [職種] ([工種CD], [職種CD], [職種名]) VALUES (?, ?, ?)",
                          {t.工種CD, t.職種CD, t.職種名});
  // The format is seeded after the work types and trades, because its final UPDATE sets the 行数 of
  // the existing work-type rows.
  ok = ok && SeedFormat(db, legacyTrades);
  const auto& floors = FloorNames();
  // Reads floors[0] to floors[39], so FloorNames must hold at least forty names. The ok in the
  // loop condition skips the loop after an earlier failure.
  for (int id = 1; ok && id <= 40; ++id)
    ok = db.Execute("INSERT INTO [階マスタ] ([ID], [階]) VALUES (?, ?)", {id, floors[id - 1]});
  int cd = 0;
  // ++cd is only evaluated when the Execute runs, so codes are consecutive for the rows that are
  // inserted.
  for (const char* u : kUnits)
    ok = ok && db.Execute("INSERT INTO [単位] ([CD], [単位名]) VALUES (?, ?)", {++cd, u});
  ok = ok && InsertTexts(db, "INSERT INTO [指示] ([指示内容]) VALUES (?)",
                         std::begin(kInstructions), std::end(kInstructions));
  ok = ok && InsertTexts(db, "INSERT INTO [補足] ([補足]) VALUES (?)", std::begin(kSupplements),
                         std::end(kSupplements));
  ok = ok && InsertTexts(db, "INSERT INTO [安全留意点] ([安全留意点]) VALUES (?)",
                         std::begin(kSafety), std::end(kSafety));
  ok = ok && InsertTexts(db, "INSERT INTO [品質留意点] ([品質留意点]) VALUES (?)",
                         std::begin(kQuality), std::end(kQuality));
  // The rollback result is ignored; a failed seed reports false either way.
  if (!ok) {
    (void)db.Rollback();
    return false;
  }
  // A failed commit is reported as a failed seed.
  return db.CommitTrans();
}

}  // namespace korva
