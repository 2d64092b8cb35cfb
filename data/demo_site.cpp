/*
 * Builds a product folder with a demo work site and fills a fresh site database with generated
 * records. MakeDemoSite checks the paths the settings file will hold, makes the folders and blank
 * databases (or a server site), opens them, copies the sample workbooks and reads their item
 * names. It then runs a seeded Generator between DropHistoryTriggers and AddHistory, and writes
 * the settings file last. The Generator's steps share the contractors_, contentIds_ and last_rows_
 * maps, so Masters must run before Logs, and Logs before Renzoku and Siji. MakeDemoEdits replays a
 * date range's log rows with the history on.
 */
#include "data/demo_site.h"

#include "data/server_site_create.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ini_file.h"
#include "data/app_sql.h"
#include "data/change_history.h"
#include "data/engine/errinfo.h"
#include "data/master_seed.h"
#include "data/schema.h"
#include "reports/xlsx/xlsx.h"

namespace korva {

namespace fs = std::filesystem;
using engine::Currency;
using engine::Date;
using engine::Value;

namespace {

constexpr int kBasements = 1;
// Also sets the range FloorAt spreads progress over and the floor ids Sekisan fills (8 to 7 +
// kFloors).
constexpr int kFloors = 8;

// When in the project (0 = start, 1 = end) each work type is on site.
struct Phase {
  double from, to;
};
// 工種CD must be 1..11, since the table has eleven entries indexed by 工種CD - 1; for example 工種CD 4
// gives {0.1, 0.58}, so that work type is on site from 10% to 58% of the period.
Phase PhaseOf(int 工種CD) {
  static const Phase phases[] = {{0.0, 1.0},  {0.0, 0.15},  {0.02, 0.14}, {0.1, 0.58},
                                 {0.15, 0.5}, {0.42, 0.88}, {0.5, 0.98},  {0.18, 1.0},
                                 {0.84, 1.0}, {0.0, 1.0},   {0.0, 1.0}};
  return phases[工種CD - 1];
}

// One list per work type, indexed by 工種CD - 1, so the order must match PhaseOf's table.
const std::vector<std::vector<std::string>>& Contents() {
  static const std::vector<std::vector<std::string>> c = {
      {"外部足場組立", "外部足場盤替え", "仮設照明設置", "場内清掃", "資材揚重", "養生ネット張り"},
      {"根切り", "残土搬出", "床付け", "埋戻し", "山留め架設"},
      {"杭打設", "杭頭処理", "地盤改良", "砕石敷込み"},
      {"型枠建込み", "型枠解体", "柱・壁配筋", "スラブ配筋", "コンクリート打設", "ガス圧接",
       "墨出し"},
      {"鉄骨建方", "本締め", "現場溶接", "デッキ敷込み", "耐火被覆吹付"},
      {"ALC取付", "サッシ取付", "ガラス取付", "屋上防水", "外壁タイル張り", "シーリング",
       "外壁吹付"},
      {"軽鉄下地", "ボード張り", "クロス張り", "床仕上げ", "左官仕上げ", "建具吊込み", "塗装"},
      {"配管", "配線", "ダクト設置", "器具付け", "スリーブ入れ", "試運転調整"},
      {"外構ブロック積み", "植栽", "舗装", "フェンス設置"},
      {"場内警備", "交通誘導", "事務処理"},
      {"施工管理"}};
  return c;
}

// The contents a trade works on: its own where the work type's list mixes
// trades, otherwise the work type's list.
const std::vector<std::string>& ContentsOf(const SeedTrade& t) {
  static const std::map<int, std::vector<std::string>> own = {
      {10, {"型枠建込み", "型枠解体", "墨出し"}},
      {11, {"柱・壁配筋", "スラブ配筋", "梁配筋"}},
      {12, {"土間コンクリート均し", "土間配筋"}},
      {13, {"ガス圧接"}},
      {14, {"コンクリート打設", "打設後清掃"}},
      {15, {"鉄骨建方", "本締め"}},
      {16, {"現場溶接"}},
      {17, {"耐火被覆吹付"}},
      {18, {"デッキ敷込み"}},
      {34, {"配線", "器具付け", "スリーブ入れ"}},
      {35, {"配管", "器具付け", "スリーブ入れ"}},
      {36, {"ダクト設置", "配管", "試運転調整"}},
      {37, {"昇降機据付"}},
      {38, {"消防配管", "感知器取付"}}};
  // An entry in `own`, keyed by 職種CD, takes precedence over the work type's shared list.
  auto it = own.find(t.職種CD);
  return it != own.end() ? it->second : Contents()[t.工種CD - 1];
}

// The site's report workbooks, copied from the samples beside the program:
// where each keeps its item names and how a trade's code names an item
// (the code of item i is the letter and base + i, as the settings screen
// writes it).
struct BookKind {
  const char* file;
  const char* sheet;
  const char* letter;
  int firstRow;  // the first item row
  int lastRow;   // the last row read
  // The code of item i is letter + (base + i); for kConstruction, item 0 is "B6" and item 2 is
  // "B8".
  int base;
};
constexpr BookKind kConstruction{"工事報告書.xlsx", "3工事日誌", "B", 6, 99, 6};
constexpr BookKind kAttendance{"出面報告書.xlsx", "出面報告書", "C", 7, 999, 8};
constexpr BookKind kFreeForm{"工事完了報告会.xlsx", "工事完了報告", "B", 5, 99, 5};

// A workbook of the site and its item names, top down.
struct ReportBook {
  std::string path;
  std::vector<std::string> items;
};

// The item of the report tables that means the same as a trade of the
// demo's master; trades without one are left off the reports.
const char* ItemOf(int 職種CD) {
  static const std::map<int, const char*> items = {
      {1, "とび・土工"},      {2, "電気設備工"},  {3, "クレーンオペ"},  {4, "清掃"},
      {5, "とび・土工"},      {6, "重機オペ"},    {10, "型枠大工"},     {11, "鉄筋工"},
      {14, "コンクリート工"}, {15, "鉄骨工"},     {21, "ガラス工"},     {22, "防水工"},
      {23, "タイル工"},       {26, "軽量鉄骨工"}, {27, "ボード工"},     {28, "内装工"},
      {29, "左官工"},         {30, "塗装工"},     {31, "建具工"},       {32, "家具工"},
      {33, "金属工"},         {34, "電気設備工"}, {35, "給排水設備工"}, {36, "空調設備工"},
      {37, "昇降機工"},       {39, "外構工"},     {63, "警備員"}};
  auto it = items.find(職種CD);
  return it != items.end() ? it->second : nullptr;
}

// A name without its half- and full-width blanks ("合　計" → "合計").
std::string Unblanked(std::string text) {
  // The full-width blank is removed first, then the half-width one, each as often as it occurs.
  for (const std::string_view blank : {"　", " "})
    for (size_t at; (at = text.find(blank)) != std::string::npos;)
      text.erase(at, blank.size());
  return text;
}

// The item names of a workbook's table: from the first item row down to the
// total line (the first name ending in 計). None when it cannot be read.
std::vector<std::string> ReadItems(const std::string& path, const BookKind& kind) {
  std::vector<std::string> items;
  xlsx::Application app;
  xlsx::Workbook* book = app.Workbooks().Open(path, true);
  if (book == nullptr) return items;
  if (xlsx::Worksheet* sheet = book->Worksheets(kind.sheet)) {
    const std::string letter = kind.letter;
    // The column from firstRow to lastRow is read as one array whose rows count from 1.
    const xlsx::Array cells =
        sheet->Range(letter + std::to_string(kind.firstRow), letter + std::to_string(kind.lastRow))
            .Value();
    const std::string kei = "計";
    for (int i = 1; i <= cells.Rows(); ++i) {
      const std::string name = Unblanked(cells(i, 1).AsText());
      // The bytes of the name's end are compared with the UTF-8 bytes of 計. Empty cells are kept
      // as empty names, so index i always matches row firstRow + i.
      if (name.size() >= kei.size() && name.compare(name.size() - kei.size(), kei.size(), kei) == 0)
        break;
      items.push_back(name);
    }
  }
  (void)book->Close(false);
  app.Quit();
  return items;
}

// The code of the trade's item in the workbook; empty when it has none.
std::string CodeOf(const ReportBook& book, const BookKind& kind, int 職種CD) {
  const char* item = ItemOf(職種CD);
  if (item == nullptr) return {};
  // The first item with exactly the mapped name wins; with items {"鉄筋工", "型枠大工"} and
  // kConstruction, 職種CD 10 gives "B7".
  for (size_t i = 0; i < book.items.size(); ++i)
    if (book.items[i] == item) return kind.letter + std::to_string(kind.base + i);
  return {};
}

const char* const kPrefixes[] = {"大和", "東邦", "三協", "丸栄", "北斗", "光進", "新和", "富士",
                                 "日進", "昭栄", "中央", "平和", "朝日", "共栄", "大成", "協和"};
const char* const kSuffixes[] = {"工業(株)", "建設(株)", "(有)", "工務店", "興業(株)"};
const char* const kPersons[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺",   "山本",
                                "中村", "小林", "加藤", "吉田", "山田", "佐々木", "山口",
                                "松本", "井上", "木村", "林",   "斎藤", "清水"};
const char* const kParts[] = {"基礎", "柱",   "梁",       "壁",     "スラブ",   "階段",
                              "外壁", "屋上", "共用廊下", "住戸内", "EVホール", "機械室"};
const char* const kMemos[] = {"安全パトロール実施", "近隣挨拶回り",      "設計事務所 定例打合せ",
                              "発注者 来場",        "消防署 中間検査",   "工程会議 10:00～",
                              "新規入場者教育 3名", "場内整理整頓日",    "朝礼 安全当番 交代",
                              "重機点検 実施",      "残土搬出 車両10台", "構造躯体 配筋検査"};

struct Contractor {
  std::string name;
  // persons[0] becomes the instruction sheets' 責任者 and persons[1] the cover sheet's 担当者.
  std::string persons[4];
};

class Generator {
 public:
  // The fixed seed makes runs with the same options and dates draw the same sequence, as long as
  // the steps consume random numbers in the same order.
  Generator(const DemoOptions& o, Date first, Date last)
      : opt_(o), first_(first), last_(last), rnd_(20240401) {}

