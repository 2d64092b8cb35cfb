// The work log on a server site while other PCs write to it: the screen
// listens for the site's change notices and shows another PC's change of
// the shown day (or of an earlier day, which moves the cumulative column)
// within a moment, marking the cells that changed and naming the PC on the
// status line. While the user edits a cell or a dialog is open, the
// refresh waits until the edit ends. When the connection is lost it
// reconnects by itself with growing pauses, saying so on the status line;
// cell saves that failed meanwhile keep their typed values and are saved
// again (checked against what the server holds) before the day is read
// again. Nothing of this runs on a site kept in files.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/engine/change_notice.h"

class QSocketNotifier;

namespace korva {

class B010_作業日誌;

class WorklogRefresh : public QObject {
 public:
  // The status line's texts ("%1": the PC that wrote).
  static constexpr const char* kChangedBy = "%1で変更されました";
  static constexpr const char* kChangedByOther = "他のPCで変更されました";
  static constexpr const char* kReconnecting = "サーバーに再接続しています…";
  static constexpr const char* kReconnected = "サーバーに再接続しました";
  // How long a changed cell stays marked (it fades back meanwhile).
  static constexpr int kMarkMs = 2000;

  explicit WorklogRefresh(B010_作業日誌& screen);
  ~WorklogRefresh() override;

  // A cell save of the materials mode failed because the connection is
  // lost: the cell keeps its text, and it is saved again after reconnect.
  void SaveLost(int row, int col);
  // Reads what arrived on the connection now (the socket watcher does it
  // by itself).
  void Poll();

  bool Reconnecting() const { return reconnecting_; }
  // The cells marked as changed by another PC, as (row, col).
  const std::set<std::pair<int, int>>& Marked() const { return marked_; }
  // The status line's text.
  QString Status() const;

 private:
  void Watch();
  void Consider(const std::vector<engine::ChangeNotice>& notices);
  void TryRefresh();
  void Refresh();
  void BeginReconnect();
  void TryReconnect();
  void Fade();
  bool Editing() const;
  void SetStatus(const QString& text);

  B010_作業日誌& screen_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer wait_;       // retries a refresh held back by an edit
  QTimer reconnect_;  // the next reconnect attempt
  QTimer fade_;
  bool pending_ = false;
  QString pendingPc_;
  bool reconnecting_ = false;
  int pauseMs_ = 0;
  std::vector<std::pair<int, int>> lostSaves_;
  std::set<std::pair<int, int>> marked_;
  std::map<std::pair<int, int>, QColor> base_;  // a marked cell's own colour
  int fadeStep_ = 0;
};

}  // namespace korva
