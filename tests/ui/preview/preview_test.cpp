// The preview as it appears on screen: the mat, the opening cut into it and
// the photo inside the opening's bevel, checked by the widgets' places and by
// the pixels of the visible client area.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QSet>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <jerror.h>

#include "controls/image.h"
#include "photo_files.h"
#include "photo_scaler.h"
#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "picture_file.h"
#include "sample_photo.h"
#include "window_fixture.h"

namespace {

// The client area's origin, as long as nothing is scrolled.
QRect InClient(const QWidget* widget, const QWidget* client)
{
    return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Hex(QRgb colour) { return QColor(colour).name(); }

// Every pixel of `area` (clipped to `clip`) for which `expected` gives a colour
// has that colour within `tolerance`; names the first that does not.
template <typename Expected>
testing::AssertionResult PixelsMatch(const QImage& shot, QRect area, QRect clip, Expected expected, int tolerance = 0)
{
    int wrong = 0;
    QString first;
    const QRect checked = area & clip & shot.rect();
    for (int y = checked.top(); y <= checked.bottom(); ++y)
        for (int x = checked.left(); x <= checked.right(); ++x) {
            const std::optional<QRgb> want = expected(x, y);
            if (!want || Near(shot.pixel(x, y), *want, tolerance))
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("%1,%2 is %3, not %4").arg(x).arg(y).arg(Hex(shot.pixel(x, y)), Hex(*want));
        }
    if (wrong == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels wrong, first " << first.toStdString();
}

testing::AssertionResult IsFilled(const QImage& shot, QRect area, QRgb colour, int tolerance = 0)
{
    return PixelsMatch(shot, area, area, [colour](int, int) { return std::optional<QRgb>(colour); }, tolerance);
}

// The bevel of a panel occupying `frame`: `width` nested one-pixel rings, each
// with its left line (but the lowest pixel) and top line (but the rightmost
// pixel) in `topLeft`, its right and bottom lines in `bottomRight`. Only the
// part inside `clip` is checked, as a parent clips its child.
testing::AssertionResult IsBevel(const QImage& shot, QRect frame, int width, QRgb topLeft, QRgb bottomRight,
                                 QRect clip)
{
    return PixelsMatch(shot, frame, clip, [=](int x, int y) -> std::optional<QRgb> {
        for (int ring = 0; ring < width; ++ring) {
            const QRect r = frame.adjusted(ring, ring, -ring, -ring);
            if (r.width() <= 0 || r.height() <= 0)
                break;
            // Pixels not on an outer ring lie inside the inner ones.
            if (x == r.right() || y == r.bottom())
                return bottomRight;
            if (x == r.left() || y == r.top())
                return topLeft;
        }
        return std::nullopt;
    });
}

QImage SolidImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Four differently coloured quadrants, on JPEG block boundaries so that
// their corners survive compression.
const QRgb kQuadrants[4] = {qRgb(220, 40, 40), qRgb(40, 200, 60), qRgb(40, 60, 220), qRgb(230, 220, 40)};

QImage QuadrantImage()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, kQuadrants[(y / 32) * 2 + x / 32]);
    return image;
}

const QRgb kPhotoColour = qRgb(40, 160, 90);

// A 64 x 32 photo of four quadrants, for the orientations: a quarter turn
// makes it 32 x 64.
QImage WideQuadrantImage()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, kQuadrants[(y / 16) * 2 + x / 32]);
    return image;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing " + path.toStdString());
    return file.readAll();
}

}  // namespace

class PreviewTest : public WindowTest {
protected:
    // Started without settings and shown, as the user first sees it.
    void ShowStarted()
    {
        StartUp();
        window->Show();
        ProcessEvents();
        const QPalette colors = window->matPanel->Widget()->palette();
        light = colors.color(QPalette::Light).rgb();
        dark = colors.color(QPalette::Dark).rgb();
        matFill = colors.color(QPalette::Shadow).rgb();
        face = colors.color(QPalette::Button).rgb();
        background = window->Client()->palette().color(QPalette::Window).rgb();
    }

