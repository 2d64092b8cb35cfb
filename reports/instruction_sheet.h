// The work instruction sheet of a building, rebuilt from the work log of the
// last recorded day: a row of 作業指示書 per trade with man-days on that
// day (the fixed staff left out) with its contractor, planned man-days and
// the day's floors, parts and contents; the persons in charge, quality and
// safety items typed on the sheet stay. Plain C++ (core library): the
// instruction screen, the command line and the benchmarks build it alike.
#pragma once

#include <string>

#include "common/tou.h"

namespace korva::sheet {

// What went wrong while building; the caller shows the message.
enum class Fault {
  None,
  KanriRead,  // "管理情報テーブルの読込に失敗しました."
  Clear,      // "作業指示書テーブルのクリアに失敗しました."
  LogRead,    // "作業日誌テーブルの読込に失敗しました."
  SheetRead,  // "作業指示書テーブルの読込に失敗しました."
  SheetUpdate,  // "作業指示書テーブルの更新に失敗しました." (a row, or the batch's commit)
  SheetInsert,  // "作業指示書テーブルの追加に失敗しました."
};

// The message of a fault, in the system's words.
std::string FaultText(Fault fault);

// Rebuilds 作業指示書 of the building from the log of the last recorded day
// (管理情報.最終記録日), as one batch of writes: what was written before a
// failure stays, and the fault is reported once the batch is committed. On
// success `day` is the sheet date ("" for a site without records, when the
// sheet is only cleared) and `count` the number of trades taken.
[[nodiscard]] Fault BuildSheet(const Tou& tou, std::string& day, int& count);

// The writes of BuildSheet for a given day, outside any batch: clears the
// sheet of every building, then writes a row per trade of the building with
// man-days on `day` (nothing for an empty day).
[[nodiscard]] Fault WriteSheet(const Tou& tou, const std::string& day, int& count);

}  // namespace korva::sheet
