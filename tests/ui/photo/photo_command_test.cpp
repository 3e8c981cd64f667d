// The photo of the window: "Nyt billede", the photo loaded at start-up, and
// the figures shown beside it.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <fstream>

#include "controls/dialogs.h"
#include "picture.h"
#include "jpeg_encode.h"
#include "jpeg_test_data.h"
#include "photo_files.h"
#include "picture_extensions.h"
#include "window_fixture.h"

namespace {

QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(180, 120, 60));
    return image;
}

uint8_t At(const QByteArray& bytes, qsizetype i) { return static_cast<uint8_t>(bytes[i]); }

// A progressive JPEG with a Huffman table of more codes than can exist placed
// after its first scan: the header reads well, decoding fails on the table.
QByteArray DamagedJpeg(int width, int height)
{
    QByteArray jpeg = EncodeJpeg(Photo(width, height), 90, true);
    qsizetype at = 2;
    while (At(jpeg, at + 1) != 0xDA)
        at += 2 + (At(jpeg, at + 2) << 8 | At(jpeg, at + 3));
    at += 2 + (At(jpeg, at + 2) << 8 | At(jpeg, at + 3));
    // The scan's data runs to the first marker that is neither a stuffed
    // byte nor a restart.
    while (!(At(jpeg, at) == 0xFF && At(jpeg, at + 1) != 0 && (At(jpeg, at + 1) & 0xF8) != 0xD0))
        ++at;
    QByteArray table("\xFF\xC4\x00\x13\x00", 5);
    table.append(16, '\xFF');
    return jpeg.insert(at, table);
}

// A placeable Windows metafile: the 22-byte placeable header and an 18-byte
// metafile header without records.
QByteArray PlaceableMetafile(int16_t right, int16_t bottom, uint16_t unitsPerInch, bool goodChecksum)
{
    QByteArray bytes;
    auto word = [&](uint16_t value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    };
    const uint16_t header[] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(right), static_cast<uint16_t>(bottom),
                               unitsPerInch, 0, 0};
    uint16_t checksum = 0;
    for (uint16_t w : header) {
        word(w);
        checksum ^= w;
    }
    word(goodChecksum ? checksum : static_cast<uint16_t>(checksum ^ 1));
    for (int w : {1, 9, 0x0300, 9, 0, 0, 0, 0, 0})
        word(static_cast<uint16_t>(w));
    return bytes;
}

}  // namespace

class PhotoCommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString WriteJpeg(const QString& name, int width, int height) const
    {
        return Write(name, EncodeJpeg(Photo(width, height), 90, false));
    }

    // The settings file of the next start names this photo.
    void StoreInSettings(const QString& path) const
    {
        WriteSettings("[Foto]\nbilledfil=" + path.toStdString() + "\n");
    }

    void Choose(const QString& path)
    {
        openDialogAnswer = path;
        QTest::mouseClick(Captioned("Nyt billede"), Qt::LeftButton);
    }

    void Cancel()
    {
        openDialogAnswer.reset();
        QTest::mouseClick(Captioned("Nyt billede"), Qt::LeftButton);
    }

    // The photo width and height fields, the ratio and the printed width.
    QStringList Outputs() const
    {
        return {window->photoWidthEdit->Text(), window->photoHeightEdit->Text(), window->photoRatioLabel->Caption(),
                window->photoWidthMmLabel->Caption()};
    }

    QTemporaryDir folder;
};

