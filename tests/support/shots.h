// Screenshots of the screen tests: rendered on every run, written to the
// folder named by KORVA_SHOT_DIR when it is set, to be looked at.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace korva::test {

inline void KeepShot(QWidget& widget, const char* name) {
  const QImage image = widget.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QByteArray shots = qgetenv("KORVA_SHOT_DIR");
  if (!shots.isEmpty()) image.save(QString::fromUtf8(shots) + "/" + name);
}

}  // namespace korva::test
