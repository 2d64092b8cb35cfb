// The system's messages that several screens and reports show: one place
// for each text, so a message box reads the same wherever it comes from.
// A table or master message names the table or master first
// ("作業日誌" + kTableReadFailed).
#pragma once

#include <string>
#include <string_view>

namespace korva::msg {

inline constexpr const char* kTableReadFailed = "テーブルの読込に失敗しました.";
inline constexpr const char* kTableUpdateFailed = "テーブルの更新に失敗しました.";
inline constexpr const char* kTableInsertFailed = "テーブルの追加に失敗しました.";
inline constexpr const char* kTableClearFailed = "テーブルのクリアに失敗しました.";
inline constexpr const char* kMasterReadFailed = "マスタの読込に失敗しました.";

// The workbook could not be linked (opened, filled or saved).
inline constexpr const char* kExcelLinkFailed = "EXCELリンクに失敗しました.";
// The chart or a list found no record of the log.
inline constexpr const char* kNoLogData = "作業日誌にデータがありません.";
// Shown before a printed sheet opens in the spreadsheet program.
inline constexpr const char* kStartingPrintExcel = "印刷用のExcelを立ち上げます";

// "<table>テーブルの読込に失敗しました." and its siblings.
inline std::string TableReadFailed(std::string_view table) {
  return std::string(table) + kTableReadFailed;
}
inline std::string TableUpdateFailed(std::string_view table) {
  return std::string(table) + kTableUpdateFailed;
}
inline std::string TableInsertFailed(std::string_view table) {
  return std::string(table) + kTableInsertFailed;
}
// "<master>マスタの読込に失敗しました."
inline std::string MasterReadFailed(std::string_view master) {
  return std::string(master) + kMasterReadFailed;
}

}  // namespace korva::msg
