// Main: the program's start-up, from the workbook extension to the main menu.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace korva {

// Runs start-up on the running QApplication and then its event loop; returns
// the process exit code. `registerScreens` tells the menus how to open each
// screen (the program's composition root passes it); `splashMinimum` is the
// splash's display time.
int Main(const std::function<void()>& registerScreens,
         std::chrono::milliseconds splashMinimum = std::chrono::seconds(3));

// After a start that opened no site: asks whether to open the connection
// screen, where another site can be chosen or this one restored from its
// backups, and shows it. True when a site is open afterwards.
bool OfferConnectionScreen();

// Checks the product folder before anything reads it; shows a message naming
// the folder and returns false when it is missing. A folder that cannot be
// written gets a warning only.
bool CheckProductFolder(const std::string& folder);

}  // namespace korva
