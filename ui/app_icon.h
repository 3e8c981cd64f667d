#pragma once
// The program's icon, shown by the window and its taskbar entry, and
// installed for the desktop's menus.
#include <QIcon>
#include <QImage>
#include <array>

// Every size the icon comes in, smallest first: the usual sizes of the
// desktop's menus, lists and software centres.
inline constexpr std::array<int, 8> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// A mat with a bevelled opening onto a small landscape, at one of
// kAppIconSizes: drawn pixel by pixel at 16 x 16 and 32 x 32, in shapes at
// the others. Needs no application object.
QImage AppIconImage(int size);

// All the sizes in one icon. Needs the application object to exist.
QIcon AppIcon();
