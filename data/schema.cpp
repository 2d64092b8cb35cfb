#include "data/schema.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "data/master_seed.h"

namespace korva {

namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;

std::string N(const std::string& base, int n) {
  return base + std::to_string(n);
}

std::string CreateTable(const std::string& table, const Columns& cols,
                        const std::string& tail = {}) {
  std::string sql = "CREATE TABLE [" + table + "] (";
  for (size_t i = 0; i < cols.size(); ++i)
    sql += (i ? ", [" : "[") + cols[i].first + "] " + cols[i].second;
  if (!tail.empty()) sql += ", " + tail;
  return sql + ")";
}

Columns 作業日誌Columns() {
  Columns c = {{"棟区分", "TEXT"},  {"日付", "DATE"},   {"工種CD", "BYTE"},
               {"職種CD", "SHORT"}, {"業者名", "TEXT"}, {"人工合計", "CURRENCY"}};
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("人工", n), "CURRENCY"},
                       {N("常傭", n), "BYTE"},
                       {N("階", n), "TEXT"},
                       {N("補足", n), "TEXT"},
                       {N("内容CD", n), "SHORT"},
                       {N("内容", n), "TEXT"},
                       {N("表示", n), "BYTE"}});
  }
  c.insert(c.end(), {{"特殊", "SHORT"},
                     {"大型", "SHORT"},
                     {"中型", "SHORT"},
                     {"小型", "SHORT"},
                     {"天候", "TEXT"},
                     {"最高気温", "SHORT"},
                     {"最低気温", "SHORT"}});
  for (int n = 1; n <= 10; ++n)
    c.emplace_back(N("メモ", n), "TEXT");
  for (int n = 1; n <= 3; ++n)
    c.emplace_back(N("主な作業", n), "TEXT");
  return c;
}

Columns 連続入力Columns() {
  Columns c = {{"棟区分", "BYTE"},
               {"工種CD", "BYTE"},
               {"職種CD", "SHORT"},
               {"業者名", "TEXT"},
               {"人工合計", "CURRENCY"}};
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("人工", n), "CURRENCY"},
                       {N("常傭", n), "BYTE"},
                       {N("補足", n), "TEXT"},
                       {N("内容CD", n), "SHORT"},
                       {N("内容", n), "TEXT"}});
  }
  return c;
}

Columns 作業指示書Columns() {
  Columns c = {{"棟区分", "BYTE"}, {"工種CD", "BYTE"}, {"職種CD", "SHORT"},     {"行番", "BYTE"},
               {"業者名", "TEXT"}, {"責任者", "TEXT"}, {"予定人工", "CURRENCY"}};
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("階", n), "TEXT"},
                       {N("内容補足", n), "TEXT"},
                       {N("作業内容", n), "TEXT"},
                       {N("内容コメント", n), "TEXT"},
                       {N("安全留意点CD", n), "BYTE"},
                       {N("安全留意点", n), "TEXT"},
                       {N("安全コメント", n), "TEXT"}});
  }
  return c;
}

Columns 作業指示書表紙Columns() {
  Columns c = {{"棟区分", "BYTE"}};
  for (const char* t :
       {"安全目標", "品質方針1", "品質方針2", "環境目標1", "環境目標2", "今月の安全目標",
        "今週の安全当番会社", "今週の安全当番担当", "ワイヤー点検色"})
    c.emplace_back(t, "TEXT");
  for (int n = 1; n <= 9; ++n) {
    c.insert(c.end(), {{N("搬入業者", n), "TEXT"},
                       {N("搬入時自", n), "TEXT"},
                       {N("搬入分自", n), "TEXT"},
                       {N("搬入時至", n), "TEXT"},
                       {N("搬入分至", n), "TEXT"},
                       {N("搬入台数", n), "SHORT"},
                       {N("揚重機等", n), "TEXT"},
                       {N("担当者", n), "TEXT"}});
  }
  for (int n = 1; n <= 6; ++n) {
    c.insert(c.end(), {{N("本日行事", n), "TEXT"},
                       {N("行事時自", n), "TEXT"},
                       {N("行事分自", n), "TEXT"},
                       {N("行事時至", n), "TEXT"},
                       {N("行事分至", n), "TEXT"},
                       {N("指示事項", n), "TEXT"}});
  }
  c.emplace_back("作業所平面図", "LONGBINARY");
  return c;
}