  bool Run() {
    // The && chain keeps the order the shared maps need and stops at the first failing step.
    return Settings() && Masters() && Logs() && Renzoku() && Siji() && Hyoushi() && Sekisan();
  }

  // The site's report workbooks; each trade goes to the item of the same
  // meaning in them.
  void SetReportBooks(ReportBook construction, ReportBook attendance, ReportBook freeForm) {
    construction_ = std::move(construction);
    attendance_ = std::move(attendance);
    freeForm_ = std::move(freeForm);
  }

 private:
  // Both bounds are inclusive.
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rnd_); }
  // `v` must not be empty.
  const std::string& PickS(const std::vector<std::string>& v) { return v[Rand(0, v.size() - 1)]; }

  double Progress(Date d) const {
    double span = static_cast<double>(last_.ToDayNumber() - first_.ToDayNumber());
    // Gives the fraction of the period passed; with first at day 0, last at day 100 and d at day
    // 25 it is 0.25. A period of zero or fewer days counts as finished (1.0).
    return span <= 0 ? 1.0 : (d.ToDayNumber() - first_.ToDayNumber()) / span;
  }

  static bool IsHoliday(Date d) {
    // Weekday 0, Dec 29 to Jan 3 and Aug 13 to 16 get no log rows.
    if (d.Weekday() == 0) return true;
    if ((d.month == 12 && d.day >= 29) || (d.month == 1 && d.day <= 3)) return true;
    return d.month == 8 && d.day >= 13 && d.day <= 16;
  }

