// One running program per user: the first start listens on a local socket
// named for the user; a later start asks it to bring its window forward and
// ends.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace korva {

class SingleInstance {
 public:
  // `name` defaults to the per-user name of the program.
  explicit SingleInstance(QString name = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another instance is running; it has then been asked to
  // activate its window. Otherwise this instance starts listening.
  bool ActivateRunning();
  // What this instance does when a later start asks for its window.
  void OnActivate(std::function<void()> activate) { activate_ = std::move(activate); }

  static QString DefaultName();

 private:
  bool AskRunning();
  bool Listen();

  QString name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> activate_;
};

// Brings the program's foremost window (the open modal screen, else the main
// menu) to the front.
void ActivateForemostWindow();

}  // namespace korva
