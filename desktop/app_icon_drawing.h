#pragma once
// The drawing of the program's icon, run at build time by make_app_icons: the
// icon files installed for the desktop's menus, and the window's icon, which
// the program carries as resources (ui/app_icon.h).
#include <QImage>

#include "app_icon_sizes.h"

// A mat with a bevelled opening onto a small landscape, at one of
// kAppIconSizes: drawn pixel by pixel at 16 x 16 and 32 x 32, in shapes at
// the others. Needs no application object.
QImage AppIconImage(int size);
