#include "masters/master_screen.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/grid/grid.h"
#include "app/grid/grid_clipboard.h"
#include "common/messages.h"
#include "common/services.h"
#include "data/app_state.h"
#include "data/master_session.h"

namespace korva::masters {

namespace {

QString RefusedLong() {
  return QStringLiteral("入力できるのは%1文字までです.").arg(kMaxText);
}

QString RefusedWide(int cols) {
  return QStringLiteral("ここに貼り付けられるのは%1列までです.").arg(cols);
}

// The name or phrase of a record: the first column on every screen.
constexpr int kNameCol = 1;

QAbstractItemView* ViewOf(const Grid& sp) {
  return qobject_cast<QAbstractItemView*>(sp.focusProxy());
}

}  // namespace

MasterScreen::MasterScreen(QWidget* parent) : QDialog(parent) {}

MasterScreen::~MasterScreen() {
  // A screen destroyed without closing (a failed start, a test) leaves no
  // transaction open for the rest of the program.
  if (transOpen_ && MasterDb.InTransaction()) (void)MasterDb.Rollback();
  if (transOpen_) EndSession();
}

void MasterScreen::ShowError(const std::string& text) {
  (void)Svc().MsgBox(text, MsgIcon::Error, MsgButtons::Ok, MsgAnswer::Ok, kAppTitle);
}

void MasterScreen::Setup(Grid& sp, MasterNames names, std::vector<MasterColumn> columns,
                         int keyCol) {
  sp_ = &sp;
  names_ = std::move(names);
  columns_ = std::move(columns);
  keyCol_ = keyCol;
  BuildMenus();
  SetupGrid();
  QObject::connect(sp_, &Grid::Change, this, [this](int, int row) { OnChange(row); });
  QObject::connect(sp_, &Grid::RightClick, this,
                   [this](int col, int row) { OnRightClick(col, row); });
  QAbstractItemView* view = ViewOf(*sp_);
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  sp_->setFocus();
}

void MasterScreen::BuildMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("menuBar"));
  mnuFile_ = menuBar_->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  mnuFile_->setObjectName(QStringLiteral("mnuFile"));
  mnuFileClose_ = mnuFile_->addAction(QStringLiteral("閉じる(&X)"));
  mnuFileClose_->setObjectName(QStringLiteral("mnuFileClose"));
  mnuEditIns_ = menuBar_->addMenu(QStringLiteral("編集(&E)"));
  mnuEditIns_->setObjectName(QStringLiteral("mnuEditIns"));
  mnuEdit_ = mnuEditIns_->addAction(QStringLiteral("行挿入(&I)"));
  mnuEdit_->setObjectName(QStringLiteral("mnuEdit"));
  mnuEdit_->setShortcut(QKeySequence(Qt::Key_Insert));
  mnuEditDel_ = mnuEditIns_->addAction(QStringLiteral("行削除(&D)"));
  mnuEditDel_->setObjectName(QStringLiteral("mnuEditDel"));
  // No key: Delete empties the cell, as on every other grid. A record goes
  // only through the menu.
  if (layout() != nullptr) layout()->setMenuBar(menuBar_);
  QObject::connect(mnuFileClose_, &QAction::triggered, this, [this] { reject(); });
  QObject::connect(mnuEdit_, &QAction::triggered, this, [this] { InsertRowCmd(); });
  QObject::connect(mnuEditDel_, &QAction::triggered, this, [this] { DeleteRowCmd(); });
}

void MasterScreen::SetupGrid() {
  Grid& sp = *sp_;
  sp.SetReDraw(false);
  sp.SetMaxCols(static_cast<int>(columns_.size()));
  sp.SetRowHeadersShow(false);
  double visible = 0;
  for (int c = 1; c <= static_cast<int>(columns_.size()); ++c) {
    const MasterColumn& col = columns_[c - 1];
    sp.SetText(c, 0, col.header);
    sp.SetCol(c);
    sp.SetRow(-1);
    sp.SetCellType(grid::CellType::MakeEdit(col.text ? kMaxText : 0));
    if (col.width > 0) {
      sp.SetColWidth(c, col.width);
      visible += col.width;
    } else {
      sp.SetColHidden(true);
    }
  }
  sp.SetReDraw(true);
  // The window opens wide enough for the columns as laid out.
  const int needed = sp.ColWidthToPixels(visible) + 40;
  if (width() < needed) resize(needed, height());
}

// ------------------------------------------------------------------ loading

