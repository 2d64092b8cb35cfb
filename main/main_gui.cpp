// The program entry: `korva` starts the application, `korva --version`
// prints the product name and version.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/app_main.h"
#include "common/sub_main.h"
#include "main/screens.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Korvaplan %s\n", korva::VersionText().c_str());
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvaplan");
  return korva::Main(korva::RegisterScreens);
}