    // A photo of one colour, so that every pixel of it is known.
    void UseSolidPhoto()
    {
        window->SetPhoto(JpegPicture(EncodeJpeg(SolidImage(48, 32, kPhotoColour), 95, false)));
    }

    // Types the four sizes, with the lock off, and picks the placement.
    void SetSizes(const char* matWidth, const char* matHeight, const char* openingWidth, const char* openingHeight,
                  int placement = 0)
    {
        window->lockRatioCheck->SetChecked(false);
        window->matWidthEdit->SetText(matWidth);
        window->matHeightEdit->SetText(matHeight);
        window->openingWidthEdit->SetText(openingWidth);
        window->openingHeightEdit->SetText(openingHeight);
        window->placementChoice->SetItemIndex(placement);
    }

    // The visible part of the client area, drawn now.
    QImage Shot() const
    {
        return window->ScrollArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QRect Mat() const { return InClient(window->matPanel->Widget(), window->Client()); }
    QRect Opening() const { return InClient(window->openingPanel->Widget(), window->Client()); }
    QRect Photo() const { return InClient(window->photoImage->Widget(), window->Client()); }

    QRgb light = 0, dark = 0, matFill = 0, face = 0, background = 0;
};

// The worked example, which is also the start-up without settings: mat
// 400 x 400, opening 280 x 188 by the golden section.
TEST_F(PreviewTest, WorkedExampleOnScreen)
{
    ShowStarted();
    ASSERT_EQ(window->openingHeightEdit->Text(), "188");
    EXPECT_EQ(Mat(), QRect(216, 50, 400, 400));
    EXPECT_EQ(Opening(), QRect(276, 132, 280, 188));
    EXPECT_EQ(Photo(), QRect(279, 135, 274, 182));
    // The checks below mean something only if the roles differ.
    ASSERT_EQ(QSet<QRgb>({light, dark, matFill, face}).size(), 4);

    const QImage shot = Shot();
    const QRect mat(216, 50, 400, 400), opening(276, 132, 280, 188), photo(279, 135, 274, 182);
    EXPECT_TRUE(IsBevel(shot, mat, 1, light, dark, shot.rect()));
    EXPECT_TRUE(IsBevel(shot, opening, 3, dark, light, shot.rect()));
    EXPECT_TRUE(PixelsMatch(shot, mat.adjusted(1, 1, -1, -1), shot.rect(), [&](int x, int y) {
        return opening.contains(x, y) ? std::nullopt : std::optional<QRgb>(matFill);
    }));

    // The photo is the sample photo stretched into 274 x 182, up to its edges.
    const QImage sample = JpegPicture(SamplePhotoJpeg())->Whole().convertToFormat(QImage::Format_RGB32);
    const QImage expected = sample.scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shown = shot.copy(photo);
    EXPECT_LT(MeanAbsDiff(shown, expected), 2.5);  // shifted by a pixel it is 4.5
    for (const QRect& edge : {QRect(0, 0, 274, 1), QRect(0, 181, 274, 1), QRect(0, 0, 1, 182), QRect(273, 0, 1, 182)})
        EXPECT_LT(MeanAbsDiff(shown.copy(edge), expected.copy(edge)), 4.0) << edge.x() << "," << edge.y();
    int bevelColoured = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            bevelColoured += QSet<QRgb>({light, dark, face}).contains(shown.pixel(x, y)) ? 1 : 0;
    EXPECT_LT(bevelColoured, shown.width() * shown.height() / 100);
}

// An opening of 2b + 1 leaves one column of photo; 2b leaves none; narrower
// gives the photo a negative width, shown as nothing. Negative and extreme
// sizes show nothing of the object and break nothing.
TEST_F(PreviewTest, NarrowAndNegativeSizes)
{
    struct Case {
        const char *matWidth, *openingWidth;
        int32_t photoWidth;  // as the program gave it
        int photoWidgetWidth;
    };
    const Case cases[] = {
        {"100", "7", 1, 1},
        {"100", "6", 0, 0},
        {"100", "5", -1, 0},
        {"100", "1", -5, 0},
        {"100", "-10", -16, 0},
        {"-5", "7", 1, 1},
        {"100", "-2147483648", 2147483642, QWIDGETSIZE_MAX},
    };
    ShowStarted();
    UseSolidPhoto();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mat " << c.matWidth << " opening " << c.openingWidth);
        SetSizes(c.matWidth, "100", c.openingWidth, "60");
        EXPECT_EQ(window->photoImage->Width(), c.photoWidth);
        EXPECT_EQ(window->photoImage->Height(), 54);
        EXPECT_EQ(window->photoImage->Widget()->width(), c.photoWidgetWidth);
        const QImage shot = Shot();
        ProcessEvents();
        EXPECT_TRUE(errorBoxes.isEmpty());

        const QRect mat = Mat();
        const int matWidth = std::atoi(c.matWidth);
        if (matWidth <= 0) {
            EXPECT_EQ(mat.width(), 0);
            EXPECT_TRUE(IsFilled(shot, QRect(216, 50, 100, 100), background));
            continue;
        }
        const QRect opening = Opening();
        if (opening.width() == 0) {
            EXPECT_TRUE(IsFilled(shot, mat.adjusted(1, 1, -1, -1), matFill));
            continue;
        }
        // Only the bevel shows, and between its sides the photo's columns.
        EXPECT_TRUE(IsBevel(shot, opening, 3, dark, light, mat));
        if (c.photoWidgetWidth > 0) {
            EXPECT_TRUE(IsFilled(shot, opening.adjusted(3, 3, -3, -3), kPhotoColour, 3));
        }
    }
}