bool MasterScreen::Load() {
  changed_ = false;
  confirmed_ = false;
  closed_ = false;
  BeforeLoad();
  server_ = MasterDb.IsServer();
  journal_.clear();
  if (!BeginSession()) {
    ShowError(names_.write + "マスタの更新を開始できませんでした.");
    closed_ = true;
    return false;
  }
  transOpen_ = true;
  if (!Open()) {
    (void)MasterDb.Rollback();
    EndSession();
    transOpen_ = false;
    closed_ = true;
    return false;
  }
  return true;
}

void MasterScreen::AttachSelector(QComboBox* selector) {
  selector_ = selector;
  QObject::connect(selector_, &QComboBox::currentIndexChanged, this,
                   [this](int index) { OnSelector(index); });
}

void MasterScreen::OnSelector(int index) {
  if (filling_ || index < 0 || index == listed_) return;
  // The edit in progress belongs to the entry listed so far: save it there.
  FinishEdit();
  if (closed_) return;
  ClearRefusal();
  listed_ = index;
  (void)Relist(0, false);
}

bool MasterScreen::ListOrClose() {
  if (List()) return true;
  if (ClosesOnListFailure())
    QMetaObject::invokeMethod(
        this, [this] { reject(); }, Qt::QueuedConnection);
  return false;
}

void MasterScreen::ReadFailed(const std::string& name) {
  ShowError(name + msg::kMasterReadFailed);
}

void MasterScreen::Fill(const std::vector<std::vector<std::string>>& rows, int emptyRows,
                        const std::vector<int>& versions) {
  Grid& sp = *sp_;
  filling_ = true;
  sp.SetReDraw(false);
  sp.SetMaxRows(0);
  const int n = static_cast<int>(rows.size());
  sp.SetMaxRows(n > 0 ? n : emptyRows);
  storedNames_.clear();
  storedCells_.clear();
  versions_.clear();
  for (int r = 1; r <= n; ++r) {
    const auto& cells = rows[r - 1];
    QStringList texts;
    for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
      (void)sp.SetText(c, r, cells[c - 1]);
      texts << sp.GetText(c, r);
    }
    if (const long key = KeyOf(r); key != 0) {
      storedNames_[key] = sp.GetText(kNameCol, r);
      storedCells_[key] = texts;
      if (r - 1 < static_cast<int>(versions.size())) versions_[key] = versions[r - 1];
    }
  }
  if (n == 0 && emptyRows == 1) PrepareNewRow(1);
  sp.SetReDraw(true);
  filling_ = false;
}

// ------------------------------------------------------------------- saving

long MasterScreen::KeyOf(int row) const {
  bool ok = false;
  const long key = sp_->GetValue(keyCol_, row).trimmed().toLong(&ok);
  return ok ? key : 0;
}

std::string MasterScreen::TextOf(int col, int row) const {
  return sp_->GetText(col, row).toStdString();
}

bool MasterScreen::RowIsBlank(int row) const {
  for (int c = 1; c <= static_cast<int>(columns_.size()); ++c)
    if (columns_[c - 1].text && !sp_->GetText(c, row).isEmpty()) return false;
  return true;
}

void MasterScreen::OnChange(int row) {
  if (filling_ || closed_) return;
  if (movedActive_) row = row >= 0 && row < static_cast<int>(moved_.size()) ? moved_[row] : 0;
  if (row < 1 || row > sp_->MaxRows()) return;
  // A row never stored whose texts are all empty holds nothing to store.
  if (KeyOf(row) == 0 && RowIsBlank(row)) return;
  (void)SaveRow(row);
}

bool MasterScreen::SaveRow(int row) {
  if (row == 0) row = sp_->ActiveRow();
  if (row < 1 || row > sp_->MaxRows()) return false;
  if (sp_->GetText(kNameCol, row).trimmed().isEmpty()) {
    RefuseNameless(row);
    return false;
  }
  if (!TransAlive()) return false;
  const long key = KeyOf(row);
  if (key == 0) {
    if (server_) {
      if (!ServerInsert(row, true)) return false;
    } else if (!InserterOf(row)()) {
      ShowError(names_.write + "マスタの追加に失敗しました.");
      CheckTransAfterFailure();
      return false;
    }
    changed_ = true;
    (void)Relist(row, true);
    return true;
  }
  if (server_) {
    if (!ServerUpdate(row, key, true)) return false;
  } else if (!UpdateRowOf(row, key)) {
    ShowError(names_.write + "マスタの更新に失敗しました.");
    CheckTransAfterFailure();
    return false;
  }
  // The key again: a new session may have stored the row under a new one.
  const long stored = KeyOf(row);
  storedNames_[stored] = sp_->GetText(kNameCol, row);
  QStringList texts;
  for (int c = 1; c <= sp_->MaxCols(); ++c)
    texts << sp_->GetText(c, row);
  storedCells_[stored] = texts;
  changed_ = true;
  return true;
}

