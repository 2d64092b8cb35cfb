#include "worklog/b010_worklog_refresh.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStatusBar>
#include <algorithm>

#include "app/grid/grid.h"
#include "data/app_state.h"
#include "data/site_changes.h"
#include "worklog/b010_worklog_screen.h"

namespace korva {

namespace {

// The mark of a changed cell, fading back to the cell's own colour.
const QColor kMark(255, 214, 102);
constexpr int kFadeSteps = 20;
// Notices read by a statement of the screen wait in the session; they are
// looked at this often even when the socket stays quiet.
constexpr int kPollMs = 400;
constexpr int kEditWaitMs = 200;
constexpr int kFirstPauseMs = 250;
constexpr int kLongestPauseMs = 5000;

QColor Mix(const QColor& a, const QColor& b, double t) {
  auto c = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return QColor(c(a.red(), b.red()), c(a.green(), b.green()), c(a.blue(), b.blue()));
}

void SetCellColor(Grid& g, int row, int col, const QColor& color) {
  g.SetCol(col);
  g.SetRow(row);
  g.SetBackColor(color);
}

}  // namespace

WorklogRefresh::WorklogRefresh(B010_作業日誌& screen) : QObject(&screen), screen_(screen) {
  screen_.statusBar()->setObjectName("stbStatus");
  wait_.setSingleShot(true);
  reconnect_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] { TryRefresh(); });
  connect(&reconnect_, &QTimer::timeout, this, [this] { TryReconnect(); });
  connect(&fade_, &QTimer::timeout, this, [this] { Fade(); });
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, [this] {
    if (!reconnecting_) Poll();
  });
  poll->start(kPollMs);
  if (!DataDb.Listen()) {
    BeginReconnect();
    return;
  }
  Watch();
}

WorklogRefresh::~WorklogRefresh() = default;

QString WorklogRefresh::Status() const {
  return screen_.statusBar()->currentMessage();
}

void WorklogRefresh::SetStatus(const QString& text) {
  screen_.statusBar()->showMessage(text);
}

void WorklogRefresh::Watch() {
  delete notifier_;
  notifier_ = nullptr;
  const int fd = DataDb.NotificationSocket();
  if (fd < 0) return;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Poll(); });
}

void WorklogRefresh::Poll() {
  if (reconnecting_) return;
  std::vector<engine::ChangeNotice> notices;
  const bool up = DataDb.PollNotifications(notices);
  Consider(notices);
  if (!up) BeginReconnect();
}

void WorklogRefresh::Consider(const std::vector<engine::ChangeNotice>& notices) {
  const std::string& day = screen_.ShownDay();
  for (const auto& n : notices) {
    // The screen's own saves are shown already. The day's rows and the
    // cumulative column come from the log alone: a change of it on the
    // shown day or before is shown.
    if (n.own || n.table != "作業日誌") continue;
    if (!n.allBuildings && screen_.棟区分() != 0 &&
        std::find(n.buildings.begin(), n.buildings.end(), screen_.棟区分()) == n.buildings.end())
      continue;
    if (!n.allDays && std::none_of(n.days.begin(), n.days.end(),
                                   [&day](const std::string& d) { return d <= day; }))
      continue;
    pending_ = true;
    pendingPc_ = QString::fromStdString(n.pc);
  }
  if (pending_) TryRefresh();
}

bool WorklogRefresh::Editing() const {
  return screen_.SpWork()->EditMode() || QApplication::activeModalWidget() != nullptr;
}

void WorklogRefresh::TryRefresh() {
  if (!pending_ || reconnecting_) return;
  if (Editing()) {
    wait_.start(kEditWaitMs);
    return;
  }
  Refresh();
}

void WorklogRefresh::Refresh() {
  Grid& g = *screen_.SpWork();
  // Earlier marks end before the cells are compared again.
  if (!marked_.empty()) {
    fadeStep_ = kFadeSteps;
    Fade();
  }
  std::vector<QString> before;
  before.reserve(B010_作業日誌::kRows * B010_作業日誌::kCols);
  for (int r = 1; r <= B010_作業日誌::kRows; ++r)
    for (int c = 1; c <= B010_作業日誌::kCols; ++c)
      before.push_back(g.GetText(c, r));
  pending_ = false;
  if (!screen_.ReadDayAgain()) {
    // The read failed: on a lost connection it is read again after the
    // reconnect, else the next change tries again.
    if (!DataDb.Connected()) {
      pending_ = true;
      BeginReconnect();
    }
    return;
  }
  size_t i = 0;
  for (int r = 1; r <= B010_作業日誌::kRows; ++r)
    for (int c = 1; c <= B010_作業日誌::kCols; ++c, ++i)
      if (g.GetText(c, r) != before[i]) marked_.insert({r, c});
  for (const auto& [r, c] : marked_) {
    g.SetCol(c);
    g.SetRow(r);
    base_[{r, c}] = g.BackColor();
    g.SetBackColor(kMark);
  }
  if (!marked_.empty()) {
    fadeStep_ = 0;
    fade_.start(kMarkMs / kFadeSteps);
  }
  SetStatus(pendingPc_.isEmpty() ? QString::fromUtf8(kChangedByOther)
                                 : QString::fromUtf8(kChangedBy).arg(pendingPc_));
}

void WorklogRefresh::Fade() {
  Grid& g = *screen_.SpWork();
  ++fadeStep_;
  const bool done = fadeStep_ >= kFadeSteps;
  for (const auto& cell : marked_) {
    const QColor base = base_[cell];
    SetCellColor(g, cell.first, cell.second,
                 done ? base : Mix(kMark, base, static_cast<double>(fadeStep_) / kFadeSteps));
  }
  if (done) {
    fade_.stop();
    marked_.clear();
    base_.clear();
  }
}

void WorklogRefresh::SaveLost(int row, int col) {
  if (std::find(lostSaves_.begin(), lostSaves_.end(), std::pair{row, col}) == lostSaves_.end())
    lostSaves_.emplace_back(row, col);
  BeginReconnect();
}

void WorklogRefresh::BeginReconnect() {
  if (reconnecting_) return;
  reconnecting_ = true;
  delete notifier_;
  notifier_ = nullptr;
  SetStatus(QString::fromUtf8(kReconnecting));
  pauseMs_ = kFirstPauseMs;
  reconnect_.start(pauseMs_);
}

void WorklogRefresh::TryReconnect() {
  if (!ReconnectSite(DataDb)) {
    pauseMs_ = std::min(pauseMs_ * 2, kLongestPauseMs);
    reconnect_.start(pauseMs_);
    return;
  }
  reconnecting_ = false;
  screen_.RenewShownDay();
  Watch();
  // Saves that failed with the connection: each reads its row first, so a
  // save that reached the server before the break is written over with the
  // same values, and one that did not is made now; none is made twice.
  std::vector<std::pair<int, int>> saves;
  saves.swap(lostSaves_);
  for (size_t i = 0; i < saves.size(); ++i) {
    (void)screen_.SaveCell(saves[i].second, saves[i].first);
    if (!DataDb.Connected()) {
      lostSaves_.insert(lostSaves_.end(), saves.begin() + static_cast<long>(i), saves.end());
      BeginReconnect();
      return;
    }
  }
  SetStatus(QString::fromUtf8(kReconnected));
  // What others changed meanwhile is read with the day.
  pending_ = true;
  pendingPc_.clear();
  if (Editing()) {
    wait_.start(kEditWaitMs);
    return;
  }
  Refresh();
  if (marked_.empty()) SetStatus(QString::fromUtf8(kReconnected));
}

}  // namespace korva
