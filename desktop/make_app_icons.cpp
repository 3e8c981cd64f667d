// Draws the program's icon at each of its sizes, twice over:
//   make_app_icons <theme folder> <application id> <window icon folder>
// gives <theme folder>/<n>x<n>/apps/<application id>.png, a hicolor icon
// theme folder for the desktop's menus; and, for the window, the same images
// up to kWindowIconLargestSize as <window icon folder>/<n>.pixels with
// app_icon.qrc listing them, which the build compiles into the program as
// resources (ui/app_icon.cpp).
//
// A window's icon is wanted at every start, so it is kept as the pixels
// themselves, premultiplied ARGB in 32-bit words of the target's byte order
// (this tool runs as a program of the target, under its emulator when the
// build crosses): drawing it, or decoding a PNG, would cost more than all the
// rest of a small Qt window's start.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdio>

#include "app_icon_drawing.h"

namespace {

bool WritePixels(const QImage& image, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qint64 rowBytes = qint64{pixels.width()} * 4;
    for (int y = 0; y < pixels.height(); ++y) {
        if (out.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes) != rowBytes)
            return false;
    }
    return out.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <theme folder> <application id> <window icon folder>\n", argv[0]);
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    const QString windowIcon = QString::fromLocal8Bit(argv[3]);
    if (!QDir().mkpath(windowIcon)) {
        std::fprintf(stderr, "%s: cannot make %s\n", argv[0], qPrintable(windowIcon));
        return 1;
    }
    QString resources = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/app_icon\">\n");
    for (const int size : kAppIconSizes) {
        const QImage image = AppIconImage(size);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, id);
        const QString pixels = QStringLiteral("%1/%2.pixels").arg(windowIcon).arg(size);
        if (!QDir().mkpath(apps) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
        if (size > kWindowIconLargestSize)
            continue;
        if (!WritePixels(image, pixels)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(pixels));
            return 1;
        }
        resources += QStringLiteral("  <file alias=\"%1\">%1.pixels</file>\n").arg(size);
    }
    resources += QStringLiteral("</qresource>\n</RCC>\n");
    QFile list(windowIcon + QStringLiteral("/app_icon.qrc"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) || list.write(resources.toUtf8()) < 0 || !list.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(list.fileName()));
        return 1;
    }
    return 0;
}
