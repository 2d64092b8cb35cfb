// AppSql: one function per statement on the data database (DataDb) and the
// master database (MasterDb). Every value reaches its statement as a bound
// parameter. A function records its failure (korva::Err(): number,
// description, source "AppSql.<name>") and returns its failure value: false,
// 0, an empty text or a currency 0. It never shows a message, except OpenDB.
//
// Day texts are "yyyy/mm/dd"; an empty day text stands for NULL. A day text
// that is not a calendar day makes the function fail.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/app_state.h"
#include "data/engine/recordset.h"
#include "data/engine/value.h"

namespace korva::AppSql {

using engine::Currency;
using engine::Recordset;

// Opens DataDbPath, then MasterDbPath, and shows the failure messages itself.
// A data file must hold 初期設定 and a master file 職種 and 作業日誌書式.
// Both files open into new handles; DataDb and MasterDb are switched together
// only when both opened, otherwise both keep what they held (a workspace
// transaction still open is rolled back when the pair is switched).
[[nodiscard]] bool OpenDB();

// ---- Settings, buildings and management rows ----

struct SyokiSettei {
  std::string 工事名称;
  std::string 記録開始日;
  std::string マスタＤＢ名;
  std::string 日報ＤＢ名;
  std::string 工事報告書ファイル名;
  std::string 日誌シート名;
  std::string 進捗シート名;
  std::string 出面報告書ファイル名;
  std::string 出面報告書シート名;
  std::string 任意帳票ファイル名;
  std::string 任意帳票シート名;
  int 棟別指示 = 0;
  int 地下 = 0;
  int 地上 = 0;
  std::string 任意セル;
  std::string 最終セル;

  bool operator==(const SyokiSettei&) const = default;
};

[[nodiscard]] bool SelSyokiSettei(Recordset& rs);  // updatable
// The settings row as stored (texts untrimmed; an empty 記録開始日 when none).
// A missing row is a failure too (3021, "初期設定の行がありません").
[[nodiscard]] bool SelSyokiSettei(SyokiSettei& s);
[[nodiscard]] bool UpdSyokiSettei(const SyokiSettei& s);
// The management row; 最終記録日 is this PC's own day (data/pc_last_day.h),
// and UpdKanriLastDate writes both.
[[nodiscard]] bool SelKanri(Recordset& rs);
[[nodiscard]] bool UpdKanriLastDate(const std::string& day);
[[nodiscard]] bool UpdKanriTerm(const std::string& from, const std::string& to);
[[nodiscard]] bool SelTou(Recordset& rs);
[[nodiscard]] bool InsTou(int 棟区分, const std::string& 棟名);
[[nodiscard]] bool UpdTou(int 棟区分, const std::string& 棟名);
// Removes a building row; only a nameless one that nothing refers to is
// ever removed (see CntTouSansyou).
[[nodiscard]] bool DelTou(int 棟区分);
// Where a building is still referred to: the log, the continuous input, the
// instruction sheet, its cover and the quantities. `参照先` receives the
// first table that holds a row of the building, "" when none; on failure
// the table that could not be read.
[[nodiscard]] bool CntTouSansyou(int 棟区分, std::string& 参照先);

// ---- Work log ----

// The listed-trades condition: the (工種CD, 職種CD) pairs of the site's
// work-log format that have rows of their own; the man-days of every other
// trade are totalled as 完了工事. Built by whoever reads the format (the work
// log screen, a report) and handed to the totals below; an empty condition
// excludes nothing.
using SyoshikiJoken = std::vector<std::pair<int, int>>;

// One row of 作業日誌, in table order.
struct NisshiRow {
  int 棟区分 = 0;
  std::string 日付;
  int 工種CD = 0;
  int 職種CD = 0;
  std::string 業者名;
  Currency 人工合計;
  struct Entry {
    Currency 人工;
    int 常傭 = 0;
    std::string 階;
    std::string 補足;
    int 内容CD = 0;
    std::string 内容;
    int 表示 = 0;
    bool operator==(const Entry&) const = default;
  };
  std::array<Entry, 4> 入力;
  int 特殊 = 0, 大型 = 0, 中型 = 0, 小型 = 0;
  std::string 天候;
  int 最高気温 = 0, 最低気温 = 0;
  std::array<std::string, 10> メモ;
  std::array<std::string, 3> 主な作業;

