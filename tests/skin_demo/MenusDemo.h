// The skin demo's menus form: see MenusDemo.cpp.
#pragma once

namespace skindemo {

// Makes, shows and announces the menus form (owned by the application).
void ShowMenusDemo();

}  // namespace skindemo
