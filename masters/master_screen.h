// The common shape of the master screens: one grid listing a master table,
// the menus "ﾌｧｲﾙ(&F)" and "編集(&E)" (also as the grid's right-click menu),
// each finished cell change saved at once, and everything done while the
// screen is open kept in one transaction of the master database that is
// committed or rolled back when the screen closes.
//
// A screen gives the base its grid, its key column and its texts, and the
// operations on its table (list, insert, update, delete); the base runs the
// loading, saving, row insertion and deletion, the selector change and the
// closing, and keeps the cursor on its row when the list is read again.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/app_sql_guard.h"

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;

namespace korva {

class Grid;

namespace masters {

// Longest text a cell of a master grid takes.
inline constexpr int kMaxText = 50;

// One visible or hidden column of a master grid.
struct MasterColumn {
  const char* header;
  double width;  // characters; 0 for a hidden column
  bool text;     // a visible text column (limited to kMaxText)
};

// What a row save writes on a server site, where each save is guarded by
// the row version the screen listed: the table, the key naming the stored
// row, the values, and the grid column each value comes from.
struct MasterWrite {
  std::string table;
  AppSql::ColumnValues key;  // the table's own number last
  AppSql::ColumnValues values;
  std::vector<int> cols;
};

// The texts of the messages: the name for reading and deleting, and the name
// for inserting and updating (they differ on the work-content screen).
struct MasterNames {
  std::string read;
  std::string write;
};

class MasterScreen : public QDialog {
 public:
  ~MasterScreen() override;

  // Clears the changed flag, begins the transaction and fills the screen.
  // False when the screen cannot be used: the message was shown and the
  // transaction (if begun) rolled back.
  [[nodiscard]] bool Load();

  // The changed flag: set by every stored insert, update or delete.
  bool Changed() const { return changed_; }
  // True once the user answered Yes to the closing question and it was stored.
  bool Confirmed() const { return confirmed_; }
  // True once the screen closed (committed, rolled back or given up).
  bool Closed() const { return closed_; }
  // The explanation last shown at a cell for refused input; "" when none or
  // once the input was corrected (a key taken, a paste or Delete accepted,
  // a row inserted or deleted, another selector entry).
  const QString& Refusal() const { return refusal_; }

  Grid& Sheet() const { return *sp_; }
  QMenu* mnuFile() const { return mnuFile_; }
  QAction* mnuFileClose() const { return mnuFileClose_; }
  QMenu* mnuEditIns() const { return mnuEditIns_; }
  QAction* mnuEdit() const { return mnuEdit_; }
  QAction* mnuEditDel() const { return mnuEditDel_; }

  // Closing by the menu, the window's close box or Escape: ends a running
  // edit (saving it), then commits silently when nothing changed, or asks.
  void reject() override;

 protected:
  explicit MasterScreen(QWidget* parent);
  // Called by the screen once its layout is set up: the grid, the message
  // names, the columns (1..n) and the hidden key column.
  void Setup(Grid& sp, MasterNames names, std::vector<MasterColumn> columns, int keyCol);

  // Runs before the transaction begins (the trades screen upgrades an old
  // trades table there).
  virtual void BeforeLoad() {}
  // The screen's first fill (selector and list). False closes the screen.
  virtual bool Open() = 0;
  // Lists the rows of the current selection. False after the read message.
  virtual bool List() = 0;
  // The statement that stores a grid row that has no key yet, with the
  // row's texts as they are now (kept to store it again in a new session);
  // updates a stored row. False on failure (the base shows the message).
  virtual std::function<bool()> InserterOf(int row) = 0;
  virtual bool UpdateRowOf(int row, long key) = 0;
  // The write of a stored row on a server site.
  virtual MasterWrite WriteOf(int row, long key) const = 0;
  // Deletes the table row behind a grid row. False when the grid row must
  // stay; the screen has shown why.
  virtual bool DeleteRowOf(int row, long key) = 0;
  // Writes the hidden columns of a row that is not stored yet (key 0).
  virtual void PrepareNewRow(int row);
  // Runs after "行挿入(&I)" made the new row (the trades screen stores it).
  virtual void AfterNewRow(int row);
  // Whether a failed list closes the screen.
  virtual bool ClosesOnListFailure() const { return false; }

  // The selector above the grid; its entries are chosen by index.
  void AttachSelector(QComboBox* selector);
  // The selector entry the grid lists now (-1 before the first list).
  int Listed() const { return listed_; }
  // Lists the grid for a selector entry (the selector's change runs it; the
  // screen runs it for the first entry when it opens).
  void OnSelector(int index);

  // The save operation: stores the grid row (0 = the active row); true when
  // stored. A row without its name (column 1) is not stored: the refusal is
  // explained at the name cell, and a stored record shows its name again.
  bool SaveRow(int row);
  // Runs a delete statement of grid row `row` (key `key`) inside the
  // transaction; shows the delete message on failure. On a server site a
  // stored row is deleted guarded by its row version.
  bool RunDelete(int row, long key, const std::function<bool()>& statement);
  // The read message, for the screens' list operations.
  void ReadFailed(const std::string& name);

