// The composition root: the one place that knows every screen, tells the
// menus' router how each is opened and fills the typed links between them.
#pragma once

namespace korva {

// Registers every screen's opener and fills the links (RegisterScreenLinks).
void RegisterScreens();
// Fills the typed links between the screens (common/screen_router.h, Links()).
void RegisterScreenLinks();

}  // namespace korva