TEST_F(PhotoCommandTest, ChosenPhotoShowsItsFiguresAndTheLockFollowsIt)
{
    StartUp();  // without settings: the lock is on
    ASSERT_TRUE(window->lockRatioCheck->Checked());
    const QString path = WriteJpeg("foto.jpg", 400, 200);
    Choose(path);

    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(Outputs(), QStringList({"400", "200", "2.00", " 33.9"}));
    EXPECT_EQ(window->state.photoWidth, 400);
    EXPECT_EQ(window->state.photoHeight, 200);
    EXPECT_EQ(window->state.photoRatio, 2.0);
    EXPECT_EQ(window->photo->Width(), 400);
    EXPECT_EQ(window->photo->Height(), 200);
    EXPECT_EQ(window->state.photoFile, path.toStdString());
    EXPECT_EQ(window->openingHeightEdit->Text(), "140");  // 280 / 2, by the command's recomputation

    window->openingWidthEdit->SetText(QStringLiteral("301"));
    EXPECT_EQ(window->openingHeightEdit->Text(), "150");  // 150.5 to even
    window->openingWidthEdit->SetText(QStringLiteral("303"));
    EXPECT_EQ(window->openingHeightEdit->Text(), "152");  // 151.5 to even
}

TEST_F(PhotoCommandTest, FiguresOfChosenPhotos)
{
    const struct {
        const char* name;
        int width, height;
        const char* ratio;
        const char* millimetres;
    } cases[] = {
        {"a.jpg", 75, 50, "1.50", "  6.3"},       // 6.35 exactly, through a double
        {"b.jpg", 225, 150, "1.50", " 19.1"},     // 19.05 exactly
        {"c.jpg", 402, 600, "0.67", " 34.0"},     // portrait
        {"d.jpeg", 2000, 150, "13.33", "169.3"},  // wider than four places
        {"E.JPG", 1, 1, "1.00", "  0.1"},         // capitals are accepted
    };
    StartUp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteJpeg(QString::fromLatin1(c.name), c.width, c.height);
        Choose(path);
        EXPECT_TRUE(errorBoxes.isEmpty());
        EXPECT_EQ(Outputs(), QStringList({QString::number(c.width), QString::number(c.height),
                                          QString::fromLatin1(c.ratio), QString::fromLatin1(c.millimetres)}));
        EXPECT_EQ(window->state.photoFile, path.toStdString());
    }
}