  bool operator==(const NisshiRow&) const = default;
};

[[nodiscard]] bool SelNisshi(Recordset& rs, int 棟区分, const std::string& day, int 工種CD,
                             int 職種CD, bool before);
[[nodiscard]] bool SelNisshiTerm(Recordset& rs, int 棟区分, const std::string& from,
                                 const std::string& to, int 工種CD, int 職種CD, bool wholeMonth);
[[nodiscard]] bool SumNisshiTerm(Recordset& rs, int 棟区分, const std::string& from,
                                 const std::string& to, bool period);
[[nodiscard]] bool SumNisshiDate(Recordset& rs, int 棟区分, const std::string& day, bool before);
[[nodiscard]] Currency SumNinkuTotal(int 棟区分, const std::string& day, int 工種CD, int 職種CD,
                                     bool before);
// Weather and temperatures of the day-information row; cleared first. False
// only when the query fails (no row still gives true).
[[nodiscard]] bool SelTenki(const std::string& 棟区分, const std::string& day, std::string& 天候,
                            int& 最高気温, int& 最低気温);
[[nodiscard]] bool SumSyaryou(Recordset& rs, const std::string& 棟区分, int 職種CD,
                              const std::string& day);
// Man-days of the building's trades outside the listed trades.
[[nodiscard]] bool SumNinkuExcl(Recordset& rs, const std::string& 棟区分,
                                const SyoshikiJoken& joken);
[[nodiscard]] bool InsNisshi(const NisshiRow& row);
// Updates the row of (棟区分, 日付, 工種CD, 職種CD) with the columns of one
// mode, taken from `values`; every mode also sets 天候, 最高気温, 最低気温.
enum class NisshiMode { Daily = 0, Vehicles = 1, MainWorks = 2, Memo = 3, Temperatures = 4 };
[[nodiscard]] bool UpdNisshi(NisshiMode mode, const NisshiRow& values);
// Contractor, parts and contents of a row (edits of the instruction sheet).
[[nodiscard]] bool UpdNisshiNaiyou(const std::string& 棟区分, const std::string& day, int 工種CD,
                                   int 職種CD, const std::string& 業者名,
                                   const std::array<std::string, 4>& 補足,
                                   const std::array<std::string, 4>& 内容);
// Deletes every row of the building's day, the fixed staff's included.
[[nodiscard]] bool DelNisshi(int 棟区分, const std::string& day);
// Erases one trade of the building's day: deletes its row; of the
// day-information trade (11, 65) only the man-day entries are emptied
// (人工合計, 人工n, 常傭n, 階n, 補足n, 内容CDn, 内容n, 表示n), the day's weather,
// temperatures, memo lines and main works stay.
[[nodiscard]] bool DelNisshiSyokushu(int 棟区分, const std::string& day, int 工種CD, int 職種CD);
// Totals of the building's trades outside the listed trades: the day's
// man-days and vehicles (人工合計の合計, 特殊の合計 … 小型の合計), and the
// man-days up to and including the day (人工合計の合計).
[[nodiscard]] bool SumKanryou(Recordset& dayTotals, Recordset& cumulative, int 棟区分,
                              const std::string& day, const SyoshikiJoken& joken);
// The same totals over a period, for the attendance summary: man-days and
// vehicles of the trades outside the format dated from `from` to `to`
// (人工合計の合計, 特殊の合計 … 小型の合計; Null sums when there is none), and
// their man-days up to and including `to`. Building 0 counts every building.
[[nodiscard]] bool SumKanryouTerm(Recordset& termTotals, Recordset& cumulative, int 棟区分,
                                  const std::string& from, const std::string& to,
                                  const SyoshikiJoken& joken);
// Distinct (階, 補足, 内容) of the building's day with a content.
[[nodiscard]] bool SelNaiyouDay(Recordset& rs, const std::string& 棟区分, const std::string& day);
// Distinct (階, 補足, 内容) of one trade over all days and buildings.
[[nodiscard]] bool SelNaiyouList(Recordset& rs, int 工種CD, int 職種CD);
// Per entry: (階, 補足, 内容, 人工内訳合計) of the building's trade, all days,
// the four groupings one after the other.
[[nodiscard]] bool SumNaiyou(Recordset& rs, const std::string& 棟区分, int 職種CD);
// Man-days of the building's trade that are not day labour, on one floor
// (empty: every floor), all days.
[[nodiscard]] Currency SumNinkuKai(const std::string& 棟区分, int 職種CD, const std::string& 階);

// One row of 連続入力.
struct RenzokuRow {
  int 棟区分 = 0;
  int 工種CD = 0;
  int 職種CD = 0;
  std::string 業者名;
  Currency 人工合計;
  struct Entry {
    Currency 人工;
    int 常傭 = 0;
    std::string 補足;
    int 内容CD = 0;
    std::string 内容;
  };
  std::array<Entry, 4> 入力;
};
[[nodiscard]] bool SelRenzoku(Recordset& rs, int 棟区分, int 工種CD, int 職種CD);
[[nodiscard]] bool UpdRenzoku(const RenzokuRow& row);
[[nodiscard]] bool InsRenzoku(const RenzokuRow& row);

// ---- Instruction sheet, cover page and quantities ----

// One row of 作業指示書.
struct SijiRow {
  int 棟区分 = 0;
  int 工種CD = 0;
  int 職種CD = 0;
  int 行番 = 0;
  std::string 業者名;
  std::string 責任者;
  Currency 予定人工;
  struct Slot {
    std::string 階;
    std::string 内容補足;
    std::string 作業内容;
    std::string 内容コメント;
    int 安全留意点CD = 0;
    std::string 安全留意点;
    std::string 安全コメント;
    bool operator==(const Slot&) const = default;
  };
  std::array<Slot, 4> 入力;