  bool Settings() {
    AppSql::SyokiSettei s;
    // The path is empty when the sample workbook was missing or could not be copied.
    s.工事報告書ファイル名 = construction_.path;
    s.日誌シート名 = kConstruction.sheet;
    s.進捗シート名 = "4-1 工事進捗説明書";
    s.出面報告書ファイル名 = attendance_.path;
    s.出面報告書シート名 = kAttendance.sheet;
    s.任意帳票ファイル名 = freeForm_.path;
    s.任意帳票シート名 = kFreeForm.sheet;
    s.任意セル = "B5";
    s.最終セル = "B38";
    s.工事名称 = "（仮称）" + opt_.name + " 共同住宅新築工事";
    s.記録開始日 = first_.ToSlashText();
    s.マスタＤＢ名 = MasterDbPath;
    s.日報ＤＢ名 = DataDbPath;
    s.棟別指示 = 1;
    s.地下 = kBasements;
    s.地上 = kFloors;
    return AppSql::UpdSyokiSettei(s) && AppSql::InsTou(1, "A棟（住宅棟）") &&
           AppSql::InsTou(2, "B棟（店舗棟）");
  }

  // All contractors and contents go into one MasterDb transaction, which is rolled back as a whole
  // on any failure.
  bool Masters() {
    if (!MasterDb.BeginTrans()) return false;
    bool ok = true;
    int k = 0;
    for (const auto& t : SeedTrades()) {
      // Trades with 工種CD 10 or more get one contractor; the others get two.
      for (int i = 0; ok && i < (t.工種CD >= 10 ? 1 : 2); ++i) {
        Contractor c;
        std::string trade = t.職種名;
        // "工" is three bytes in UTF-8, so "鉄筋工" becomes "鉄筋"; a name that is only "工" is left
        // whole.
        if (trade.size() > 3 && trade.compare(trade.size() - 3, 3, "工") == 0)
          trade.resize(trade.size() - 3);
        c.name = t.工種CD >= 10
                     ? (t.工種CD == 10 ? std::string("(株)セキュリティ東京") : std::string("自社"))
                     : std::string(kPrefixes[k % 16]) + trade + kSuffixes[k % 5];
        ++k;
        for (auto& p : c.persons)
          p = Pick(kPersons);
        ok = AppSql::InsGyousya(c.name, c.persons[0], c.persons[1], c.persons[2], c.persons[3]);
        contractors_[t.職種CD].push_back(c);
      }
      ok = ok && ReportCells(t);
      for (const auto& content : ContentsOf(t)) {
        ok = ok && AppSql::InsSagyou(t.工種CD, t.職種CD, content);
        // The id is read right after each InsSagyou, so no other insert on MasterDb may come
        // between them; TradeRow later looks contents up by (職種CD, 内容).
        contentIds_[{t.職種CD, content}] = static_cast<int>(MasterDb.LastInsertRowId());
      }
    }
    if (!ok) {
      (void)MasterDb.Rollback();
      return false;
    }
    return MasterDb.CommitTrans();
  }