// The opening reaches past the mat: the mat clips it, and the opening covers
// the mat's own bevel where it lies over it.
TEST_F(PreviewTest, OpeningLargerThanTheMatIsCutAtTheMatsEdges)
{
    ShowStarted();
    UseSolidPhoto();
    SetSizes("300", "300", "400", "200");
    EXPECT_EQ(window->openingPanel->Left(), -50);
    EXPECT_EQ(window->openingPanel->Top(), 38);
    const QImage shot = Shot();
    const QRect mat(216, 50, 300, 300);
    const QRect opening(216 - 50, 50 + 38, 400, 200);
    ASSERT_EQ(Mat(), mat);
    EXPECT_TRUE(IsBevel(shot, opening, 3, dark, light, mat));
    // Across the mat's whole width the photo shows, over the mat's bevel too.
    EXPECT_TRUE(IsFilled(shot, QRect(216, opening.top() + 3, 300, 194), kPhotoColour, 3));
    // Nothing of the opening outside the mat.
    EXPECT_TRUE(IsFilled(shot, QRect(516, 50, 40, 300), background));
    EXPECT_TRUE(IsFilled(shot, QRect(190, 100, 26, 200), background));
    // Above and below the opening, the mat with its own bevel.
    EXPECT_TRUE(IsBevel(shot, mat, 1, light, dark, QRect(216, 50, 300, 38)));
    EXPECT_TRUE(IsFilled(shot, QRect(217, 51, 298, 37), matFill));
    EXPECT_TRUE(IsBevel(shot, mat, 1, light, dark, QRect(216, 288, 300, 62)));
    EXPECT_TRUE(IsFilled(shot, QRect(217, 288, 298, 61), matFill));

    // Centred and as high as the mat: the opening's bevel runs along the mat's
    // top and bottom edges in place of the mat's own.
    SetSizes("300", "200", "200", "200", 2);
    EXPECT_EQ(window->openingPanel->Top(), 0);
    EXPECT_EQ(window->openingPanel->Left(), 50);
    const QImage centred = Shot();
    EXPECT_TRUE(IsBevel(centred, QRect(266, 50, 200, 200), 3, dark, light, centred.rect()));
    EXPECT_TRUE(IsFilled(centred, QRect(269, 53, 194, 194), kPhotoColour, 3));
    EXPECT_TRUE(IsFilled(centred, QRect(217, 51, 49, 198), matFill));
}