  bool operator==(const SijiRow&) const = default;
};
// Full: 行番, 業者名, 責任者, 予定人工 and per slot everything but the floor.
// Log: 行番, 業者名, 予定人工 and per slot floor, supplement and content.
// Clear: every row of every building loses contractor, planned man-days,
// supplements and contents (the row argument is not used).
enum class SijiMode { Full = 0, Log = 1, Clear = 2 };
[[nodiscard]] bool UpdSiji(SijiMode mode, const SijiRow& row);
[[nodiscard]] bool InsSiji(const SijiRow& row);
[[nodiscard]] bool SelSiji(Recordset& rs, int 棟区分, int 工種CD, int 職種CD);
[[nodiscard]] int CntSiji(int 棟区分, int 工種CD, int 職種CD);
[[nodiscard]] bool SelHyoushi(Recordset& rs, int 棟区分);  // updatable
// The cover page of a building: the nine header texts in column order
// (安全目標 … ワイヤー点検色), nine delivery rows and six event rows.
struct HyoushiRow {
  static constexpr int kHeaders = 9;
  static constexpr int kHan = 9;
  static constexpr int kGyouji = 6;
  // Column names of the header texts, in the table's order.
  static const std::array<const char*, kHeaders>& HeaderColumns();
  int 棟区分 = 0;
  std::array<std::string, kHeaders> header;
  struct Han {
    std::string 搬入業者, 搬入時自, 搬入分自, 搬入時至, 搬入分至;
    int 搬入台数 = 0;
    std::string 揚重機等, 担当者;
    bool operator==(const Han&) const = default;
  };
  struct Gyouji {
    std::string 本日行事, 行事時自, 行事分自, 行事時至, 行事分至, 指示事項;
    bool operator==(const Gyouji&) const = default;
  };
  std::array<Han, kHan> han;
  std::array<Gyouji, kGyouji> gyouji;