  bool ReportCells(const SeedTrade& t) {
    // Each code is empty when the trade has no mapped item or the workbook lacks it.
    return AppSql::UpdSyokushu(t.工種CD, t.職種CD, CodeOf(construction_, kConstruction, t.職種CD),
                               CodeOf(attendance_, kAttendance, t.職種CD),
                               CodeOf(freeForm_, kFreeForm, t.職種CD), t.職種名);
  }

  std::string FloorAt(int 工種CD, double t) {
    Phase p = PhaseOf(工種CD);
    // Progress is rescaled to the work type's own phase and then spread over kFloors + 2 levels.
    // For 工種CD 4 (0.1 to 0.58) at t = 0.34, f = 0.5 and 0.5 * 10 = 5, so the level is 5 or 4 and
    // the result "5F" or "4F".
    double f = (t - p.from) / (p.to - p.from);
    int level = static_cast<int>(f * (kFloors + 2)) + Rand(-1, 0);
    // Levels at 0 or below give the basement, and levels above kFloors give the roof.
    if (level <= 0) return "B1F";
    if (level > kFloors) return "RF";
    return std::to_string(level) + "F";
  }

  void Vehicles(AppSql::NisshiRow& r) {
    switch (r.職種CD) {
      case 14:
        r.大型 = Rand(3, 9);
        break;  // concrete mixers
      case 5:
        r.大型 = Rand(2, 10);
        break;  // earth out
      case 15:
        r.特殊 = 1;
        r.大型 = Rand(1, 4);
        break;
      case 11:
        r.中型 = Rand(0, 2);
        break;
      default:
        // Trades without a rule of their own get small vehicles on a quarter of their days and one
        // medium vehicle on a tenth.
        if (Chance(0.25)) r.小型 = Rand(1, 2);
        if (Chance(0.1)) r.中型 = 1;
    }
  }

  AppSql::NisshiRow TradeRow(int building, Date d, const SeedTrade& t, double prog) {
    AppSql::NisshiRow r;
    r.棟区分 = building;
    r.日付 = d.ToSlashText();
    r.工種CD = t.工種CD;
    r.職種CD = t.職種CD;
    const auto& cs = contractors_[t.職種CD];
    // The contractor changes with month / 4 (at months 4, 8 and 12) and differs by building. In
    // May with two contractors, building 1 takes (1 + 1) % 2 = 0.
    r.業者名 = cs[(d.month / 4 + building) % cs.size()].name;
    bool staff = t.工種CD >= 10;
    int entries = staff ? 1 : Rand(1, 3);
    const auto& contents = ContentsOf(t);
    for (int n = 0; n < entries; ++n) {
      auto& e = r.入力[n];
      // Staff log whole units (2 for 職種CD 63, 1 otherwise). Other trades log 5000 raw times 1..12
      // on the first entry and times 1..6 on later ones.
      e.人工 = staff ? Currency::FromUnits(t.職種CD == 63 ? 2 : 1)
                     : Currency::FromRaw(5000 * Rand(1, n == 0 ? 12 : 6));
      e.常傭 = !staff && Chance(0.05) ? 1 : 0;
      // Floors are only given for 工種CD 4..8, the work types FloorAt's phases are used for.
      if (t.工種CD >= 4 && t.工種CD <= 8) e.階 = FloorAt(t.工種CD, prog);
      if (!staff) e.補足 = Pick(kParts);
      e.内容 = staff ? contents[0] : PickS(contents);
      // operator[] reads the id Masters stored for this trade and content.
      e.内容CD = contentIds_[{t.職種CD, e.内容}];
      e.表示 = 1;
      r.人工合計 += e.人工;
    }
    Vehicles(r);
    // Vehicles still ran for staff and drew its random numbers; its counts are then cleared.
    if (staff) r.特殊 = r.大型 = r.中型 = r.小型 = 0;
    return r;
  }

