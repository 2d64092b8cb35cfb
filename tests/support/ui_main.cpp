// Entry of the screen tests: one QApplication on the offscreen platform, the
// typed links between the screens filled as the program fills them.
#include <gtest/gtest.h>

#include <QApplication>

#include "main/screens.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korva::RegisterScreenLinks();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