void MasterScreen::RefuseNameless(int row) {
  // A record without its name would show as an empty entry in every list
  // that offers it.
  Grid& sp = *sp_;
  if (const long key = KeyOf(row); key != 0) {
    // A stored record keeps its name; the cell shows it again.
    const auto stored = storedNames_.find(key);
    (void)sp.SetText(kNameCol, row, stored != storedNames_.end() ? stored->second : QString());
  } else if (!nameAsked_) {
    // A new record: the cursor goes where the name is missing (the first
    // such row of a paste).
    nameAsked_ = true;
    QMetaObject::invokeMethod(
        this, [this] { nameAsked_ = false; }, Qt::QueuedConnection);
    sp.SetActiveCell(kNameCol, row);
  }
  QAbstractItemView* view = ViewOf(sp);
  const QRect cell = view->visualRect(view->model()->index(row - 1, kNameCol - 1));
  ShowRefusal(
      QString::fromUtf8(columns_[kNameCol - 1].header) + QStringLiteral("を入力してください."),
      view->viewport()->mapToGlobal(cell.bottomLeft()));
}

bool MasterScreen::Relist(int savedRow, bool carry) {
  Grid& sp = *sp_;
  // Where the user is now: the view's cell, not the changed cell the grid
  // reports while its change is handled.
  const QModelIndex current = ViewOf(sp)->currentIndex();
  const int curRow = current.isValid() ? current.row() + 1 : 0;
  const int curCol = current.isValid() ? current.column() + 1 : 1;
  std::vector<long> before(static_cast<size_t>(sp.MaxRows()) + 1, 0);
  std::set<long> known;
  // Rows typed but not stored yet (a paste over several new rows is stored
  // one row at a time) are kept below the list.
  struct Carried {
    int row;
    QStringList cells;
  };
  std::vector<Carried> carried;
  for (int r = 1; r <= sp.MaxRows(); ++r) {
    before[r] = KeyOf(r);
    if (before[r] != 0) {
      known.insert(before[r]);
    } else if (carry && r != savedRow && !RowIsBlank(r)) {
      Carried c{r, {}};
      for (int col = 1; col <= sp.MaxCols(); ++col)
        c.cells << sp.GetValue(col, r);
      carried.push_back(std::move(c));
    }
  }

  const bool ok = ListOrClose();

  auto rowOf = [&sp, this](long key) {
    if (key == 0) return 0;
    for (int r = 1; r <= sp.MaxRows(); ++r)
      if (KeyOf(r) == key) return r;
    return 0;
  };
  long newKey = 0;
  if (ok && savedRow > 0) {
    for (int r = 1; r <= sp.MaxRows() && newKey == 0; ++r)
      if (KeyOf(r) != 0 && known.count(KeyOf(r)) == 0) newKey = KeyOf(r);
  }
  std::vector<int> map(before.size(), 0);
  if (ok) {
    for (size_t r = 1; r < before.size(); ++r)
      map[r] = static_cast<int>(r) == savedRow ? rowOf(newKey) : rowOf(before[r]);
    filling_ = true;
    for (const Carried& c : carried) {
      int row = sp.MaxRows();
      if (row < 1 || KeyOf(row) != 0 || !RowIsBlank(row)) sp.SetMaxRows(++row);
      for (int col = 1; col <= c.cells.size(); ++col)
        (void)sp.SetText(col, row, c.cells[col - 1]);
      map[c.row] = row;
    }
    filling_ = false;
  }
  // The cursor stays on its row: on the stored row where it was on the row
  // just stored, on the same row elsewhere.
  int target = curRow > 0 && curRow < static_cast<int>(map.size()) ? map[curRow] : 0;
  if (target == 0 && savedRow > 0) target = rowOf(newKey);
  if (target == 0) target = 1;
  // Changes the grid reported before this list still name the old rows.
  if (movedActive_) {
    for (int& m : moved_)
      m = m > 0 && m < static_cast<int>(map.size()) ? map[m] : 0;
  } else {
    moved_ = std::move(map);
    movedActive_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          movedActive_ = false;
          moved_.clear();
        },
        Qt::QueuedConnection);
  }
  if (!ok || closed_) return false;

  sp.SetActiveCell(std::max(1, curCol), std::min(target, std::max(1, sp.MaxRows())));
  return true;
}

// ------------------------------------------------------------- transaction