  void DayInformation(AppSql::NisshiRow& r, Date d, const std::vector<std::string>& works) {
    static const int kHigh[] = {10, 11, 14, 19, 23, 26, 30, 31, 27, 22, 17, 12};
    bool rain = Chance(0.25);
    // Values of the weather list of the day dialogs.
    r.天候 = rain ? (d.month <= 2 && Chance(0.2) ? "雪" : Pick({"雨", "雨/曇", "曇/雨"}))
                  : Pick({"晴", "曇", "晴/曇", "曇/晴"});
    // The high temperature is the month's base ±3, and 2 lower on rainy days; the low is 5 to 10
    // below it.
    r.最高気温 = kHigh[d.month - 1] + Rand(-3, 3) - (rain ? 2 : 0);
    r.最低気温 = r.最高気温 - Rand(5, 10);
    for (int m = 0; m < 10; ++m)
      if (Chance(m == 0 ? 0.5 : 0.08)) r.メモ[m] = Pick(kMemos);
    for (int w = 0; w < 3 && w < static_cast<int>(works.size()); ++w)
      r.主な作業[w] = works[w];
  }

  template <size_t N>
  const char* Pick(const char* const (&a)[N]) {
    return a[Rand(0, N - 1)];
  }
  const char* Pick(std::initializer_list<const char*> l) {
    // The list must not be empty.
    return l.begin()[Rand(0, l.size() - 1)];
  }

  // All days go into one DataDb transaction, so a failure leaves no log rows at all.
  bool Logs() {
    if (!DataDb.BeginTrans()) return false;
    bool ok = true;
    for (Date d = first_; ok && d <= last_; d = d.AddDays(1)) {
      if (IsHoliday(d)) continue;
      double prog = Progress(d);
      for (int b = 1; ok && b <= 2; ++b) {
        std::vector<std::string> works;
        const SeedTrade* info = nullptr;
        for (const auto& t : SeedTrades()) {
          // SeedTrades must hold a trade with 工種CD 11: it is skipped in the loop and always gets
          // the day's row afterwards, carrying weather, memos and main works. If there are
          // several, the last one is used.
          if (t.工種CD == 11) {
            info = &t;
            continue;
          }
          Phase p = PhaseOf(t.工種CD);
          if (prog < p.from || prog > p.to) continue;
          // Trades inside their phase appear on about 72% of days; staff appear every day.
          if (t.工種CD < 10 && !Chance(0.72)) continue;
          auto r = TradeRow(b, d, t, prog);
          if (works.size() < 3 && t.工種CD < 10 && !r.入力[0].内容.empty())
            works.push_back(r.入力[0].階 + (r.入力[0].階.empty() ? "" : " ") + r.入力[0].内容);
          ok = ok && AppSql::InsNisshi(r);
          // Later days overwrite earlier ones, so the map ends with each building and trade's
          // latest row.
          last_rows_[{b, t.職種CD}] = r;
        }
        auto r = TradeRow(b, d, *info, prog);
        DayInformation(r, d, works);
        ok = ok && AppSql::InsNisshi(r);
        last_rows_[{b, info->職種CD}] = r;
      }
    }
    // The last working day, not last_, is stored, because holidays have no rows.
    ok = ok && AppSql::UpdKanriLastDate(LastWorkingDay().ToSlashText());
    if (!ok) {
      (void)DataDb.Rollback();
      return false;
    }
    return DataDb.CommitTrans();
  }

  Date LastWorkingDay() const {
    Date d = last_;
    // Steps back past holidays; the run of holidays is at most a few days long.
    while (IsHoliday(d))
      d = d.AddDays(-1);
    return d;
  }

  bool Renzoku() {
    bool ok = true;
    for (const auto& [key, r] : last_rows_) {
      // Fixed staff keep their whole entry; other trades keep the contractor.
      bool keep = r.工種CD == 11 || r.職種CD == 63 || r.職種CD == 64;
      AppSql::RenzokuRow row;
      row.棟区分 = key.first;
      row.工種CD = r.工種CD;
      row.職種CD = r.職種CD;
      row.業者名 = r.業者名;
      if (keep) {
        row.人工合計 = r.人工合計;
        for (int n = 0; n < 4; ++n) {
          const auto& e = r.入力[n];
          row.入力[n] = {e.人工, e.常傭, e.補足, e.内容CD, e.内容};
        }
      }
      ok = ok && AppSql::InsRenzoku(row);
    }
    return ok;
  }

  // Values are bound as parameters with one ? per value, so `p` must not be empty; the table and
  // column names go into the SQL text as given.
  bool Insert(const std::string& table, const std::string& cols, const std::vector<Value>& p) {
    std::string marks = "?";
    for (size_t i = 1; i < p.size(); ++i)
      marks += ", ?";
    return DataDb.Execute("INSERT INTO [" + table + "] (" + cols + ") VALUES (" + marks + ")", p);
  }