// Stretched, not fitted: a square photo fills a wide flat rectangle corner to
// corner.
TEST_F(PreviewTest, PhotoFillsItsRectangleWhateverItsProportions)
{
    ShowStarted();
    window->SetPhoto(JpegPicture(EncodeJpeg(QuadrantImage(), 95, false)));
    SetSizes("400", "300", "300", "50");
    EXPECT_EQ(window->photoImage->Widget()->size(), QSize(294, 44));
    const QRect photo = Photo();
    const QImage shot = Shot();
    const QPoint corners[4] = {photo.topLeft(), photo.topRight(), photo.bottomLeft(), photo.bottomRight()};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(shot.pixel(corners[i]), kQuadrants[i], 24))
            << "corner " << i << " is " << Hex(shot.pixel(corners[i])).toStdString();
    EXPECT_TRUE(IsBevel(shot, Opening(), 3, dark, light, shot.rect()));
}

// A confirmed colour repaints the mat and nothing else; a cancelled dialog
// changes no pixel.
TEST_F(PreviewTest, MatColourRecoloursOnlyTheMat)
{
    ShowStarted();
    const QImage before = Shot();
    const QRect mat = Mat();

    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    ProcessEvents();
    EXPECT_EQ(colorDialogRuns, 1);
    EXPECT_EQ(Shot(), before);

    const QRgb chosen = qRgb(0x80, 0x20, 0x30);
    colorDialogAnswer = QColor(chosen);
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    ProcessEvents();
    const QImage after = Shot();
    ASSERT_EQ(after.size(), before.size());
    int recoloured = 0, otherwise = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y))
                continue;
            if (mat.contains(x, y) && before.pixel(x, y) == matFill && after.pixel(x, y) == chosen)
                ++recoloured;
            else
                ++otherwise;
        }
    EXPECT_EQ(otherwise, 0);
    // All of the mat's face: the mat less its bevel and the opening.
    EXPECT_EQ(recoloured, 398 * 398 - 280 * 188);
}

// Scroll bars come with a mat that reaches past the visible client area and
// go with it; the usage text lies over the preview.
TEST_F(PreviewTest, ScrollBarsAndTheUsageText)
{
    ShowStarted();
    window->SetBounds(window->Left(), window->Top(), 720, 630);
    ProcessEvents();
    QScrollArea* area = window->ScrollArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    struct Case {
        const char *width, *height;
        bool horizontal, vertical;
    };
    const Case cases[] = {{"800", "300", true, false}, {"400", "900", false, true}, {"900", "900", true, true},
                          {"300", "300", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        window->matWidthEdit->SetText(c.width);
        window->matHeightEdit->SetText(c.height);
        ProcessEvents();
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.vertical);
        if (c.horizontal) {
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 216 + std::atoi(c.width) - area->viewport()->width());
        }
    }

    window->matWidthEdit->SetText("400");
    window->matHeightEdit->SetText("400");
    QTest::mouseClick(Captioned("Om brug"), Qt::LeftButton);
    ProcessEvents();
    QWidget* memo = window->usageMemo->Widget();
    ASSERT_TRUE(memo->isVisible());
    const QRect memoRect = InClient(memo, window->Client());
    ASSERT_TRUE(memoRect.intersects(Mat()));
    QWidget* top = window->Client()->childAt(memoRect.center());
    EXPECT_TRUE(top == memo || memo->isAncestorOf(top));
    // Where the two overlap, the memo is what shows.
    const QImage shot = Shot();
    const QImage ownLook = memo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect overlap = (memoRect & Mat()).adjusted(3, 3, -3, -3);  // inside the memo's frame
    EXPECT_EQ(shot.copy(overlap), ownLook.copy(overlap.translated(-memoRect.topLeft())));
}