Columns 積算数量Columns() {
  Columns c = {{"棟区分", "SHORT"},
               {"工種CD", "BYTE"},
               {"職種CD", "LONG"},
               {"単位", "TEXT"},
               {"数量", "CURRENCY"}};
  for (const auto& f : FloorColumnNames())
    c.emplace_back(f, "CURRENCY DEFAULT 0");
  return c;
}

bool RunAll(engine::Database& db, const std::vector<std::string>& statements) {
  for (const auto& sql : statements)
    if (!db.Execute(sql)) return false;
  return true;
}

// Runs the statements in one transaction so a failed build leaves no
// half-made file content behind.
bool Build(engine::Database& db, const std::vector<std::string>& statements) {
  if (!db.BeginTrans()) return false;
  if (!RunAll(db, statements)) {
    (void)db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

template <typename Fill>
bool MakeFile(const std::string& path, Fill fill) {
  engine::Database db;
  if (!db.Create(path)) return false;
  bool ok = fill(db);
  db.Close();
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

const std::array<std::string, 40>& FloorNames() {
  static const std::array<std::string, 40> names = [] {
    std::array<std::string, 40> a;
    const char* head[] = {"F", "F,FG", "FG", "FS", "B2F", "B1F", "1S"};
    for (int i = 0; i < 7; ++i)
      a[i] = head[i];
    for (int k = 1; k <= 30; ++k)
      a[k + 6] = std::to_string(k) + "F";
    a[37] = "RF";
    a[38] = "PH1";
    a[39] = "PH2";
    return a;
  }();
  return names;
}

const std::array<std::string, 40>& FloorColumnNames() {
  static const std::array<std::string, 40> names = [] {
    auto a = FloorNames();
    a[1] = "FFG";
    return a;
  }();
  return names;
}

bool CreateDataSchema(engine::Database& db) {
  const std::string key4 = "[棟区分], [日付], [工種CD], [職種CD]";
  return Build(
      db, {CreateTable("初期設定", {{"ID", "LONG PRIMARY KEY"},
                                    {"工事名称", "TEXT"},
                                    {"記録開始日", "DATE"},
                                    {"マスタＤＢ名", "TEXT"},
                                    {"日報ＤＢ名", "TEXT"},
                                    {"工事報告書ファイル名", "TEXT"},
                                    {"日誌シート名", "TEXT"},
                                    {"進捗シート名", "TEXT"},
                                    {"出面報告書ファイル名", "TEXT"},
                                    {"出面報告書シート名", "TEXT"},
                                    {"任意帳票ファイル名", "TEXT"},
                                    {"任意帳票シート名", "TEXT"},
                                    {"棟別指示", "BYTE DEFAULT 0"},
                                    {"地下", "SHORT DEFAULT 0"},
                                    {"地上", "SHORT DEFAULT 0"},
                                    {"任意セル", "TEXT"},
                                    {"最終セル", "TEXT"}}),
           CreateTable("管理情報", {{"ID", "LONG PRIMARY KEY"},
                                    {"最終記録日", "DATE"},
                                    {"期間開始日", "DATE"},
                                    {"期間終了日", "DATE"}}),
           CreateTable("棟名", {{"棟区分", "SHORT PRIMARY KEY"}, {"棟名", "TEXT"}}),
           CreateTable("作業日誌", 作業日誌Columns()),
           // One row per building, day and trade; the second index serves the
           // per-trade sums, which read only their own trade's rows.
           "CREATE UNIQUE INDEX [作業日誌_行] ON [作業日誌] (" + key4 + ")",
           "CREATE INDEX [作業日誌_職種] ON [作業日誌] ([職種CD], [工種CD], [棟区分], [日付], "
           "[人工合計])",
           CreateTable("連続入力", 連続入力Columns()),
           "CREATE UNIQUE INDEX [連続入力_行] ON [連続入力] ([棟区分], [工種CD], [職種CD])",
           CreateTable("作業指示書", 作業指示書Columns()),
           "CREATE INDEX [作業指示書_行] ON [作業指示書] ([棟区分], [工種CD], [職種CD], [行番])",
           CreateTable("作業指示書表紙", 作業指示書表紙Columns(), "PRIMARY KEY ([棟区分])"),
           CreateTable("積算数量", 積算数量Columns()),
           "CREATE UNIQUE INDEX [積算数量_行] ON [積算数量] ([棟区分], [工種CD], [職種CD])"});
}

bool CreateMasterSchema(engine::Database& db, bool legacyTrades) {
  Columns trades = {
      {"工種CD", "BYTE"}, {"職種CD", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"職種名", "TEXT"}};
  if (!legacyTrades) {
    for (const char* c : {"XL工事報告書", "XL出面報告書", "XL任意帳票"})
      trades.emplace_back(c, "TEXT(10)");
  }
  auto idTable = [](const std::string& table, const std::string& text) {
    return CreateTable(table, {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {text, "TEXT"}});
  };
  return Build(
      db, {CreateTable(
               "工種",
               {{"工種CD", "BYTE PRIMARY KEY"}, {"工種名", "TEXT"}, {"行数", "BYTE DEFAULT 0"}}),
           CreateTable("職種", trades), "CREATE INDEX [職種_工種] ON [職種] ([工種CD], [職種CD])",
           CreateTable("作業日誌書式", {{"工種CD", "BYTE"},
                                        {"行番", "BYTE"},
                                        {"職種CD", "LONG"},
                                        {"XL工事報告書", "TEXT"},
                                        {"XL出面報告書", "TEXT"},
                                        {"XL任意帳票", "TEXT"}}),
           "CREATE INDEX [作業日誌書式_行] ON [作業日誌書式] ([工種CD], [行番])",
           CreateTable("業者", {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                {"業者名", "TEXT"},
                                {"担当者1", "TEXT"},
                                {"担当者2", "TEXT"},
                                {"担当者3", "TEXT"},
                                {"担当者4", "TEXT"}}),
           CreateTable("作業内容", {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                                    {"工種CD", "BYTE"},
                                    {"職種CD", "SHORT"},
                                    {"内容", "TEXT"}}),
           "CREATE INDEX [作業内容_職種] ON [作業内容] ([工種CD], [職種CD])",
           idTable("補足", "補足"), idTable("安全留意点", "安全留意点"),
           idTable("品質留意点", "品質留意点"), idTable("指示", "指示内容"),
           CreateTable("階マスタ", {{"ID", "LONG PRIMARY KEY"}, {"階", "TEXT"}}),
           CreateTable("単位", {{"CD", "LONG PRIMARY KEY"}, {"単位名", "TEXT"}})});
}

bool CreateBlankDataDb(const std::string& path) {
  return MakeFile(path, [](engine::Database& db) {
    return CreateDataSchema(db) &&
           db.Execute(
               "INSERT INTO [初期設定] ([ID], [棟別指示], [地下], [地上]) "
               "VALUES (0, 0, 0, 0)") &&
           db.Execute("INSERT INTO [管理情報] ([ID]) VALUES (0)");
  });
}

bool CreateBlankMasterDb(const std::string& path, bool legacyTrades) {
  return MakeFile(path, [legacyTrades](engine::Database& db) {
    return CreateMasterSchema(db, legacyTrades) && SeedMaster(db, legacyTrades);
  });
}

}  // namespace korva