  bool Siji() {
    bool ok = true;
    std::string day = LastWorkingDay().ToSlashText();
    for (const auto& [key, r] : last_rows_) {
      // Only trades with a row on the last working day get an instruction row; staff work types
      // are left out.
      if (r.日付 != day || r.工種CD >= 10) continue;
      AppSql::SijiRow row;
      row.棟区分 = key.first;
      row.工種CD = r.工種CD;
      row.職種CD = r.職種CD;
      row.業者名 = r.業者名;
      // The trade has at least one contractor, because TradeRow already used contractors_ for it.
      row.責任者 = contractors_[r.職種CD][0].persons[0];
      row.予定人工 = r.人工合計;
      for (int n = 0; n < 4; ++n) {
        const auto& e = r.入力[n];
        bool used = !e.内容.empty();
        // Entries with content get fixed check and safety texts and a flag of 1; empty entries
        // stay blank with 0.
        row.入力[n] = {e.階,
                       e.補足,
                       e.内容,
                       used ? "墨出し位置の確認" : "",
                       used ? 1 : 0,
                       used ? "安全帯の使用徹底" : "",
                       used ? "朝礼時に周知" : ""};
      }
      ok = ok && AppSql::InsSiji(row);
    }
    return ok;
  }

  bool Hyoushi() {
    bool ok = true;
    for (int b = 1; b <= 2; ++b) {
      std::string cols =
          "[棟区分], [安全目標], [品質方針1], [品質方針2], [環境目標1], [環境目標2], "
          "[今月の安全目標], [今週の安全当番会社], [今週の安全当番担当], [ワイヤー点検色]";
      // The values are appended in the same order as the column names: ten fixed ones, then eight
      // per delivery and six per event, 52 in all.
      std::vector<Value> p = {b,
                              "無事故・無災害で竣工を迎えよう",
                              "お客様に満足いただける品質の確保",
                              "自主検査の徹底",
                              "産業廃棄物の分別と削減",
                              "騒音・振動の低減",
                              "墜落・転落災害の防止",
                              contractors_[10][0].name,
                              contractors_[10][0].persons[0],
                              "青"};
      static const char* kLift[] = {"タワークレーン", "25tラフター", "ロングスパンEV"};
      for (int n = 1; n <= 3; ++n) {
        std::string k = std::to_string(n);
        cols += ", [搬入業者" + k + "], [搬入時自" + k + "], [搬入分自" + k + "], [搬入時至" + k +
                "], [搬入分至" + k + "], [搬入台数" + k + "], [揚重機等" + k + "], [担当者" + k +
                "]";
        // Deliveries n = 1..3 use the first contractor of 職種CD 10, 11 and 12, arriving n + 7:30 to
        // n + 9:00; for n = 1 that is 8:30 to 10:00.
        const auto& c = contractors_[9 + n][0];
        p.insert(p.end(), {c.name, std::to_string(7 + n), "30", std::to_string(9 + n), "00",
                           Rand(1, 4), kLift[n - 1], c.persons[1]});
      }
      static const char* kEvents[] = {"安全朝礼", "定例打合せ"};
      static const char* kOrders[] = {"開口部の養生を確認すること",
                                      "重機作業時は誘導員を配置すること",
                                      "作業終了時に清掃・片付けを行うこと"};
      for (int n = 1; n <= 3; ++n) {
        std::string k = std::to_string(n);
        cols += ", [本日行事" + k + "], [行事時自" + k + "], [行事分自" + k + "], [行事時至" + k +
                "], [行事分至" + k + "], [指示事項" + k + "]";
        bool ev = n <= 2;
        p.insert(p.end(),
                 {ev ? kEvents[n - 1] : "", ev ? (n == 1 ? "8" : "13") : "", ev ? "00" : "",
                  ev ? (n == 1 ? "8" : "14") : "", ev ? "15" : "", kOrders[n - 1]});
      }
      ok = ok && Insert("作業指示書表紙", cols, p);
    }
    return ok;
  }

  bool Sekisan() {
    struct Q {
      int k, s;
      const char* unit;
      int perFloor;
    } qs[] = {{4, 10, "m2", 1850}, {4, 11, "t", 42}, {4, 14, "m3", 620}, {6, 23, "m2", 480}};
    bool ok = true;
    for (int b = 1; b <= 2; ++b) {
      for (const auto& q : qs) {
        AppSql::FloorQuantities f{};
        Currency total;
        for (int id = 1; id <= 40; ++id) {
          // The floor ids present are 6, 8 to 15 and 38, ten in all; the other ids stay zero.
          bool has = id == 6 || (id >= 8 && id <= 7 + kFloors) || id == 38;
          if (!has) continue;
          // Building 2 gets six tenths of building 1, using integer division: for 42 t that is 252
          // / 10 = 25, plus 0 to 20.
          f[id - 1] = Currency::FromUnits(q.perFloor * (b == 1 ? 10 : 6) / 10 + Rand(0, 20));
          total += f[id - 1];
        }
        ok = ok && AppSql::InsSekisan(b, q.k, q.s, q.unit, total, f);
      }
    }
    return ok;
  }

