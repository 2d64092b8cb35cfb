// Entry of the layout tests: one QApplication on the offscreen platform with
// one screen of the size given by --screen=WIDTHxHEIGHT (1366x768, the site
// office laptop, when not given). The whole screen is the available area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  int width = 1366, height = 768;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--screen=", 9) != 0) continue;
    const QStringList size = QString::fromLatin1(argv[i] + 9).split(QLatin1Char('x'));
    if (size.size() == 2) {
      width = size[0].toInt();
      height = size[1].toInt();
    }
  }
  const QString config = QDir::temp().filePath(
      QStringLiteral("korva-screen-%1.json").arg(QCoreApplication::applicationPid()));
  {
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"site\", "
                              "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  QApplication app(argc, argv);
  QFile::remove(config);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