// The window repaints only what a change touches: after the mat grows and
// shrinks, in place and past the visible area, what the screen holds is what
// a fresh paint of the whole window gives.
TEST_F(PreviewTest, TheScreenHoldsAFreshPaintAfterTheMatGrowsAndShrinks)
{
    ShowStarted();
    UseSolidPhoto();
    // No blinking text cursor, which a fresh paint could catch in its other phase.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QWidget* top = window->Window();
    const auto onScreen = [top] {
        return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [top] { return top->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const char* const sizes[][4] = {{"430", "400", "280", "188"}, {"300", "450", "200", "300"},
                                    {"500", "300", "480", "100"}, {"800", "900", "300", "300"},
                                    {"350", "350", "250", "250"}, {"400", "400", "280", "188"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "mat " << size[0] << " x " << size[1]);
        SetSizes(size[0], size[1], size[2], size[3]);
        ProcessEvents();
        const QImage shown = onScreen();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, fresh());
    }
}

// A JPEG whose header is sound but whose data is damaged loads with its size;
// the failure shows once the first paint is over, exactly once, and what was
// decoded stays on screen. The damage follows the only scan of a baseline
// file, so libjpeg fails after every row has been decoded.
TEST_F(PreviewTest, DamagedJpegReportsItsErrorOnceAfterTheFirstPaint)
{
    ShowStarted();
    const QByteArray damaged = InsertedAfterFirstScan(TestJpeg(96, 64, false), BogusHuffmanSegment());
    std::unique_ptr<TPicture> picture = JpegPicture(damaged);
    EXPECT_EQ(picture->Width(), 96);
    EXPECT_EQ(picture->Height(), 64);
    TPicture* shown = picture.get();
    window->SetPhoto(std::move(picture));

    window->photoImage->Widget()->repaint();
    EXPECT_TRUE(errorBoxes.isEmpty());  // not from inside the paint
    ProcessEvents();
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0], QStringLiteral("Kvadrel|JPEG error #%1.").arg(JERR_BAD_HUFF_TABLE));

    const QImage first = Shot();
    window->photoImage->Widget()->repaint();
    const QImage second = Shot();
    ProcessEvents();
    EXPECT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(first, second);

    // What was decoded, here the whole photo, is what the preview shows.
    const QImage& bitmap = shown->Whole();
    ASSERT_EQ(bitmap.size(), QSize(96, 64));
    EXPECT_LT(MeanAbsDiff(bitmap.convertToFormat(QImage::Format_RGB888), PhotoLikeImage(96, 64)), 4.0);
    const QRect photo = Photo();
    const QImage expected = bitmap.convertToFormat(QImage::Format_RGB32)
                                .scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanAbsDiff(second.copy(photo), expected), 2.5);
    EXPECT_TRUE(IsBevel(second, Opening(), 3, dark, light, second.rect()));
}

// A camera's portrait shot is stored on its side with an EXIF orientation:
// the preview shows it upright, each corner of the photo where it belongs,
// also when the opening is too large for a kept copy and the painter turns
// it.
TEST_F(PreviewTest, PhotoIsShownUprightAsItsOrientationSays)
{
    // Which stored quadrant (top left, top right, bottom left, bottom right)
    // shows in each corner of the upright photo, for EXIF values 1 to 8.
    const int shown[8][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
                             {0, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 2, 0}, {1, 3, 0, 2}};
    ShowStarted();
    const QImage stored = WideQuadrantImage();
    const QByteArray jpeg = EncodeJpeg(stored, 95, false);
    SetSizes("400", "400", "300", "200");
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(testing::Message() << "orientation " << value);
        window->SetPhoto(JpegPicture(WithExif(jpeg, ExifPayload(value, value > 4))));
        const QRect photo = Photo();
        const QImage shot = Shot();
        const QPoint corners[4] = {photo.topLeft(), photo.topRight(), photo.bottomLeft(), photo.bottomRight()};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(shot.pixel(corners[i]), kQuadrants[shown[value - 1][i]], 24))
                << "corner " << i << " is " << Hex(shot.pixel(corners[i])).toStdString();

        // The painter's turn, for openings too large to keep a copy of.
        const TPhotoOrientation orientation = TPhotoOrientation(value);
        const QSize upright = SwapsSides(orientation) ? QSize(32, 64) : QSize(64, 32);
        QImage painted(upright, QImage::Format_RGB32);
        QPainter painter(&painted);
        painter.setTransform(OrientationTransform(orientation, upright));
        painter.drawImage(QRect(QPoint(0, 0), stored.size()), stored);
        painter.end();
        EXPECT_EQ(painted, Oriented(stored, orientation).convertToFormat(QImage::Format_RGB32));
        for (int i = 0; i < 4; ++i) {
            const QPoint corner[4] = {{0, 0}, {upright.width() - 1, 0}, {0, upright.height() - 1},
                                      {upright.width() - 1, upright.height() - 1}};
            EXPECT_EQ(painted.pixel(corner[i]), kQuadrants[shown[value - 1][i]]) << "painted corner " << i;
        }
    }
}