  bool operator==(const HyoushiRow&) const = default;
};
// Every column of the building's cover row but the site plan picture; empty
// texts are stored as NULL, the vehicle counts as numbers.
[[nodiscard]] bool UpdHyoushi(const HyoushiRow& row);
[[nodiscard]] bool InsHyoushi(const HyoushiRow& row);
[[nodiscard]] bool SelSekisan(Recordset& rs, int 棟区分, int 工種CD, int 職種CD);
// Quantities by floor: index 0 holds floor ID 1 (F) … index 39 floor ID 40.
using FloorQuantities = std::array<Currency, 40>;
[[nodiscard]] bool UpdSekisan(int 棟区分, int 工種CD, int 職種CD, const std::string& 単位,
                              Currency 数量, const FloorQuantities& floors);
[[nodiscard]] bool InsSekisan(int 棟区分, int 工種CD, int 職種CD, const std::string& 単位,
                              Currency 数量, const FloorQuantities& floors);

// ---- Master tables ----

[[nodiscard]] bool SelKousyu(Recordset& rs);
[[nodiscard]] int SelKousyuRows(int 工種CD);
[[nodiscard]] bool SelSyokushu(Recordset& rs, int 工種CD, int 職種CD);
// Name of the trade (工種CD, 職種CD); "" when there is none or on failure.
[[nodiscard]] std::string SelSyokushuName(int 工種CD, int 職種CD);
[[nodiscard]] long SelSyokushuCD(int 工種CD, const std::string& 職種名);
[[nodiscard]] bool UpdSyokushu(int 工種CD, int 職種CD, const std::string& XL工事報告書,
                               const std::string& XL出面報告書, const std::string& XL任意帳票,
                               const std::string& 職種名);
[[nodiscard]] bool InsSyokushu(int 工種CD, const std::string& 職種名);
[[nodiscard]] bool DelSyokushu(int 工種CD, int 職種CD);
[[nodiscard]] bool SelNisshiSyoshiki(Recordset& rs);
// The settings screen's save of the work-log format, inside its master
// transaction: every row removed, then one row per line (the three report
// cells of a new row are a blank).
[[nodiscard]] bool DelNisshiSyoshiki();
[[nodiscard]] bool InsNisshiSyoshiki(int 工種CD, int 行番, int 職種CD);
// Which report's trade-to-row column of 職種: XL工事報告書, XL出面報告書, XL任意帳票.
enum class SyokushuXL { 工事報告書 = 0, 出面報告書 = 1, 任意帳票 = 2 };
// Clears one report's column of every trade (the settings screen's
// "関連付けのクリア").
[[nodiscard]] bool ClrSyokushuXL(SyokushuXL report);

// The work-log format as two tables laid out as the work log grid, row r at
// index r-1: the i-th format row in row i up to row 64 (rows past the 64th
// are left out), the day-information trade (11, 65) in row 66 with its own
// place in the order left empty, and row 65 the closing entry ("",
// "完了工事"; codes 0, 0, 0). A format of at most 64 rows without (11, 65)
// gives only its rows.
struct SyoshikiName {
  std::string 工種名;
  std::string 職種名;
};
struct SyoshikiCode {
  int 工種CD = 0;
  int 職種CD = 0;
  int 行番 = 0;
};
[[nodiscard]] bool SelNisshiSyoshikiAry(std::vector<SyoshikiName>& names,
                                        std::vector<SyoshikiCode>& codes);

// Floors of the building; with aboveGround 0 both counts come from the
// settings row.
[[nodiscard]] bool SelKai(Recordset& rs, int basement = 0, int aboveGround = 0);
[[nodiscard]] bool SelTani(Recordset& rs);
[[nodiscard]] bool SelGyousya(Recordset& rs, long id);
[[nodiscard]] long SelGyousyaID(const std::string& 業者名);
[[nodiscard]] int SelTantouNo(const std::string& 業者名, const std::string& person);
[[nodiscard]] bool UpdGyousya(long id, const std::string& 業者名, const std::string& p1,
                              const std::string& p2, const std::string& p3, const std::string& p4);
[[nodiscard]] bool InsGyousya(const std::string& 業者名, const std::string& p1,
                              const std::string& p2, const std::string& p3, const std::string& p4);
[[nodiscard]] bool DelGyousya(long id);
[[nodiscard]] bool SelSagyou(Recordset& rs, int 工種CD, int 職種CD, long id);
[[nodiscard]] long SelSagyouID(int 工種CD, int 職種CD, const std::string& 内容);
[[nodiscard]] bool UpdSagyou(int 工種CD, int 職種CD, long id, const std::string& 内容);
[[nodiscard]] bool InsSagyou(int 工種CD, int 職種CD, const std::string& 内容);
[[nodiscard]] bool DelSagyou(int 工種CD, int 職種CD, long id);
[[nodiscard]] bool SelHosoku(Recordset& rs, long id);
[[nodiscard]] bool UpdHosoku(long id, const std::string& text);
[[nodiscard]] bool InsHosoku(const std::string& text);
[[nodiscard]] bool DelHosoku(long id);
[[nodiscard]] bool SelAnzen(Recordset& rs, long id);
[[nodiscard]] bool UpdAnzen(long id, const std::string& text);
[[nodiscard]] bool InsAnzen(const std::string& text);
[[nodiscard]] bool DelAnzen(long id);
[[nodiscard]] bool SelHinsitu(Recordset& rs, long id);
[[nodiscard]] bool UpdHinsitu(long id, const std::string& text);
[[nodiscard]] bool InsHinsitu(const std::string& text);
[[nodiscard]] long SelHinsituID(const std::string& text);
[[nodiscard]] bool SelSijiNaiyou(Recordset& rs, long id);

// ---- Typed reads of rows ----

// Reads the current row of a recordset into a row struct: the settings row
// (SelSyokiSettei), a log row (SelNisshi, SelNisshiTerm), an instruction row
// (SelSiji) and a cover row (SelHyoushi). The columns are found once, when
// the reader is made for its recordset; a column the recordset lacks is a
// failure recorded then (as any read of an unknown field is), and its member
// keeps its empty value. Texts are read as stored (Null as ""), days as
// "yyyy/mm/dd". The reader keeps a reference: the recordset outlives it.
template <class Row>
class RowReader {
 public:
  explicit RowReader(const Recordset& rs);
  // The current row; an empty row past the end.
  Row Read() const;
  // False when the recordset lacked one of the row's columns.
  bool Complete() const { return complete_; }

