// C010_作業指示書: editing the sheet. Each finished change saves its block to
// 作業指示書 and mirrors the contractor, supplements and contents into the
// day's log row; typed persons, quality notes and safety notes are learnt
// by their masters first.
#include <QCoreApplication>

#include <algorithm>
#include <cctype>

#include "app/grid/grid.h"
#include "app/screen_texts.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "instruction/c010_instruction_screen.h"

namespace korva {

namespace {

void Error(const std::string& text) {
  ShowMsg(text, MsgIcon::Error);
}

// A hidden number cell as a number; 0 when empty or not a number.
long NumberOf(const QString& text) {
  bool ok = false;
  const long n = text.trimmed().toLong(&ok);
  return ok ? n : 0;
}

}  // namespace

// ---- Picks ----

void C010_作業指示書::PickCombo(int col, int row) {
  if (row < 1 || row > 5 * TradeCount() || row % 5 == 1) return;
  if (col == kColGyousya && row % 5 == 0) {
    // The position of the picked person in the list, which is the
    // contractor's persons as stored.
    sp_->SetCol(col);
    sp_->SetRow(row);
    sp_->SetBlockMode(false);
    const int item = sp_->ComboCurSel();
    sp_->SetText(kColTantouNo, row, item >= 0 ? QString::number(item + 1) : QString());
  } else if (col == kColHinsitu) {
    const long id = AppSql::SelHinsituID(TrimUnicodeSpaces(Cell(col, row).toStdString()));
    sp_->SetText(kColHinsituID, row, id != 0 ? QString::number(id) : QString());
  }
}

// ---- Saving a change ----

void C010_作業指示書::SpWork_Change(int col, int row) {
  if (row < 1 || row > 5 * TradeCount() || row % 5 == 1) return;
  const int k = BlockOf(row);
  const int top = BlockTop(k);
  // Typed texts are kept trimmed, as they are stored.
  if (col == kColGyousya || col == kColHinsitu || col == kColAnzen) {
    const QString trimmed = QString::fromStdString(TrimUnicodeSpaces(Cell(col, row).toStdString()));
    if (trimmed != Cell(col, row)) sp_->SetText(col, row, trimmed);
  }
  if (col == kColGyousya && row == top + 4) {
    LearnTantou(row, TrimUnicodeSpaces(Cell(kColGyousya, top + 2).toStdString()));
  } else if (col == kColHinsitu) {
    LearnHinsitu(row);
  } else if (col == kColAnzen) {
    LearnAnzen(row);
  }
  (void)SaveBlock(k);
}

bool C010_作業指示書::SaveBlock(int k) {
  const Block& b = blocks_[k - 1];
  const int top = BlockTop(k);
  AppSql::SijiRow row;
  row.棟区分 = tou_.棟区分;
  row.工種CD = b.工種CD;
  row.職種CD = b.職種CD;
  row.行番 = 0;
  row.業者名 = TrimUnicodeSpaces(Cell(kColGyousya, top + 2).toStdString());
  row.責任者 = TrimUnicodeSpaces(Cell(kColGyousya, top + 4).toStdString());
  row.予定人工 = b.予定人工;  // as read, never re-read from the shown text
  std::array<std::string, 4> 補足, 内容;
  for (int n = 1; n <= 4; ++n) {
    const int r = top + n;
    auto& slot = row.入力[n - 1];
    slot.内容補足 = Cell(kColHosoku, r).toStdString();
    slot.作業内容 = Cell(kColNaiyou, r).toStdString();
    slot.内容コメント = TrimUnicodeSpaces(Cell(kColHinsitu, r).toStdString());
    slot.安全留意点CD = static_cast<int>(NumberOf(Cell(kColAnzenCD, r)));
    slot.安全留意点 = TrimUnicodeSpaces(Cell(kColAnzen, r).toStdString());
    補足[n - 1] = slot.内容補足;
    内容[n - 1] = slot.作業内容;
  }
  if (!AppSql::UpdSiji(AppSql::SijiMode::Full, row)) {
    Error(msg::TableUpdateFailed("作業指示書"));
    return false;
  }
  return SaveLogCells(k);
}

// ---- The day's log row ----

namespace {

// The log columns a block mirrors, with the grid cell (column, block row)
// that holds each; the clerk's caption.
struct LogCell {
  std::string column;
  int col, blockRow;
  std::string caption;
};

const std::vector<LogCell>& LogCells() {
  static const std::vector<LogCell> cells = [] {
    std::vector<LogCell> c = {{"業者名", C010_作業指示書::kColGyousya, 2, "業者名"}};
    for (int n = 1; n <= 4; ++n) {
      const std::string k = std::to_string(n);
      c.push_back({"補足" + k, C010_作業指示書::kColHosoku, n, "部位" + k});
      c.push_back({"内容" + k, C010_作業指示書::kColNaiyou, n, "作業内容" + k});
    }
    return c;
  }();
  return cells;
}

std::string Shown(const engine::Value& v) {
  return v.IsNull() ? std::string() : v.AsText();
}

}  // namespace

bool C010_作業指示書::ReadLogSeen() {
  for (Block& b : blocks_) {
    b.logRow = false;
    b.log.clear();
  }
  if (blocks_.empty() || day_.empty()) return true;
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, tou_.棟区分, day_, 0, 0, false)) {
    Error(msg::TableReadFailed("作業日誌"));
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    for (Block& b : blocks_) {
      if (b.工種CD != rs.Long("工種CD") || b.職種CD != rs.Long("職種CD")) continue;
      b.logRow = true;
      for (const LogCell& c : LogCells())
        b.log[c.column] = rs.Field(c.column);
    }
  }
  return true;
}