// A photo saved in Adobe RGB shows its sRGB colours; one with a broken
// profile shows its numbers as they are.
TEST_F(PreviewTest, PhotoWithAColourProfileIsShownInSrgb)
{
    const QByteArray adobeRgb = ReadFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    QByteArray broken = adobeRgb;
    broken.truncate(broken.size() / 2);
    const QByteArray flat = EncodeJpeg(SolidImage(48, 32, QColor(60, 160, 60)), 100, false);
    struct {
        const char* name;
        QByteArray jpeg;
        QRgb shown;
    } const cases[] = {
        {"no profile", flat, qRgb(60, 160, 60)},
        {"Adobe RGB", WithIccProfile(flat, adobeRgb), qRgb(0, 161, 48)},
        {"Adobe RGB in chunks", WithIccProfile(flat, adobeRgb, 120), qRgb(0, 161, 48)},
        {"broken profile", WithIccProfile(flat, broken), qRgb(60, 160, 60)},
    };
    ShowStarted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetPhoto(JpegPicture(c.jpeg));
        const QImage shot = Shot();
        EXPECT_TRUE(IsFilled(shot, Photo(), c.shown, 3));
        EXPECT_TRUE(IsBevel(shot, Opening(), 3, dark, light, shot.rect())); // the mat's colours are not converted
    }
}

