#pragma once
// The program's icon, shown by the window and its taskbar entry.
#include <QIcon>

// A mat with a bevelled opening onto a small landscape, drawn pixel by pixel
// at 16 x 16 and 32 x 32. Needs the application object to exist.
QIcon AppIcon();
