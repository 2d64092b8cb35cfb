// The composition root: the one place that knows every screen and tells the
// menus' router how each is opened.
#pragma once

namespace korva {

void RegisterScreens();

}  // namespace korva
