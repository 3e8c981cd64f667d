#pragma once
// The program's icon, shown by the window and its taskbar entry: the sizes
// of the icon installed for the desktop's menus up to the window's largest
// (desktop/app_icon_sizes.h), from the program's resources, which the build
// draws.
#include <QIcon>

// Needs the application object to exist.
QIcon AppIcon();