  // Grid helpers.
  long KeyOf(int row) const;
  std::string TextOf(int col, int row) const;
  // Fills the grid from `rows` (each row the texts of columns 1..n) and
  // their row versions 版; with no row the grid shows `emptyRows` empty rows
  // (with key 0 when one).
  void Fill(const std::vector<std::vector<std::string>>& rows, int emptyRows,
            const std::vector<int>& versions);

  void SetChanged() { changed_ = true; }
  const MasterNames& Names() const { return names_; }

  // The error box of the master screens.
  static void ShowError(const std::string& text);

 private:
  void BuildMenus();
  void SetupGrid();
  void OnChange(int row);
  void InsertRowCmd();
  void DeleteRowCmd();
  void OnRightClick(int col, int row);
  // Ends a running edit and delivers the change it reports.
  void FinishEdit();
  // Before a statement: the transaction is still open, or it is begun anew.
  bool TransAlive();
  // After a failed statement: the transaction may have gone with it.
  void CheckTransAfterFailure();
  void Restart();
  // Lists again and keeps the cursor and the changes still to come on their
  // rows; `savedRow` is the grid row just stored for the first time (0: none);
  // with `carry` rows typed but not stored yet stay below the list.
  bool Relist(int savedRow, bool carry);
  bool ListOrClose();
  // Closes the screen; a transaction still open is rolled back.
  void CloseNow();
  bool RowIsBlank(int row) const;
  void RefuseNameless(int row);
  bool QueryClose();

  // The session: begun at load and again after a lost connection; on a
  // server site with the short lock wait of a master screen, ended with it.
  bool BeginSession();
  void EndSession();
  bool CommitSession();
  // Server sites: the row saves guarded by 版, each under a savepoint, so a
  // row refused leaves the session going.
  bool ServerInsert(int row, bool mayReconnect);
  bool ServerUpdate(int row, long key, bool mayReconnect);
  bool ServerDelete(int row, long key, bool mayReconnect);
  bool ServerWrite(int row, long key, bool remove, bool mayReconnect);
  void Savepoint();
  void EndSavepoint(bool keep);
  // A failed row save: the row another PC is editing, a lost connection
  // (true when a new session is open and the save may be tried again), or
  // the screen's failure message.
  bool AfterFailedSave(int row, long key, const MasterWrite& w, const ErrInfo& e,
                       const std::string& failMsg, bool mayReconnect);
  // A row changed and committed by another PC since it was listed: asks
  // whether to keep the typed values (true: write again over version
  // `version`) or to take the stored ones (shown in the row).
  bool KeepMine(int row, long key, const MasterWrite& w, const AppSql::ColumnValues& current,
                int version);
  void ShowStored(int row, long key);
  std::string LabelOf(int row) const;
  int VersionOf(long key) const;
  // The session's saves as kept for a new session: one entry per row.
  struct Pending {
    long key = 0;
    bool inserted = false;  // first stored in this session
    bool deleted = false;
    int base = 0;  // the row version listed before this session wrote it
    MasterWrite write;
    std::function<bool()> insert;
    std::string label;
  };
  Pending& Journal(long key, int row);
  // The connection to the server is gone: a new one, the session's saves
  // written again in it; what could not be written is listed. False when
  // no new session could be opened (the screen closes).
  bool Reconnect();
  void Replay(std::vector<std::string>& lost);
  bool SessionAlive();
  // The last failure, or a check of the connection, says it is gone.
  bool IsLostNow();
  // Why a paste of `lines` at the cursor is refused ("" when it fits).
  QString PasteRefusal(const std::vector<QStringList>& lines) const;
  // Gives a paste of several lines new rows at the cursor.
  void MakeRoomForRows(int lines);
  // Inserts `count` rows not stored yet before row `at`.
  void AddNewRows(int at, int count);
  void ShowRefusal(const QString& text, const QPoint& at);
  void ClearRefusal();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void FitWidestColumn();

  Grid* sp_ = nullptr;
  MasterNames names_;
  std::vector<MasterColumn> columns_;
  int keyCol_;
  QComboBox* selector_ = nullptr;
  int listed_ = -1;
  bool changed_ = false;
  bool confirmed_ = false;
  bool closed_ = false;
  bool transOpen_ = false;
  bool server_ = false;
  // Row versions as listed or as this session left them (server sites).
  std::map<long, int> versions_;
  std::vector<Pending> journal_;
  // The texts of each stored record as listed or last stored.
  std::map<long, QStringList> storedCells_;
  bool filling_ = false;
  QString refusal_;
  // The name each stored record had when listed or last stored.
  std::map<long, QString> storedNames_;
  // A missing name already took the cursor in this round of changes.
  bool nameAsked_ = false;
  // Where the rows of the grid went when the list was read again, for the
  // changes the grid reported before (old row -> new row, 0 = gone).
  std::vector<int> moved_;
  bool movedActive_ = false;

  QMenuBar* menuBar_ = nullptr;
  QMenu* mnuFile_ = nullptr;
  QAction* mnuFileClose_ = nullptr;
  QMenu* mnuEditIns_ = nullptr;
  QAction* mnuEdit_ = nullptr;
  QAction* mnuEditDel_ = nullptr;
};

}  // namespace masters
}  // namespace korva
