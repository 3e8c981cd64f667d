#pragma once
// The program's icon, shown by the window and its taskbar entry: every size
// of the icon installed for the desktop's menus (desktop/app_icon_sizes.h),
// from the program's resources, which the build draws.
#include <QIcon>

// Needs the application object to exist.
QIcon AppIcon();