bool MasterScreen::TransAlive() {
  if (transOpen_ && MasterDb.InTransaction()) return true;
  // A server site whose connection is gone goes on in a new session with
  // the saves made so far.
  if (server_ && transOpen_ && !SessionAlive()) return Reconnect();
  Restart();
  return false;
}

void MasterScreen::CheckTransAfterFailure() {
  if (MasterDb.InTransaction()) return;
  if (server_ && transOpen_ && !SessionAlive()) {
    (void)Reconnect();
    return;
  }
  Restart();
}

void MasterScreen::Restart() {
  // The engine ended the transaction on its own: whatever this screen wrote
  // is gone. Say so, show the stored state and go on in a new transaction.
  ShowError(names_.write + "マスタの更新が中断されたため、これまでの変更内容は取り消されました.");
  changed_ = false;
  transOpen_ = false;
  journal_.clear();
  if (!BeginSession()) {
    ShowError(names_.write + "マスタの更新を開始できませんでした.");
    QMetaObject::invokeMethod(
        this, [this] { CloseNow(); }, Qt::QueuedConnection);
    return;
  }
  transOpen_ = true;
  (void)Relist(0, true);
}

// ------------------------------------------------------ the server session

bool MasterScreen::BeginSession() {
  if (!server_) return MasterDb.BeginTrans();
  // Another PC's row is waited for a short while only: the clerk is told
  // who is editing it instead of a frozen screen.
  MasterDb.SetBusyTimeout(AppSql::kMasterLockTimeoutMs);
  if (AppSql::BeginReadCommitted(MasterDb)) return true;
  MasterDb.SetBusyTimeout(engine::kBusyTimeoutMs);
  return false;
}

void MasterScreen::EndSession() {
  if (server_ && MasterDb.IsOpen() && !MasterDb.InTransaction()) {
    const ErrInfo kept = Err();
    MasterDb.SetBusyTimeout(engine::kBusyTimeoutMs);
    SetErr(kept.number, kept.description, kept.source);
  }
}

bool MasterScreen::CommitSession() {
  if (MasterDb.CommitTrans()) {
    EndSession();
    return true;
  }
  // The connection broke before the commit was answered: a new session
  // writes the saves again (those already committed are found as such).
  if (!server_ || !IsLostNow()) return false;
  if (!Reconnect()) return false;
  if (MasterDb.CommitTrans()) {
    EndSession();
    return true;
  }
  return false;
}

bool MasterScreen::IsLostNow() {
  return AppSql::IsSessionLost(Err()) || !SessionAlive();
}

bool MasterScreen::SessionAlive() {
  return AppSql::SessionAnswers(MasterDb);
}

void MasterScreen::Savepoint() {
  AppSql::RowSavepoint(MasterDb);
}

void MasterScreen::EndSavepoint(bool keep) {
  AppSql::EndRowSavepoint(MasterDb, keep);
}

std::string MasterScreen::LabelOf(int row) const {
  return names_.write + "「" + sp_->GetText(kNameCol, row).trimmed().toStdString() + "」";
}

int MasterScreen::VersionOf(long key) const {
  const auto v = versions_.find(key);
  return v != versions_.end() ? v->second : 0;
}

MasterScreen::Pending& MasterScreen::Journal(long key, int row) {
  for (Pending& p : journal_)
    if (p.key == key) return p;
  Pending p;
  p.key = key;
  p.base = VersionOf(key);
  p.label = LabelOf(row);
  journal_.push_back(std::move(p));
  return journal_.back();
}

bool MasterScreen::ServerInsert(int row, bool mayReconnect) {
  Savepoint();
  std::function<bool()> insert = InserterOf(row);
  if (!insert()) {
    const ErrInfo e = Err();
    EndSavepoint(false);
    if (AfterFailedSave(row, 0, {}, e, names_.write + "マスタの追加に失敗しました.", mayReconnect))
      return KeyOf(row) != 0 ? ServerUpdate(row, KeyOf(row), false) : ServerInsert(row, false);
    return false;
  }
  EndSavepoint(true);
  const long key = static_cast<long>(MasterDb.LastInsertRowId());
  Pending& p = Journal(key, row);
  p.inserted = true;
  p.insert = std::move(insert);
  p.write = WriteOf(row, key);
  versions_[key] = 1;
  return true;
}

bool MasterScreen::ServerUpdate(int row, long key, bool mayReconnect) {
  return ServerWrite(row, key, false, mayReconnect);
}

bool MasterScreen::ServerDelete(int row, long key, bool mayReconnect) {
  return ServerWrite(row, key, true, mayReconnect);
}