 private:
  const Recordset& rs_;
  std::vector<int> cols_;
  bool complete_ = true;
};
using NisshiReader = RowReader<NisshiRow>;
using SijiReader = RowReader<SijiRow>;
using HyoushiReader = RowReader<HyoushiRow>;
using SyokiSetteiReader = RowReader<SyokiSettei>;
extern template class RowReader<NisshiRow>;
extern template class RowReader<SijiRow>;
extern template class RowReader<HyoushiRow>;
extern template class RowReader<SyokiSettei>;

// Where a trade is still referred to: the work-log format (master), then the
// log, the continuous input, the instruction sheet and the quantities (data).
// `参照先` receives the first table that holds a row of the trade, "" when
// none. Each count runs on its own, so no lock stays on the data file.
[[nodiscard]] bool CntSyokushuSansyou(int 工種CD, int 職種CD, std::string& 参照先);

}  // namespace korva::AppSql

// ---- Instruction sheet: lookups that tell a failure from an empty answer ----

namespace korva::AppSql {

// Name of the trade (工種CD, 職種CD); "" when there is none or on failure.
[[nodiscard]] std::string SelSyokushuName(int 工種CD, int 職種CD);
// Rows of 作業指示書 of the building's trade in `count`; false when the
// count could not be read (a count of 0 is not a failure).
[[nodiscard]] bool CntSiji(int 棟区分, int 工種CD, int 職種CD, int& count);
// Adds a safety note and gives the ID of the row it inserted.
[[nodiscard]] bool InsAnzen(const std::string& text, long& id);
// The writes of the instruction sheet's build as one batch: Begin starts a
// transaction unless one is open (`own` tells which), End commits what was
// written (a failed commit rolls the batch back).
[[nodiscard]] bool BeginSijiBatch(bool& own);
[[nodiscard]] bool EndSijiBatch(bool own);

}  // namespace korva::AppSql