// A camera's portrait shot, stored as 600 x 400 pixels with an EXIF
// orientation, is a portrait photo: its figures, its ratio and the lock are
// the upright ones, at start-up as after "Nyt billede". Without the tag, or
// with a broken one, it is the landscape photo its pixels are.
TEST_F(PhotoCommandTest, CameraPortraitShowsItsUprightFigures)
{
    const QByteArray stored = EncodeJpeg(Photo(600, 400), 90, false);
    const struct {
        const char* name;
        QByteArray jpeg;
        QStringList outputs;
        const char* openingHeight; // of the 280 wide opening, with the lock on
    } cases[] = {
        {"turned right", WithExif(stored, ExifPayload(6, false)), {"400", "600", "0.67", " 33.9"}, "420"},
        {"turned left, big-endian", WithExif(stored, ExifPayload(8, true)), {"400", "600", "0.67", " 33.9"}, "420"},
        {"upside down", WithExif(stored, ExifPayload(3, false)), {"600", "400", "1.50", " 50.8"}, "187"},
        {"no tag", stored, {"600", "400", "1.50", " 50.8"}, "187"},
        {"broken tag", WithExif(stored, ExifPayload(6, false).left(24)), {"600", "400", "1.50", " 50.8"}, "187"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("portræt.jpg", c.jpeg);
        StoreInSettings(path);
        StartUp();
        ASSERT_TRUE(window->lockRatioCheck->Checked());
        EXPECT_EQ(Outputs(), c.outputs) << "at start-up";
        EXPECT_EQ(window->openingHeightEdit->Text(), c.openingHeight);
        Choose(path);
        EXPECT_EQ(Outputs(), c.outputs) << "chosen";
        EXPECT_EQ(window->openingHeightEdit->Text(), c.openingHeight);
        EXPECT_TRUE(errorBoxes.isEmpty());
        std::remove(SettingsPath().c_str());
    }
}

// A failed load shows its box once; the photo, its figures and the measures
// stay as they were, and only the path is the new one.
TEST_F(PhotoCommandTest, FailedLoadsShowOnceAndKeepThePhoto)
{
    const QString notJpeg = Write("tekst.jpg", "This is a letter, not a photo.\n");
    const QString notBitmap = Write("ikke.bmp", QByteArray(40, 'x'));
    const QString shortIcon = Write("kort.ico", QByteArray(5, '\0'));
    const QString badChecksum = Write("forkert.wmf", PlaceableMetafile(1440, 960, 1440, false));
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {PathOf("mangler.jpg"), "Cannot open file " + PathOf("mangler.jpg") + "."},
        {PathOf("uden_endelse"), "Unknown picture file extension (.)"},
        {PathOf("foto.Psd"), "Unknown picture file extension (.Psd)"},
        {notJpeg, "JPEG error #" + QString::number(JERR_NO_SOI) + "."},
        {notBitmap, "Bitmap image is not valid."},
        {shortIcon, "Stream read error."},
        {badChecksum, "Metafile is not valid."},
        {Write("tekst.png", "This is a letter, not a photo.\n"), "PNG image is not valid."},
        {Write("tekst.HEIC", "This is a letter, not a photo.\n"), "HEIF image is not valid."},
    };
    StartUp();
    Choose(WriteJpeg("foto.jpg", 300, 200));
    ASSERT_TRUE(errorBoxes.isEmpty());
    const TPicture* picture = window->photo.get();
    const QStringList outputs = Outputs();
    const QString measures = window->topMeasureLabel->Caption();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        errorBoxes.clear();
        window->state.matWidth = -1;  // a recomputation would set it back from the field
        Choose(c.path);
        EXPECT_EQ(errorBoxes, QStringList("Kvadrel|" + c.shown));
        EXPECT_EQ(window->photo.get(), picture);
        EXPECT_EQ(window->state.photoWidth, 300);
        EXPECT_EQ(window->state.photoHeight, 200);
        EXPECT_EQ(window->state.photoRatio, 1.5);
        EXPECT_EQ(Outputs(), outputs);
        EXPECT_EQ(window->topMeasureLabel->Caption(), measures);
        EXPECT_EQ(window->state.matWidth, -1);
        EXPECT_EQ(window->state.photoFile, c.path.toStdString());
    }
}

TEST_F(PhotoCommandTest, DialogOffersTheNameConfirmedLast)
{
    const QString missing = PathOf("mangler.jpg");
    Cancel();
    EXPECT_EQ(offeredFileName, "");
    Choose(missing);  // fails, but was confirmed
    EXPECT_EQ(errorBoxes.size(), 1);
    Cancel();
    EXPECT_EQ(offeredFileName, missing);
    Cancel();
    EXPECT_EQ(offeredFileName, missing);
    EXPECT_EQ(openDialogRuns, 4);
}

