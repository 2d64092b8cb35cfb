/*
 * Keeps one running instance per user over a QLocalServer with a per-user name. ActivateRunning
 * first tries to connect to an existing server and send it the activate line; only if that fails
 * does it listen itself, so later starts reach this one. Each incoming connection is read for the
 * activate text, which calls the callback set by OnActivate. ActivateForemostWindow raises the
 * modal window, or else the first visible top-level window.
 */
#include "app/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace korva {

namespace {

constexpr int kWaitMs = 1000;
const QByteArray kActivate = "activate\n";

}  // namespace

SingleInstance::SingleInstance(QString name) : name_(name.isEmpty() ? DefaultName() : name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultName() {
  QByteArray who = qgetenv("USER") + '|' + QDir::homePath().toUtf8();
  // Hashes the user name and home path and keeps 16 hex digits, giving a short name that is the
  // same for the same user and home.
  return "korva-" + QCryptographicHash::hash(who, QCryptographicHash::Sha1).toHex().left(16);
}

bool SingleInstance::AskRunning() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  // No server answering within a second means no instance is running.
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(kActivate);
  socket.waitForBytesWritten(kWaitMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  server_ = std::make_unique<QLocalServer>();
  // UserAccessOption limits the socket to the same user.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
        // With no callback set, the request is read and ignored.
        if (s->readAll().contains("activate") && activate_) activate_();
      });
    }
  });
  return server_->listen(name_);
}

bool SingleInstance::ActivateRunning() {
  if (AskRunning()) return true;
  if (Listen()) return false;
  // Another start may have begun listening just now; else the name is a
  // leftover of a program that ended abnormally.
  if (AskRunning()) return true;
  // Removes the leftover socket name so that Listen can take it again.
  QLocalServer::removeServer(name_);
  if (!Listen()) server_.reset();  // run without the guard rather than not at all
  return false;
}

void ActivateForemostWindow() {
  QWidget* w = QApplication::activeModalWidget();
  if (w == nullptr) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // Popups are skipped so that an open menu is not the window raised.
      if (top->isVisible() && top->windowType() != Qt::Popup) {
        w = top;
        break;
      }
    }
  }
  if (w == nullptr) return;
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

}  // namespace korva
