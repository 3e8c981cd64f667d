#pragma once
// Every size the program's icon comes in, smallest first: the usual sizes of
// the desktop's menus, lists and software centres. The build draws each
// (make_app_icons), and the window carries each.
#include <array>

inline constexpr std::array<int, 8> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