bool C010_作業指示書::SaveLogCells(int k) {
  Block& b = blocks_[k - 1];
  if (!b.logRow) return true;  // the day has no log row of the trade: nothing to mirror
  const int top = BlockTop(k);
  auto typedText = [&](const LogCell& c) {
    const std::string text = Cell(c.col, top + c.blockRow).toStdString();
    return c.column == "業者名" ? TrimUnicodeSpaces(text) : text;
  };
  std::vector<AppSql::CellChange> changes;
  for (const LogCell& c : LogCells()) {
    const std::string typed = typedText(c);
    if (typed != Shown(b.log[c.column])) changes.push_back({c.column, b.log[c.column], typed});
  }
  if (changes.empty()) return true;
  const AppSql::NisshiKey key{tou_.棟区分, day_, b.工種CD, b.職種CD};
  bool taken = false;
  for (;;) {
    std::vector<AppSql::CellConflict> conflicts;
    const AppSql::SaveResult result = AppSql::SaveNisshiCells(key, changes, conflicts);
    if (result == AppSql::SaveResult::Failed) {
      Error(msg::TableUpdateFailed("作業日誌"));
      return false;
    }
    if (result == AppSql::SaveResult::Saved) break;
    ConflictRequest request;
    request.what = (tou_.棟名.empty() ? std::string() : tou_.棟名 + " ") + day_ + " " +
                   Cell(kColSyokushu, top + 2).toStdString();
    for (const AppSql::CellConflict& c : conflicts)
      for (const LogCell& cell : LogCells())
        if (cell.column == c.column)
          request.items.push_back({cell.caption, Shown(c.current), Shown(c.typed)});
    const bool mine = Svc().ResolveConflict(request) == ConflictChoice::KeepMine;
    for (const AppSql::CellConflict& c : conflicts) {
      b.log[c.column] = c.current;
      for (AppSql::CellChange& change : changes)
        if (change.column == c.column) change.seen = c.current;
    }
    if (mine) continue;
    // The stored values stand: the block shows them and the sheet keeps them.
    for (const LogCell& cell : LogCells())
      for (const AppSql::CellConflict& c : conflicts)
        if (cell.column == c.column)
          sp_->SetText(cell.col, top + cell.blockRow, QString::fromStdString(Shown(c.current)));
    std::erase_if(changes, [&](const AppSql::CellChange& change) {
      return std::any_of(conflicts.begin(), conflicts.end(),
                         [&](const AppSql::CellConflict& c) { return c.column == change.column; });
    });
    taken = true;
    if (changes.empty()) break;
  }
  for (const AppSql::CellChange& change : changes)
    b.log[change.column] = change.typed;
  // The sheet's own row keeps what the block shows now.
  return taken ? SaveBlock(k) : true;
}

