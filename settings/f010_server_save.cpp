// The settings screen's save on a server site. Several PCs may have the
// screen open at once, so the save is one short transaction over the whole
// site at closing, and it first compares what it is about to write with what
// the screen loaded: the settings row and each trade by their row version,
// the work-log format by its lines. What another PC changed meanwhile is
// named in a question before anything is written over it; parts this screen
// left as loaded are not written at all, so another PC's change to them
// stays.
#include "common/messages.h"
#include "common/services.h"
#include "data/app_sql_guard.h"
#include "data/app_state.h"
#include "data/master_session.h"
#include "data/settings_check.h"
#include "settings/f010_common.h"
#include "settings/f010_initial_settings.h"

namespace korva {

using settings::Error;

namespace {

template <typename A, typename B>
bool SameLines(const std::vector<A>& a, const std::vector<B>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].工種CD != b[i].工種CD || a[i].行番 != b[i].行番 || a[i].職種CD != b[i].職種CD)
      return false;
  return true;
}

}  // namespace

bool F010_初期設定::AskOverwrite(const std::vector<std::string>& changed, bool& theirs) {
  std::string text = "この画面を開いた後に、他のPCで次の設定が変更されました.";
  for (const std::string& c : changed)
    text += "\r・" + c;
  text +=
      "\rこの画面の内容で上書きしますか？\r"
      "（いいえ：他のPCの変更を残し、これらの変更は保存しません）";
  switch (
      Svc().MsgBox(text, MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::No, kAppTitle)) {
    case MsgAnswer::Yes:
      theirs = false;
      return true;
    case MsgAnswer::No:
      theirs = true;
      return true;
    default:
      return false;
  }
}

bool F010_初期設定::SaveOnServer() {
  const AppSql::SyokiSettei s = FromScreen();
  bool writeSettei = s != shownSettei_;
  bool writeFormat = !SameLines(format_, savedFormat_);
  // What the screen notes as written goes back when the save is undone.
  const std::vector<Building> tou = tou_;
  const std::vector<Trade> trades = trades_;
  const int rowState = rowState_;
  const bool pending = pending_;
  const AppSql::FloorQuantities stored = stored_;
  auto undo = [&] {
    tou_ = tou;
    trades_ = trades;
    rowState_ = rowState;
    pending_ = pending;
    stored_ = stored;
    if (DataDb.InTransaction()) (void)DataDb.Rollback();
    return false;
  };
  if (!AppSql::BeginReadCommitted(DataDb)) {
    Error(msg::TableUpdateFailed("初期設定"));
    return false;
  }
  // The check: each part this screen writes, as stored now.
  std::vector<std::string> changed;
  bool setteiMoved = false, formatMoved = false;
  std::vector<Trade*> tradesMoved;
  int version = 0;
  if (writeSettei) {
    if (!AppSql::LockSyokiSettei(version)) {
      Error(msg::TableUpdateFailed("初期設定"));
      return undo();
    }
    setteiMoved = version != setteiVersion_;
    if (setteiMoved) changed.push_back("「概要」の設定");
  }
  if (writeFormat) {
    std::vector<AppSql::FormatCode> lines;
    if (!AppSql::LockNisshiSyoshiki(lines)) {
      Error(msg::TableUpdateFailed("作業日誌書式"));
      return undo();
    }
    formatMoved = !SameLines(lines, savedFormat_);
    if (formatMoved) changed.push_back("日報の書式");
  }
  for (Trade& t : trades_) {
    if (!t.changed) continue;
    if (!AppSql::LockSyokushu(t.工種CD, t.職種CD, version)) {
      Error(msg::TableUpdateFailed("作業日誌書式"));
      return undo();
    }
    if (version == t.version) continue;
    tradesMoved.push_back(&t);
    changed.push_back("職種「" + t.職種名 + "」の集計項目");
  }
  if (!changed.empty()) {
    bool theirs = false;
    if (!AskOverwrite(changed, theirs)) {
      saveCancelled_ = true;
      return undo();
    }
    if (theirs) {
      // The other PC's values stay; this screen's changes of them are dropped.
      writeSettei = writeSettei && !setteiMoved;
      writeFormat = writeFormat && !formatMoved;
      for (Trade* t : tradesMoved)
        t->changed = false;
    }
  }
  // The writes, as on a file site, in the same transaction.
  if (writeSettei && !AppSql::UpdSyokiSettei(s)) {
    Error(msg::TableUpdateFailed("初期設定"));
    return undo();
  }
  if (!SaveTou() || (pending_ && !SekisanSave())) return undo();
  if (writeFormat && !SaveSyoshiki()) return undo();
  if (!SaveSyokushu()) return undo();
  if (!DataDb.CommitTrans()) {
    Error(msg::TableUpdateFailed("初期設定"));
    return undo();
  }
  if (writeSettei) {
    settei_ = s;
    shownSettei_ = s;
  }
  for (Building& b : tou_)
    b.saved = b.name;
  if (writeFormat) savedFormat_ = format_;
  for (Trade& t : trades_)
    t.saved = t.cell;
  NoteVersions();
  return true;
}

void F010_初期設定::NoteVersions() {
  if (!AppSql::LockSyokiSettei(setteiVersion_)) setteiVersion_ = 0;
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 0, 0)) return;
  for (; !rs.Eof(); rs.MoveNext())
    for (Trade& t : trades_)
      if (t.工種CD == rs.Long("工種CD") && t.職種CD == rs.Long("職種CD"))
        t.version = AppSql::RowVersion(rs);
}

}  // namespace korva
