#pragma once
// Every size the program's icon comes in, smallest first: the usual sizes of
// the desktop's menus, lists and software centres. The build draws each
// (make_app_icons), and the window carries each.
#include <array>

inline constexpr std::array<int, 8> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The window carries the sizes up to this one. On X11 the window hands its
// icon to the window system as it is made; with the 256 pixel image that
// passes the protocol's ordinary request size (256 KiB) and costs ten times
// as much at every start. A desktop takes the larger sizes of an installed
// program from its icon files.
inline constexpr int kWindowIconLargestSize = 128;
