// Writes the program's icon at each of its sizes into a hicolor icon theme
// folder, for the desktop's menus:
//   make_app_icons <folder> <application id>
// gives <folder>/<n>x<n>/apps/<application id>.png. The window shows the
// same images, from the same drawing.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app_icon.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <application id>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (const int size : kAppIconSizes) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, id);
        if (!QDir().mkpath(apps) || !AppIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