bool MasterScreen::ServerWrite(int row, long key, bool remove, bool mayReconnect) {
  const MasterWrite w = WriteOf(row, key);
  const std::string failMsg = remove ? names_.read + "マスタの削除に失敗しました."
                                     : names_.write + "マスタの更新に失敗しました.";
  int seen = VersionOf(key);
  for (int round = 0; round < 5; ++round) {
    AppSql::ColumnValues current;
    int version = 0;
    Savepoint();
    const auto r = remove
                       ? AppSql::DeleteMasterRow(w.table, w.key, seen, &current, &version)
                       : AppSql::SaveMasterRow(w.table, w.key, w.values, seen, &current, &version);
    if (r == AppSql::SaveResult::Saved) {
      EndSavepoint(true);
      Pending& p = Journal(key, row);
      p.write = w;
      p.label = LabelOf(row);
      p.deleted = remove;
      if (p.inserted && !remove) p.insert = InserterOf(row);
      versions_[key] = version;
      return true;
    }
    const ErrInfo e = Err();
    EndSavepoint(false);
    if (r == AppSql::SaveResult::Failed) {
      if (AfterFailedSave(row, key, w, e, failMsg, mayReconnect))
        return ServerWrite(row, KeyOf(row), remove, false);
      return false;
    }
    // A row another PC deleted meanwhile is gone as this delete wanted.
    if (remove && current.empty()) return true;
    if (!KeepMine(row, key, w, current, version)) return false;
    seen = version;
  }
  ShowError(failMsg);
  return false;
}

bool MasterScreen::AfterFailedSave(int row, long key, const MasterWrite& w, const ErrInfo& e,
                                   const std::string& failMsg, bool mayReconnect) {
  if (AppSql::IsRowInUse(e)) {
    // Another PC's session holds the row: refused, this session goes on and
    // the row shows what is stored.
    const std::string pc = key != 0 ? AppSql::RowHolderPc(w.table, w.key) : std::string();
    ShowError(pc.empty() ? std::string("他のPCで編集中です.")
                         : "他のPC（" + pc + "）で編集中です.");
    if (key != 0) ShowStored(row, key);
    return false;
  }
  if (AppSql::IsSessionLost(e) || !SessionAlive()) {
    SetErr(e.number, e.description, e.source);
    return mayReconnect && Reconnect();
  }
  ShowError(failMsg);
  CheckTransAfterFailure();
  return false;
}

bool MasterScreen::KeepMine(int row, long key, const MasterWrite& w,
                            const AppSql::ColumnValues& current, int version) {
  if (current.empty()) {
    // Deleted on another PC since it was listed.
    ShowError(LabelOf(row) + "は他のPCで削除されています.");
    (void)Relist(0, true);
    return false;
  }
  ConflictRequest request;
  request.what = LabelOf(row);
  for (size_t i = 0; i < w.values.size(); ++i) {
    std::string now;
    for (const auto& [name, value] : current)
      if (name == w.values[i].first) now = value.AsText();
    const std::string typed = w.values[i].second.AsText();
    if (now == typed) continue;
    const int col = i < w.cols.size() ? w.cols[i] : 0;
    request.items.push_back({col >= 1 && col <= static_cast<int>(columns_.size())
                                 ? std::string(columns_[col - 1].header)
                                 : w.values[i].first,
                             now, typed});
  }
  // The other PC stored what is typed here: nothing to choose.
  if (request.items.empty()) return true;
  if (Svc().ResolveConflict(request) == ConflictChoice::KeepMine) return true;
  // The stored values: shown in the row, the version they carry listed.
  filling_ = true;
  for (size_t i = 0; i < w.values.size() && i < w.cols.size(); ++i)
    for (const auto& [name, value] : current)
      if (name == w.values[i].first && w.cols[i] >= 1)
        (void)sp_->SetText(w.cols[i], row, QString::fromStdString(value.AsText()));
  filling_ = false;
  versions_[key] = version;
  QStringList texts;
  for (int c = 1; c <= sp_->MaxCols(); ++c)
    texts << sp_->GetText(c, row);
  storedCells_[key] = texts;
  storedNames_[key] = sp_->GetText(kNameCol, row);
  return false;
}

void MasterScreen::ShowStored(int row, long key) {
  const auto stored = storedCells_.find(key);
  if (stored == storedCells_.end()) return;
  filling_ = true;
  for (int c = 1; c <= stored->second.size() && c <= sp_->MaxCols(); ++c)
    (void)sp_->SetText(c, row, stored->second[c - 1]);
  filling_ = false;
}