  DemoOptions opt_;
  ReportBook construction_, attendance_, freeForm_;
  Date first_, last_;
  std::mt19937 rnd_;
  std::map<int, std::vector<Contractor>> contractors_;
  // The key is (building, 職種CD), holding the latest generated row for Renzoku and Siji.
  std::map<std::pair<int, int>, AppSql::NisshiRow> last_rows_;
  // Maps (職種CD, content name) to the row id Masters inserted.
  std::map<std::pair<int, std::string>, int> contentIds_;
};

Date Yesterday() {
  auto now = std::chrono::system_clock::now();
  // floor to days counts whole days of system_clock's epoch, which is UTC, so near midnight the
  // result can differ from the local day.
  auto days = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
  return Date::FromDayNumber(days - 1);
}

}  // namespace

bool MakeDemoEdits(const std::string& from, const std::string& to) {
  const std::vector<Value> period = {Value::DateText(from), Value::DateText(to)};
  const char* key[] = {"棟区分", "日付", "工種CD", "職種CD"};
  struct Row {
    std::vector<Value> key;
    std::vector<std::pair<std::string, Value>> blank;  // the new row's zeros
    std::vector<std::pair<std::string, Value>> cells;  // typed one by one
  };
  std::map<std::string, std::vector<Row>> days;
  {
    engine::Recordset rs;
    // Every row is read before anything is deleted, because the later inserts replay these copies.
    if (!DataDb.OpenRecordset(rs,
                              "SELECT * FROM [作業日誌] WHERE [日付] BETWEEN ? AND ? ORDER BY "
                              "[日付], [棟区分], [工種CD], [職種CD]",
                              period))
      return false;
    for (; !rs.Eof(); rs.MoveNext()) {
      Row r;
      for (const char* k : key)
        r.key.push_back(rs.Field(k));
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const std::string name = rs.FieldName(i);
        const bool keyColumn = std::find(std::begin(key), std::end(key), name) != std::end(key);
        const Value v = rs.Field(i);
        // Key columns go into r.key; the row-version column and nulls are not replayed.
        if (keyColumn || name == kRowVersion || v.IsNull()) continue;
        // Long 0 and Currency raw 0 count as the blank form's zeros and are written with the
        // insert itself; every other value becomes a separate update.
        const bool zero = (v.kind() == Value::Kind::Long && v.AsLong() == 0) ||
                          (v.kind() == Value::Kind::Currency && v.AsCurrency().Raw() == 0);
        (zero ? r.blank : r.cells).emplace_back(name, v);
      }
      days[rs.Field("日付").AsText()].push_back(std::move(r));
    }
  }
  // The rows leave without a trace, then come back as they were typed.
  if (!DataDb.BeginTrans()) return false;
  bool ok = DropHistoryTriggers(DataDb) &&
            DataDb.Execute("DELETE FROM [作業日誌] WHERE [日付] BETWEEN ? AND ?", period) &&
            AddHistory(DataDb);
  if (!ok || !DataDb.CommitTrans()) {
    (void)DataDb.Rollback();
    return false;
  }
  // Each day commits on its own. A failure rolls back only that day; earlier days stay replayed,
  // and later days stay deleted.
  for (const auto& [day, rows] : days) {
    if (!DataDb.BeginTrans()) return false;
    for (const Row& r : rows) {
      // The new row: its trade, contractor and the form's zeros.
      std::vector<Value> p = r.key;
      std::string columns = "[棟区分], [日付], [工種CD], [職種CD]", marks = "?, ?, ?, ?";
      // Only 業者名 joins the insert, so the new row starts with its trade, contractor and zeros.
      for (const auto& [name, v] : r.cells) {
        if (name != "業者名") continue;
        columns += ", [業者名]";
        marks += ", ?";
        p.push_back(v);
      }
      for (const auto& [name, v] : r.blank) {
        columns += ", [" + name + "]";
        marks += ", ?";
        p.push_back(v);
      }
      ok = DataDb.Execute("INSERT INTO [作業日誌] (" + columns + ") VALUES (" + marks + ")", p);
      for (const auto& [name, v] : r.cells) {
        if (!ok) break;
        if (name == "業者名") continue;
        std::vector<Value> q = {v};
        q.insert(q.end(), r.key.begin(), r.key.end());
        // One update per cell, so the history records each field as its own edit, in the order the
        // recordset's columns came.
        ok = DataDb.Execute("UPDATE [作業日誌] SET [" + name +
                                "]=? WHERE [棟区分]=? AND [日付]=? AND [工種CD]=? AND [職種CD]=?",
                            q);
      }
      if (!ok) break;
    }
    if (!ok) {
      (void)DataDb.Rollback();
      return false;
    }
    if (!DataDb.CommitTrans()) return false;
  }
  return true;
}