// The start-up writes the millimetres straight from the extended value, the
// command through a double: at 75 pixels (6.35) the two differ; a cancelled
// dialog rewrites the label the command's way and recomputes.
TEST_F(PhotoCommandTest, MillimetresAtStartUpAndAfterACancelledDialog)
{
    const struct {
        int width;
        const char* atStartUp;
        const char* afterCommand;
    } cases[] = {
        {75, "  6.4", "  6.3"},
        {225, " 19.1", " 19.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        NewStart();
        const QString path = WriteJpeg(QStringLiteral("start%1.jpg").arg(c.width), c.width, 50);
        StoreInSettings(path);
        StartUp();
        EXPECT_EQ(window->photoWidthEdit->Text(), QString::number(c.width));
        EXPECT_EQ(window->photoWidthMmLabel->Caption(), c.atStartUp);
        EXPECT_EQ(window->state.photoFile, path.toStdString());

        window->state.matWidth = -1;
        Cancel();
        EXPECT_EQ(window->photoWidthMmLabel->Caption(), c.afterCommand);
        EXPECT_EQ(window->photoWidthEdit->Text(), QString::number(c.width));
        EXPECT_EQ(window->photoHeightEdit->Text(), "50");
        EXPECT_EQ(window->state.photoFile, path.toStdString());
        EXPECT_EQ(window->state.matWidth, 400);
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(PhotoCommandTest, FirstStartShowsTheSamplePhoto)
{
    StartUp();
    EXPECT_EQ(Outputs(), QStringList({"600", "402", "1.49", " 50.8"}));
    EXPECT_EQ(window->state.photoFile, "");
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// A stored photo that cannot be had leaves the sample photo, without a word,
// and the stored path stays for the next save.
TEST_F(PhotoCommandTest, StartUpKeepsTheSamplePhotoSilently)
{
    const QString cases[] = {
        PathOf("mangler.jpg"),
        Write("tekst.jpg", "This is a letter, not a photo.\n"),
        Write("kort.bmp", QByteArray("BM\0\0\0", 5)),  // shorter than the file header
        Write("tekst.webp", "This is a letter, not a photo.\n"),
        Write("tekst.avif", "This is a letter, not a photo.\n"),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        NewStart();
        const TPicture* sample = window->photo.get();
        StoreInSettings(path);
        StartUp();
        EXPECT_EQ(window->photo.get(), sample);
        EXPECT_EQ(Outputs(), QStringList({"600", "402", "1.49", " 50.8"}));
        EXPECT_EQ(window->state.photoFile, path.toStdString());
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// A picture without height has no ratio: no error, the figures show 0, and
// the lock keeps the opening's height.
TEST_F(PhotoCommandTest, PictureWithoutHeightHasNoRatio)
{
    const struct {
        QString path;
        QStringList outputs;
    } cases[] = {
        {Write("tom.jpg", {}), {"0", "0", "0.00", "  0.0"}},
        {Write("flad.wmf", PlaceableMetafile(1440, 0, 1440, true)), {"96", "0", "0.00", "  8.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        NewStart();
        StartUp();
        ASSERT_TRUE(window->lockRatioCheck->Checked());
        Choose(WriteJpeg("foto.jpg", 300, 200));
        EXPECT_EQ(window->openingHeightEdit->Text(), "187");

        window->state.matWidth = -1;
        Choose(c.path);
        EXPECT_EQ(Outputs(), c.outputs);
        EXPECT_EQ(window->state.photoRatio, 0.0);
        EXPECT_EQ(window->state.matWidth, 400);
        EXPECT_EQ(window->openingHeightEdit->Text(), "187");
        EXPECT_EQ(window->state.openingHeight, 187);

        NewStart();
        StoreInSettings(c.path);
        StartUp();
        EXPECT_EQ(Outputs(), c.outputs);
        EXPECT_EQ(window->state.photoRatio, 0.0);
        EXPECT_EQ(window->openingHeightEdit->Text(), "280");  // the default, kept by the lock
        EXPECT_EQ(window->state.openingHeight, 280);
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// Only the header is read at load; the damage shows when the preview first
// paints the photo, once.
TEST_F(PhotoCommandTest, DamagedJpegFailsWhenFirstPainted)
{
    StartUp();
    Choose(Write("skadet.jpg", DamagedJpeg(64, 48)));
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(window->photoWidthEdit->Text(), "64");
    EXPECT_EQ(window->photoHeightEdit->Text(), "48");

    window->Show();
    ProcessEvents();
    window->photoImage->Widget()->grab();
    ProcessEvents();
    EXPECT_EQ(errorBoxes, QStringList("Kvadrel|JPEG error #" + QString::number(JERR_BAD_HUFF_TABLE) + "."));
}

// A stored or chosen file too large for any photo (a hole of just over 1 GiB,
// taking no disk space): the start-up keeps the sample photo without a word;
// "Nyt billede" shows why and keeps the photo it had.
TEST_F(PhotoCommandTest, AFileTooLargeForAPhotoIsRefused)
{
    const QString huge = Write("enorm.jpg", QByteArray());
    ASSERT_TRUE(QFile::resize(huge, (qint64{1} << 30) + 1));

    StoreInSettings(huge);
    const TPicture* sample = window->photo.get();
    StartUp();
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(window->photo.get(), sample);
    EXPECT_EQ(Outputs(), QStringList({"600", "402", "1.49", " 50.8"}));
    EXPECT_EQ(window->state.photoFile, huge.toStdString());

    Choose(WriteJpeg("foto.jpg", 300, 200));
    const TPicture* photo = window->photo.get();
    Choose(huge);
    EXPECT_EQ(errorBoxes, QStringList("Kvadrel|File too large for a photo (over 256 MiB): " + huge + "."));
    EXPECT_EQ(window->photo.get(), photo);
    EXPECT_EQ(Outputs(), QStringList({"300", "200", "1.50", " 25.4"}));
    EXPECT_EQ(window->state.photoFile, huge.toStdString());
}

// Photos of every format, a landscape one and a portrait one stored the way
// its cameras and programs store it: on its side with the format's own
// orientation (PNG's eXIf, WebP's EXIF, TIFF's tag, HEIF's and AVIF's turn),
// or, in a GIF, upright. Figures, ratio and lock are as for a JPEG, at
// start-up as after "Nyt billede".
TEST_F(PhotoCommandTest, PhotosOfEveryFormatShowTheirFigures)
{
    const QImage landscape = Photo(600, 400);
    const QByteArray png = QtPhotoFile(landscape, "png");
    const QByteArray webp = QtPhotoFile(landscape, "webp");
    const QStringList wide = {"600", "400", "1.50", " 50.8"};
    const QStringList tall = {"400", "600", "0.67", " 33.9"};
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList outputs;
        const char* openingHeight; // of the 280 wide opening, with the lock on
    } cases[] = {
        {"foto.PNG", png, wide, "187"},
        {"portræt.png", WithPngChunk(png, "eXIf", ExifTiff(6)), tall, "420"},
        {"foto.gif", GifFile({landscape}), wide, "187"},
        {"portræt.GIF", GifFile({Photo(400, 600)}), tall, "420"},
        {"foto.WebP", webp, wide, "187"},
        {"portræt.webp", WithWebPChunks(webp, 600, 400, ExifTiff(8), {}), tall, "420"},
        {"foto.tif", QtPhotoFile(landscape, "tiff"), wide, "187"},
        {"portræt.TIFF", OrientedTiff(landscape, 6), tall, "420"},
        {"foto.HEIC", HeifPhotoFile(landscape, THeifCodec::Hevc), wide, "187"},
        {"portræt.heic", HeifPhotoFile(landscape, THeifCodec::Hevc, 6, ExifTiff(6)), tall, "420"},
        {"foto.avif", HeifPhotoFile(landscape, THeifCodec::Av1), wide, "187"},
        {"portræt.AVIF", HeifPhotoFile(landscape, THeifCodec::Av1, 8), tall, "420"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromUtf8(c.name), c.bytes);
        NewStart();
        StoreInSettings(path);
        StartUp();
        ASSERT_TRUE(window->lockRatioCheck->Checked());
        EXPECT_EQ(Outputs(), c.outputs) << "at start-up";
        EXPECT_EQ(window->openingHeightEdit->Text(), c.openingHeight);
        Choose(path);
        EXPECT_EQ(Outputs(), c.outputs) << "chosen";
        EXPECT_EQ(window->openingHeightEdit->Text(), c.openingHeight);
        EXPECT_EQ(window->state.photoFile, path.toStdString());
        std::remove(SettingsPath().c_str());
    }
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join('\n').toStdString();
}

// A photo whose pixels cannot be decoded, damaged or declaring more than
// can be decoded within the limits, loads with the figures of its header;
// why it shows no pixels is told once, when the preview first paints it.
TEST_F(PhotoCommandTest, UndecodablePhotosOfTheNewFormatsFailWhenFirstPainted)
{
    const QByteArray png = QtPhotoFile(Photo(640, 480), "png");
    const QByteArray tile = HeifPhotoFile(Photo(64, 64), THeifCodec::Hevc);
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList outputs;
        QString shown;
    } cases[] = {
        {"halv.png", png.left(png.size() / 2), {"640", "480", "1.33", " 54.2"}, "PNG image is not valid."},
        {"enorm.png", WithPngSize(png, 65535, 65535), {"65535", "65535", "1.00", "5548.6"},
         "PNG image is too large to show (65535 x 65535 pixels)"},
        {"gitter.heic", HeifGridFile(tile, 1, 1, 16384, 16384), {"16384", "16384", "1.00", "1387.2"},
         "HEIF image is too large to show (16384 x 16384 pixels)"},
    };
    StartUp();
    window->Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errorBoxes.clear();
        Choose(Write(QString::fromUtf8(c.name), c.bytes));
        EXPECT_TRUE(errorBoxes.isEmpty());
        EXPECT_EQ(Outputs(), c.outputs);
        ProcessEvents();
        window->photoImage->Widget()->grab();
        ProcessEvents();
        window->photoImage->Widget()->grab();
        ProcessEvents();
        EXPECT_EQ(errorBoxes, QStringList("Kvadrel|" + c.shown));
    }
}

namespace {

// The file names the real dialog's list shows once it has read `folder`
// and holds `count` of them.
QStringList ShownFiles(QFileDialog& dialog, int count)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (!model)
        return {QStringLiteral("no list of files")};
    QStringList names;
    (void)QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == count; }, 5000);
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->fileName(model->index(row, 0, view->rootIndex()));
    names.sort();
    return names;
}

}  // namespace

// The real dialog opens on "jpeg", which shows the files named *.jpg; its
// second entry, "Alle billeder", shows a file of every extension Kvadrel
// reads, whatever the letter case of its name (phones write IMG_0001.HEIC).
TEST_F(PhotoCommandTest, DialogOffersJpegFirstThenEveryPhoto)
{
    QStringList photos = {"FOTO.JPG"};
    int i = 0;
    for (const TPictureExtension& known : kPictureExtensions) {
        const QString extension = QString::fromLatin1(known.extension);
        photos << QStringLiteral("billede%1.%2").arg(i).arg(i % 2 ? extension.toUpper() : extension);
        ++i;
    }
    for (const QString& name : photos + QStringList{"brev.txt", "jpg", "foto.jpg.txt"})
        Write(name, "x");
    Seams().openDialog = RealSeams().openDialog;
    QStringList filters, onOpening, everyPhoto;
    QString selected;
    bool answered = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->setDirectory(folder.path());
        onOpening = ShownFiles(*dialog, 2);
        dialog->selectNameFilter(filters.value(1));
        everyPhoto = ShownFiles(*dialog, int(photos.size()));
        dialog->reject();
        answered = true;
    });
    timer->start(10);
    Cancel();
    ASSERT_TRUE(answered);

    QString patterns;
    for (const TPictureExtension& known : kPictureExtensions)
        patterns += (patterns.isEmpty() ? "*." : " *.") + QString::fromLatin1(known.extension);
    EXPECT_EQ(filters, QStringList({"jpeg (*.jpg)", "Alle billeder (" + patterns + ")"}));
    EXPECT_EQ(selected, "jpeg"); // the dialog shows the entries' names only
    EXPECT_EQ(onOpening, QStringList({"FOTO.JPG", "billede0.jpg"}));
    photos.sort();
    EXPECT_EQ(everyPhoto, photos);
}