bool MasterScreen::Reconnect() {
  transOpen_ = false;
  std::vector<std::string> lost;
  if (!AppSql::OpenDB() || !BeginSession()) {
    for (const Pending& p : journal_)
      if (!(p.inserted && p.deleted)) lost.push_back(p.label);
    journal_.clear();
    changed_ = false;
    std::string text = "サーバーに接続できないため、" + names_.write + "マスタの画面を閉じます.";
    if (!lost.empty()) {
      text += "\r次の変更は保存されていません.";
      for (const std::string& l : lost)
        text += "\r・" + l;
    }
    ShowError(text);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!closed_) CloseNow();
        },
        Qt::QueuedConnection);
    return false;
  }
  transOpen_ = true;
  Replay(lost);
  changed_ = !journal_.empty();
  if (lost.empty()) {
    ShowMsg("サーバーとの接続が切れたため、新しい接続でこれまでの変更をもう一度書き込みました.",
            MsgIcon::Information);
  } else {
    std::string text =
        "サーバーとの接続が切れたため、新しい接続でこれまでの変更をもう一度書き込みました."
        "\r次の変更は保存できませんでした.";
    for (const std::string& l : lost)
      text += "\r・" + l;
    ShowError(text);
  }
  return true;
}

namespace {

bool Holds(const AppSql::ColumnValues& row, const AppSql::ColumnValues& values) {
  for (const auto& [name, value] : values) {
    bool same = false;
    for (const auto& [col, now] : row)
      if (col == name) same = now.AsText() == value.AsText();
    if (!same) return false;
  }
  return true;
}

}  // namespace

void MasterScreen::Replay(std::vector<std::string>& lost) {
  std::vector<Pending> kept;
  bool gone = false;
  for (Pending& p : journal_) {
    if (p.inserted && p.deleted) continue;
    if (gone) {
      lost.push_back(p.label + "（サーバーに接続できません）");
      continue;
    }
    std::string why;
    AppSql::ColumnValues current;
    int version = 0;
    if (p.inserted) {
      // The commit may have gone through before the connection broke: a row
      // under the number this session was given holds these values only then.
      if (AppSql::SelMasterRow(p.write.table, p.write.key, current, version) && !current.empty() &&
          Holds(current, p.write.values)) {
        versions_[p.key] = version;
        kept.push_back(p);
        continue;
      }
      Savepoint();
      if (p.insert()) {
        EndSavepoint(true);
        const long key = static_cast<long>(MasterDb.LastInsertRowId());
        // The grid row and the write follow the new number.
        filling_ = true;
        for (int r = 1; r <= sp_->MaxRows(); ++r)
          if (KeyOf(r) == p.key) (void)sp_->SetText(keyCol_, r, std::to_string(key));
        filling_ = false;
        if (!p.write.key.empty())
          p.write.key.back().second = engine::Value(static_cast<long long>(key));
        p.key = key;
        versions_[key] = 1;
        kept.push_back(p);
        continue;
      }
      EndSavepoint(false);
      why = "追加できませんでした";
    } else {
      Savepoint();
      const auto r = p.deleted ? AppSql::DeleteMasterRow(p.write.table, p.write.key, p.base,
                                                         &current, &version)
                               : AppSql::SaveMasterRow(p.write.table, p.write.key, p.write.values,
                                                       p.base, &current, &version);
      const bool done =
          r == AppSql::SaveResult::Saved ||
          (r == AppSql::SaveResult::Conflict &&
           (p.deleted ? current.empty() : !current.empty() && Holds(current, p.write.values)));
      EndSavepoint(r == AppSql::SaveResult::Saved);
      if (done) {
        versions_[p.key] = r == AppSql::SaveResult::Saved ? version : version;
        kept.push_back(p);
        continue;
      }
      if (r == AppSql::SaveResult::Conflict)
        why = current.empty() ? "他のPCで削除されています" : "他のPCで変更されています";
      else if (AppSql::IsRowInUse(Err()))
        why = "他のPCで編集中です";
      else if (AppSql::IsSessionLost(Err()))
        gone = true;
      else
        why = "書き込みに失敗しました";
    }
    if (gone) why = "サーバーに接続できません";
    lost.push_back(p.label + "（" + why + "）");
  }
  journal_ = std::move(kept);
}

// ---------------------------------------------------------- insert, delete

void MasterScreen::PrepareNewRow(int row) {
  (void)sp_->SetText(keyCol_, row, "0");
}

void MasterScreen::AfterNewRow(int) {}