bool MakeBlankDatabases(const std::string& dir) {
  std::error_code ec;
  // A folder error is not checked here; it shows up as a failure to create the files.
  fs::create_directories(dir, ec);
  return CreateBlankDataDb((fs::path(dir) / "Nippou.accdb").string()) &&
         CreateBlankMasterDb((fs::path(dir) / "Master.accdb").string());
}

bool MakeDemoSite(const std::string& productDir, const DemoOptions& options) {
  std::error_code ec;
  // The settings file names the databases by full path; a path the next
  // start could not read back whole is refused before anything is made.
  fs::path product = fs::absolute(fs::path(productDir), ec).lexically_normal();
  fs::path site = product / "作業所" / options.name;
  const bool server = !options.server.empty();
  ServerSite serverSite;
  if (server) {
    std::string why;
    // A connection text that cannot be parsed is recorded as error 3044 with the parser's reason.
    if (!ParseServerSite(options.server, serverSite, why)) {
      SetErr(3044, why, "Korva.DemoSite");
      return false;
    }
    // Each value the settings file will hold is checked before any folder or database is made.
    if (!CheckIniValue("Data", options.server)) return false;
  } else if (!CheckIniValue("Data", (site / "Nippou.accdb").string()) ||
             !CheckIniValue("Master", (site / "Master.accdb").string())) {
    return false;
  }
  for (const char* sub : {"SYSTEM", "MST", "FILE", "TEMP"})
    fs::create_directories(product / sub, ec);
  fs::create_directories(site, ec);
  if (ec) {
    SetErr(ec.value(), "フォルダを作成できません: " + ec.message(), "Korva.DemoSite");
    return false;
  }
  // MST gets the blank databases on a server site too.
  if (!MakeBlankDatabases((product / "MST").string())) return false;
  if (server) {
    if (!CreateServerSite(serverSite)) return false;
    // On a server site both database paths are the connection text itself.
    DataDbPath = MasterDbPath = options.server;
  } else {
    for (const char* f : {"Nippou.accdb", "Master.accdb"}) {
      if (!fs::copy_file(product / "MST" / f, site / f, ec)) {
        SetErr(ec.value(), "ファイルをコピーできません: " + (site / f).string(), "Korva.DemoSite");
        return false;
      }
    }
    DataDbPath = (site / "Nippou.accdb").string();
    MasterDbPath = (site / "Master.accdb").string();
  }
  if (!AppSql::OpenDB()) return false;
  Date last =
      options.lastDay.empty() ? Yesterday() : Date::Parse(options.lastDay).value_or(Yesterday());
  int months = options.months < 1 ? 1 : options.months;
  // Each month counts as 30.44 days, truncated; 3 months gives 91.32, so the period starts 91 days
  // before the last day.
  Date first = last.AddDays(-static_cast<int64_t>(months * 30.44));
  Generator gen(options, first, last);
  // The sample site workbooks lie beside the program once it is built; the
  // site gets its own copies. The attendance workbook is a form copied to
  // the working file "出面報告書" of the site folder on every run, so its
  // copy lies in a folder of its own.
  const auto copy = [&](const BookKind& kind, const fs::path& folder) {
    ReportBook book;
    const fs::path sample = product / "SYSTEM" / kind.file;
    // A missing sample or a failed copy yields an empty book, whose trades then get empty item
    // codes.
    if (!fs::exists(sample, ec)) return book;
    fs::create_directories(folder, ec);
    if (!fs::copy_file(sample, folder / kind.file, ec)) return book;
    book.path = (folder / kind.file).string();
    book.items = ReadItems(book.path, kind);
    return book;
  };
  gen.SetReportBooks(copy(kConstruction, site), copy(kAttendance, site / "様式"),
                     copy(kFreeForm, site));
  // When both databases share one session, the triggers are dropped and added once through DataDb.
  const bool shared = MasterDb.SharesSession(DataDb);
  if (!DropHistoryTriggers(DataDb) || (!shared && !DropHistoryTriggers(MasterDb))) return false;
  if (!gen.Run()) return false;
  if (!AddHistory(DataDb) || (!shared && !AddHistory(MasterDb))) return false;
  std::string ini = (product / "SYSTEM" / "Korva.ini").string();
  return WriteIniStrings(
      {{"DB", "Data", DataDbPath}, {"DB", "Master", MasterDbPath}, {"工事報告書", "行数", "38"}},
      ini);
}

}  // namespace korva
