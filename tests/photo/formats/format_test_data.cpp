/*
 * Builds photos of four coloured quadrants and checks a decoded bitmap by the colours at its
 * corners. It also reads a colour profile from disk and wraps file bytes in a TPicture through the
 * Qt or HEIF loader. FirstDraw keeps the message of a failed first decode and draws once more, so
 * a test sees both the failure and what the picture holds afterwards.
 */
#include "format_test_data.h"

#include <QFile>
#include <stdexcept>

#include "heif_image.h"
#include "picture_errors.h"

const QRgb kQuadrants[4] = {qRgb(220, 40, 40), qRgb(40, 200, 60), qRgb(40, 60, 220), qRgb(230, 220, 40)};

// Row n is EXIF value n + 1; row 1 (value 2) swaps left and right, {1, 0, 3, 2}.
const int kShownQuadrants[8][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
                                   {0, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 2, 0}, {1, 3, 0, 2}};

QImage QuadrantImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kQuadrants[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
    return image;
}

testing::AssertionResult CornersAre(const QImage& image, const int (&quadrants)[4], int tolerance)
{
    if (image.isNull())
        return testing::AssertionFailure() << "no image";
    // Converting first lets pixel() give RGB for grey, indexed or 64-bit images alike.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QPoint corners[4] = {{0, 0}, {rgb.width() - 1, 0}, {0, rgb.height() - 1}, {rgb.width() - 1, rgb.height() - 1}};
    for (int i = 0; i < 4; ++i) {
        const QRgb seen = rgb.pixel(corners[i]), wanted = kQuadrants[quadrants[i]];
        // Each channel is checked on its own; a tolerance of 0 demands exact colours.
        if (std::abs(qRed(seen) - qRed(wanted)) > tolerance || std::abs(qGreen(seen) - qGreen(wanted)) > tolerance ||
            std::abs(qBlue(seen) - qBlue(wanted)) > tolerance)
            return testing::AssertionFailure() << "corner " << i << " is " << QColor(seen).name().toStdString()
                                               << ", not " << QColor(wanted).name().toStdString();
    }
    return testing::AssertionSuccess();
}

QByteArray AdobeRgbProfile()
{
    QFile file("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing the Adobe RGB profile (package icc-profiles-free)");
    return file.readAll();
}

std::unique_ptr<TPicture> QtPicture(const QByteArray& bytes, TQtImageFormat format)
{
    return std::make_unique<TPicture>(bytes, TQtImage::FromBytes(bytes, format));
}

std::unique_ptr<TPicture> HeifPicture(const QByteArray& bytes, const std::string& kind)
{
    return std::make_unique<TPicture>(bytes, THeifImage::FromBytes(bytes, kind));
}

TFirstDraw FirstDraw(TPicture& picture)
{
    TFirstDraw draw;
    try {
        draw.bitmap = picture.Whole();
    } catch (const EInvalidGraphic& error) {
        draw.failure = error.what();
        // A second throw is not caught here and reaches the test.
        draw.bitmap = picture.Whole();
    }
    return draw;
}