// ---- Learning ----

// The person typed in block row 5 replaces the picked person of the
// contractor, or joins the contractor's persons when nothing was picked.
// The names come from the master as stored now, so an entry made in another
// block of the same contractor is never lost.
void C010_作業指示書::LearnTantou(int row, const std::string& gyousya) {
  const QString text =
      QString::fromStdString(TrimUnicodeSpaces(Cell(kColGyousya, row).toStdString()));
  if (text.isEmpty() || gyousya.empty()) return;
  std::vector<Gyousya> all;
  if (!ReadGyousya(all)) return;
  const Gyousya* g = FindGyousya(all, gyousya);
  if (g == nullptr) return;  // not in the master: nothing to learn into
  QStringList names = g->persons;
  if (names.contains(text)) return;
  const long slot = NumberOf(Cell(kColTantouNo, row));
  if (slot >= 1 && slot <= names.size()) {
    names[slot - 1] = text;
  } else if (names.size() < 4) {
    names << text;
  } else {
    return;  // four persons already: the sheet keeps the name, the master does not
  }
  auto at = [&names](int i) { return i < names.size() ? names[i].toStdString() : std::string(); };
  if (!AppSql::UpdGyousya(g->id, g->name, at(0), at(1), at(2), at(3))) {
    Error("業者マスタの更新に失敗しました.");
    return;
  }
  for (int k = 1; k <= TradeCount(); ++k) {
    if (TrimUnicodeSpaces(Cell(kColGyousya, BlockTop(k) + 2).toStdString()) == gyousya)
      SetTantouList(k, names);
  }
}

void C010_作業指示書::LearnHinsitu(int row) {
  const long id = NumberOf(Cell(kColHinsituID, row));
  const std::string text = TrimUnicodeSpaces(Cell(kColHinsitu, row).toStdString());
  if (text.empty()) return;  // an emptied cell teaches the master nothing
  if (id != 0) {
    if (!AppSql::UpdHinsitu(id, text)) {
      Error("品質留意点マスタの更新に失敗しました.");
      return;
    }
  } else if (!AppSql::InsHinsitu(text)) {
    Error("品質留意点マスタの追加に失敗しました.");
    return;
  }
  (void)SetHinsituList(1, TradeCount());
}

void C010_作業指示書::LearnAnzen(int row) {
  const std::string text = TrimUnicodeSpaces(Cell(kColAnzen, row).toStdString());
  if (text.empty()) {
    sp_->SetText(kColAnzenCD, row, "");  // the master note keeps its text
    return;
  }
  const long code = NumberOf(Cell(kColAnzenCD, row));
  if (code != 0) {
    if (!AppSql::UpdAnzen(code, text)) Error("安全留意点マスタの更新に失敗しました.");
    return;
  }
  long id = 0;
  if (!AppSql::InsAnzen(text, id)) {
    Error("安全留意点マスタの追加に失敗しました.");
    return;
  }
  sp_->SetText(kColAnzenCD, row, QString::number(id));
}

// ---- The safety-notes picker's entry ----

// An entry is the note's ID, a blank and its text (" 7 足場点検",
// "123 開口部養生"): the code is the leading digits, the note what follows
// the first blank after them.
void C010_作業指示書::SetPickedAnzen(int col, int row, const std::string& entry) {
  if (row < 1 || row > 5 * TradeCount() || row % 5 == 1) return;
  sp_->SetText(col, row, QString::fromStdString(entry));
  const std::string trimmed = TrimUnicodeSpaces(entry);
  if (!trimmed.empty() && std::isdigit(static_cast<unsigned char>(trimmed[0]))) {
    size_t digits = 0;
    while (digits < trimmed.size() && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
      ++digits;
    const size_t blank = trimmed.find(' ', digits);
    const std::string note = blank == std::string::npos ? "" : trimmed.substr(blank + 1);
    sp_->SetText(kColAnzen, row, QString::fromStdString(TrimUnicodeSpaces(note)));
    sp_->SetText(kColAnzenCD, row, QString::fromStdString(trimmed.substr(0, digits)));
  }
  QCoreApplication::processEvents();
  SpWork_Change(col, row);
}

}  // namespace korva