void MasterScreen::InsertRowCmd() {
  FinishEdit();
  if (closed_) return;
  ClearRefusal();
  Grid& sp = *sp_;
  const int row = std::clamp(sp.ActiveRow(), 1, sp.MaxRows() + 1);
  AddNewRows(row, 1);
  // A new record begins with its name.
  sp.SetActiveCell(kNameCol, row);
  sp.setFocus();
  AfterNewRow(row);
}

void MasterScreen::MakeRoomForRows(int lines) {
  // Several pasted rows are new records: they go into new rows at the
  // cursor (empty rows not stored yet are used first), never over stored
  // records, and none of them falls off the end of the grid.
  Grid& sp = *sp_;
  const int row = std::clamp(sp.ActiveRow(), 1, std::max(1, sp.MaxRows()));
  const int col = std::max(1, sp.ActiveCol());
  int free = 0;
  while (free < lines && row + free <= sp.MaxRows() && KeyOf(row + free) == 0 &&
         RowIsBlank(row + free))
    ++free;
  if (free < lines) AddNewRows(row + free, lines - free);
  sp.SetActiveCell(col, row);
}

void MasterScreen::AddNewRows(int at, int count) {
  Grid& sp = *sp_;
  filling_ = true;
  sp.SetReDraw(false);
  sp.SetMaxRows(sp.MaxRows() + count);
  for (int r = at; r < at + count; ++r) {
    sp.SetRow(r);
    sp.InsertRow();
    PrepareNewRow(r);
  }
  sp.SetReDraw(true);
  filling_ = false;
}

bool MasterScreen::RunDelete(int row, long key, const std::function<bool()>& statement) {
  if (!TransAlive()) return false;
  if (server_ && key != 0) return ServerDelete(row, key, true);
  if (statement()) return true;
  ShowError(names_.read + "マスタの削除に失敗しました.");
  CheckTransAfterFailure();
  return false;
}

void MasterScreen::DeleteRowCmd() {
  FinishEdit();
  if (closed_) return;
  ClearRefusal();
  Grid& sp = *sp_;
  const int row = sp.ActiveRow();
  const int col = std::max(1, sp.ActiveCol());
  if (row < 1 || row > sp.MaxRows()) return;
  if (!DeleteRowOf(row, KeyOf(row))) return;
  filling_ = true;
  sp.SetReDraw(false);
  sp.SetRow(row);
  sp.DeleteRow();
  const int rows = sp.DataRowCnt();
  if (rows > 0) {
    sp.SetMaxRows(rows);
  } else {
    // An empty list still offers one row to type a new entry into.
    sp.SetMaxRows(1);
    PrepareNewRow(1);
  }
  sp.SetReDraw(true);
  filling_ = false;
  changed_ = true;
  sp.SetActiveCell(col, std::min(row, sp.MaxRows()));
  sp.setFocus();
}

void MasterScreen::OnRightClick(int col, int row) {
  // The menu acts on the row under the pointer.
  if (col >= 1 && row >= 1) {
    FinishEdit();
    if (closed_) return;
    sp_->SetActiveCell(col, row);
  }
  mnuEditIns_->popup(QCursor::pos());
}

// ------------------------------------------------------------------ closing

void MasterScreen::FinishEdit() {
  if (sp_->EditMode()) sp_->SetEditMode(false);
  // The grid reports the ended edit from the event loop; deliver it now so
  // that the row is saved before anything else happens.
  QCoreApplication::sendPostedEvents(sp_, QEvent::MetaCall);
}

bool MasterScreen::QueryClose() {
  FinishEdit();
  if (closed_ || !transOpen_) return true;
  if (!changed_) {
    // Nothing was written: a commit that fails loses nothing.
    if (!MasterDb.CommitTrans()) (void)MasterDb.Rollback();
    EndSession();
    transOpen_ = false;
    return true;
  }
  switch (Svc().MsgBox("変更内容を更新しますか？", MsgIcon::Question, MsgButtons::YesNoCancel,
                       MsgAnswer::Cancel, kAppTitle)) {
    case MsgAnswer::Yes:
      if (!CommitSession()) {
        if (closed_ || !transOpen_) return true;
        ShowError(names_.write + "マスタの更新に失敗しました.");
        if (!MasterDb.InTransaction()) Restart();
        return false;
      }
      transOpen_ = false;
      confirmed_ = true;
      return true;
    case MsgAnswer::No:
      (void)MasterDb.Rollback();
      EndSession();
      transOpen_ = false;
      return true;
    default:
      return false;
  }
}

void MasterScreen::CloseNow() {
  if (transOpen_) {
    (void)MasterDb.Rollback();
    EndSession();
    transOpen_ = false;
  }
  closed_ = true;
  QDialog::reject();
}