// A large photo is decoded at the scale the preview needs, not whole, and
// again, from the bytes the picture keeps, once the opening grows past what
// that copy covers; either way the preview looks like the whole photo
// stretched, in the part of it the window shows.
TEST_F(PreviewTest, ALargePhotoIsDecodedAtThePreviewsScaleAndAgainAsItGrows)
{
    ShowStarted();
    const QImage source = PhotoLikeImage(2400, 1600);
    const QByteArray jpeg = EncodeJpeg(source, 90, false);
    const QImage whole = JpegPicture(jpeg)->Whole().convertToFormat(QImage::Format_RGB32);
    window->SetPhoto(JpegPicture(jpeg));
    struct {
        const char *matWidth, *matHeight, *openingWidth, *openingHeight;
        QSize photo, decoded;
    } const cases[] = {
        {"400", "400", "280", "188", {274, 182}, {600, 400}},
        {"490", "470", "480", "380", {474, 374}, {600, 400}}, // still covered
        {"640", "470", "630", "420", {624, 414}, {1500, 1000}},
        {"400", "400", "280", "188", {274, 182}, {1500, 1000}}, // the larger copy serves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openingWidth);
        SetSizes(c.matWidth, c.matHeight, c.openingWidth, c.openingHeight);
        const QRect photo = Photo();
        ASSERT_EQ(photo.size(), c.photo);
        const QImage shot = Shot();
        EXPECT_EQ(window->photo->Decoded(QSize(1, 1)).size(), c.decoded);
        const QRect visible = photo & shot.rect();
        const QImage expected = whole.scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanAbsDiff(shot.copy(visible), expected.copy(visible.translated(-photo.topLeft()))), 2.5);
    }
    ProcessEvents();
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// A photo of each of the other formats, as stored and stored on its side
// with the format's own orientation: PNG's eXIf, WebP's EXIF, TIFF's tag,
// the turn of a HEIF or AVIF (applied by libheif, with an EXIF tag that
// must not turn it again). Each corner lands where the upright photo has it.
TEST_F(PreviewTest, PhotosOfEveryFormatAreShownUpright)
{
    // Which stored quadrant shows in each corner, for EXIF values 1, 6 and 8.
    const int asStored[4] = {0, 1, 2, 3}, turnedRight[4] = {2, 0, 3, 1}, turnedLeft[4] = {1, 3, 0, 2};
    const QImage stored = WideQuadrantImage();
    const QByteArray png = QtPhotoFile(stored, "png");
    const QByteArray webp = QtPhotoFile(stored, "webp", 100);
    auto heif = [](const QByteArray& bytes) { return PictureFromBytes(bytes, TPictureKind::Heif); };
    struct {
        const char* name;
        std::unique_ptr<TPicture> picture;
        const int (&shown)[4];
    } cases[] = {
        {"PNG", PictureFromBytes(png, TPictureKind::Png), asStored},
        {"PNG turned right", PictureFromBytes(WithPngChunk(png, "eXIf", ExifTiff(6)), TPictureKind::Png), turnedRight},
        {"GIF", PictureFromBytes(GifFile({stored}), TPictureKind::Gif), asStored},
        {"WebP turned left", PictureFromBytes(WithWebPChunks(webp, 64, 32, ExifTiff(8), {}), TPictureKind::WebP), turnedLeft},
        {"TIFF turned right", PictureFromBytes(OrientedTiff(stored, 6), TPictureKind::Tiff), turnedRight},
        {"HEIF", heif(HeifPhotoFile(stored, THeifCodec::Hevc)), asStored},
        {"HEIF turned right", heif(HeifPhotoFile(stored, THeifCodec::Hevc, 6, ExifTiff(6))), turnedRight},
        {"AVIF turned left", heif(HeifPhotoFile(stored, THeifCodec::Av1, 8, ExifTiff(8))), turnedLeft},
    };
    ShowStarted();
    SetSizes("400", "400", "300", "200");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetPhoto(std::move(c.picture));
        const QRect photo = Photo();
        const QImage shot = Shot();
        const QPoint corners[4] = {photo.topLeft(), photo.topRight(), photo.bottomLeft(), photo.bottomRight()};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(shot.pixel(corners[i]), kQuadrants[c.shown[i]], 24))
                << "corner " << i << " is " << Hex(shot.pixel(corners[i])).toStdString();
    }
    ProcessEvents();
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join('\n').toStdString();
}

// Photos of the other formats saved in Adobe RGB show their sRGB colours,
// as a JPEG does.
TEST_F(PreviewTest, PhotosOfEveryFormatInAdobeRgbAreShownInSrgb)
{
    const QByteArray profile = ReadFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    QImage flat = SolidImage(48, 32, QColor(60, 160, 60));
    QImage adobe = flat;
    adobe.setColorSpace(QColorSpace::fromIccProfile(profile));
    struct {
        const char* name;
        std::unique_ptr<TPicture> picture;
        int tolerance;
    } cases[] = {
        {"PNG", PictureFromBytes(QtPhotoFile(adobe, "png"), TPictureKind::Png), 3},
        {"WebP", PictureFromBytes(QtPhotoFile(adobe, "webp", 100), TPictureKind::WebP), 3},
        {"TIFF", PictureFromBytes(QtPhotoFile(adobe, "tiff"), TPictureKind::Tiff), 3},
        {"HEIF", PictureFromBytes(HeifPhotoFile(flat, THeifCodec::Hevc, 1, {}, profile), TPictureKind::Heif), 5},
    };
    ShowStarted();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetPhoto(std::move(c.picture));
        const QImage shot = Shot();
        EXPECT_TRUE(IsFilled(shot, Photo(), qRgb(0, 161, 48), c.tolerance));
    }
}
