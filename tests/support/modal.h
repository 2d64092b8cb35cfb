// Answering the modal dialogs a screen opens during a headless test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace korva::test {

// Runs `act` on the modal dialog of type D as soon as it shows; a dialog
// that `act` leaves open is cancelled so that a failing test cannot hang.
template <typename D>
void OnDialog(std::function<void(D&)> act) {
  auto tries = std::make_shared<int>(0);
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr && ++*tries < 400) return;
    timer->stop();
    timer->deleteLater();
    if (dialog == nullptr) {
      // Another dialog is in the way: close it so the test fails instead of hanging.
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "unexpected dialog: " << other->windowTitle().toStdString();
        other->reject();
      }
      return;
    }
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
}

}  // namespace korva::test