void MasterScreen::reject() {
  if (closed_ || QueryClose()) CloseNow();
}

// ------------------------------------------------------------ grid habits

QString MasterScreen::PasteRefusal(const std::vector<QStringList>& lines) const {
  // Visible columns from the cursor to the right edge.
  int cols = 0;
  for (int c = std::max(1, sp_->ActiveCol()); c <= static_cast<int>(columns_.size()); ++c)
    if (columns_[c - 1].width > 0) ++cols;
  for (const QStringList& line : lines) {
    for (int i = 0; i < line.size(); ++i) {
      // A cut text would be stored as if it were typed.
      if (line[i].size() > kMaxText) return RefusedLong();
      // Texts past the last column would be dropped without a word.
      if (i >= cols && !line[i].isEmpty()) return RefusedWide(cols);
    }
  }
  return {};
}

void MasterScreen::ShowRefusal(const QString& text, const QPoint& at) {
  refusal_ = text;
  QToolTip::showText(at, text, ViewOf(*sp_));
}

void MasterScreen::ClearRefusal() {
  if (refusal_.isEmpty()) return;
  if (QToolTip::isVisible() && QToolTip::text() == refusal_) QToolTip::hideText();
  refusal_.clear();
}

bool MasterScreen::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* view = sp_ != nullptr ? ViewOf(*sp_) : nullptr;
  if (view == nullptr) return QDialog::eventFilter(watched, event);
  if (watched == view && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
      const auto lines = grid::FromTabText(QString::fromStdString(Svc().ClipboardText()));
      if (const QString why = PasteRefusal(lines); !why.isEmpty()) {
        // Refused whole: the cells keep their texts.
        const QRect cell = view->visualRect(view->currentIndex());
        ShowRefusal(why, view->viewport()->mapToGlobal(cell.bottomLeft()));
        return true;
      }
      ClearRefusal();
      if (lines.size() > 1) MakeRoomForRows(static_cast<int>(lines.size()));
    } else if (key->key() == Qt::Key_Delete) {
      ClearRefusal();
    }
  }
  if (watched == view->viewport()) {
    switch (event->type()) {
      case QEvent::ChildPolished: {
        // A cell's editor: tell why typed or pasted text stops at the limit.
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (auto* edit = qobject_cast<QLineEdit*>(child);
            edit != nullptr && !edit->property("korvaRefusal").toBool()) {
          edit->setProperty("korvaRefusal", true);
          QObject::connect(edit, &QLineEdit::inputRejected, this, [this, edit] {
            if (edit->maxLength() >= 32767) return;
            // Shown after the part that fitted went in: that part is no
            // correction of this refusal.
            const QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
            QMetaObject::invokeMethod(
                this, [this, at] { ShowRefusal(RefusedLong(), at); }, Qt::QueuedConnection);
          });
          // A key taken after a refusal corrects the input: the
          // explanation goes.
          QObject::connect(edit, &QLineEdit::textEdited, this, [this] { ClearRefusal(); });
        }
        break;
      }
      case QEvent::ToolTip: {
        // A text cut off by its column shows whole in a tool tip.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = view->indexAt(help->pos());
        const QString text =
            index.isValid() ? sp_->GetText(index.column() + 1, index.row() + 1) : QString();
        if (!text.isEmpty() &&
            view->fontMetrics().horizontalAdvance(text) + 6 > view->visualRect(index).width())
          QToolTip::showText(help->globalPos(), text, view);
        else
          QToolTip::hideText();
        return true;
      }
      case QEvent::Resize:
        FitWidestColumn();
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void MasterScreen::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (sp_ != nullptr) FitWidestColumn();
}

void MasterScreen::FitWidestColumn() {
  // Column 1 (the name or phrase) takes whatever width the others leave.
  Grid& sp = *sp_;
  QAbstractItemView* view = ViewOf(sp);
  if (view == nullptr || columns_.empty()) return;
  const double perChar = sp.ColWidthToPixels(100) / 100.0;
  if (perChar <= 0) return;
  int others = 0;
  for (int c = 2; c <= static_cast<int>(columns_.size()); ++c)
    if (columns_[c - 1].width > 0) others += sp.ColWidthToPixels(columns_[c - 1].width);
  const int avail = view->viewport()->width() - others - 1;
  const double chars = std::max(columns_[0].width, avail / perChar);
  if (std::abs(sp.ColWidth(1) - chars) > 0.05) sp.SetColWidth(1, chars);
}

}  // namespace korva::masters
