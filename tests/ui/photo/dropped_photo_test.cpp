// A photo dropped on the window: anywhere on it, it loads as "Nyt billede"
// loads a chosen file; a drop without a local file is refused and changes
// nothing. The drops are sent as the window system delivers them: a drag
// entering a control, then the drop.
#include <jerror.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

#include "graphic.h"
#include "jpeg_encode.h"
#include "window_fixture.h"

namespace {

class DroppedPhotoTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        StartUp();  // without settings: the lock is on
        window->Show();
        ProcessEvents();
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString WriteJpeg(const QString& name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(60, 120, 180));
        return Write(name, EncodeJpeg(image, 90, false));
    }

    struct Answer {
        bool entered;  // the cursor showed the drop would be taken
        bool dropped;
        Qt::DropAction action;
    };

    // Drags the data onto the control and drops it there; then lets the
    // window handle what the drop left for it.
    Answer Drop(QWidget* target, const QMimeData& data, Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction)
    {
        const QPointF at(2, 2);
        QDragEnterEvent enter(at.toPoint(), possible, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ProcessEvents();
        return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
    }

    Answer Drop(QWidget* target, const QList<QUrl>& urls, Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction)
    {
        // As a file manager drags files: their addresses, and their paths
        // as text besides, which a text field would take.
        QMimeData data;
        data.setUrls(urls);
        QStringList paths;
        for (const QUrl& url : urls)
            paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        data.setText(paths.join(QLatin1Char('\n')));
        return Drop(target, data, possible);
    }

    static QUrl File(const QString& path) { return QUrl::fromLocalFile(path); }

    QStringList Outputs() const
    {
        return {window->photoWidthEdit->Text(), window->photoHeightEdit->Text(), window->photoRatioLabel->Caption(),
                window->photoWidthMmLabel->Caption(), window->openingHeightEdit->Text()};
    }

    QTemporaryDir folder;
};

}  // namespace

// Wherever it lands, on a field, the usage text, the photo or the window's
// empty background, a dropped photo shows its figures, the locked opening
// follows it, the path is kept, and the dialog offers it next.
TEST_F(DroppedPhotoTest, ADroppedPhotoLoadsAsAChosenOneWhereverItLands)
{
    window->ToggleUsageText(window.get());  // shown, so that it can take the drop
    const struct {
        const char* where;
        QWidget* target;
        int width, height;
        QStringList outputs;
    } cases[] = {
        {"a size field", window->matWidthEdit->Widget(), 400, 200, {"400", "200", "2.00", " 33.9", "140"}},
        {"the usage text", static_cast<QPlainTextEdit*>(window->usageMemo->Widget())->viewport(), 402, 600,
         {"402", "600", "0.67", " 34.0", "418"}},
        {"the photo", window->photoImage->Widget(), 75, 50, {"75", "50", "1.50", "  6.3", "187"}},
        {"the background", window->Client(), 2000, 150, {"2000", "150", "13.33", "169.3", "21"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QString path = WriteJpeg(QStringLiteral("%1x%2.jpg").arg(c.width).arg(c.height), c.width, c.height);
        const QString fieldText = window->matWidthEdit->Text();
        const Answer answer = Drop(c.target, {File(path)});
        EXPECT_TRUE(answer.entered);
        EXPECT_TRUE(answer.dropped);
        EXPECT_EQ(answer.action, Qt::CopyAction);  // never a move: the file stays where it is
        EXPECT_EQ(Outputs(), c.outputs);
        EXPECT_EQ(window->state.photoFile, path.toStdString());
        EXPECT_EQ(window->matWidthEdit->Text(), fieldText);  // nothing dropped into the text
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
    EXPECT_EQ(openDialogRuns, 0);

    window->ChoosePhoto(window.get());  // cancelled
    EXPECT_EQ(offeredFileName, window->state.photoFile.c_str());
}

// Of several, the first local file that is no folder; the addresses and
// folders before it are passed over.
TEST_F(DroppedPhotoTest, OfSeveralTheFirstFileIsLoaded)
{
    const QString first = WriteJpeg(QStringLiteral("først.jpg"), 300, 100);
    const QString second = WriteJpeg(QStringLiteral("anden.jpg"), 100, 300);
    const Answer answer = Drop(window->Client(), {QUrl(QStringLiteral("https://example.org/foto.jpg")),
                                                  File(folder.path()), File(first), File(second)});
    EXPECT_TRUE(answer.dropped);
    EXPECT_EQ(window->state.photoFile, first.toStdString());
    EXPECT_EQ(window->photoWidthEdit->Text(), "300");
}

// A drop that fails shows the same box as the dialog's choice would, once;
// the photo, its figures and the measures stay, and the path is kept. A path
// longer than the settings file holds is refused with its own word.
TEST_F(DroppedPhotoTest, AFailedDropShowsWhyAndKeepsThePhoto)
{
    ASSERT_TRUE(Drop(window->Client(), {File(WriteJpeg(QStringLiteral("foto.jpg"), 300, 200))}).dropped);
    const TPicture* picture = window->photo.get();
    const QStringList outputs = Outputs();
    const std::string kept = window->state.photoFile;
    const QString longPath = folder.filePath(QString(2100, QLatin1Char('a')) + QStringLiteral(".jpg"));
    const struct {
        QString path;
        QString shown;
        std::string photoFile;
    } cases[] = {
        {longPath,
         QStringLiteral("Cannot keep a path of more than 2047 bytes (this one has %1)").arg(longPath.toLocal8Bit().size()),
         kept},
        {Write(QStringLiteral("tekst.jpg"), "Ikke et foto.\n"), "JPEG error #" + QString::number(JERR_NO_SOI) + ".",
         folder.filePath(QStringLiteral("tekst.jpg")).toStdString()},
        {Write(QStringLiteral("noter.txt"), "Ikke et foto.\n"), QStringLiteral("Unknown picture file extension (.txt)"),
         folder.filePath(QStringLiteral("noter.txt")).toStdString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.left(80).toStdString());
        errorBoxes.clear();
        window->state.matWidth = -1;  // a recomputation would set it back from the field
        const Answer answer = Drop(window->Client(), {File(c.path)});
        EXPECT_TRUE(answer.dropped);
        EXPECT_EQ(errorBoxes, QStringList("Kvadrel|" + c.shown));
        EXPECT_EQ(window->photo.get(), picture);
        EXPECT_EQ(Outputs(), outputs);
        EXPECT_EQ(window->state.matWidth, -1);
        EXPECT_EQ(window->state.photoFile, c.photoFile);
    }
}

// The cursor says no, and nothing changes: not an address, nor a folder, nor
// text, nor a drop that only a move would take, which would cost the source
// its file.
TEST_F(DroppedPhotoTest, ADropWithoutALocalFileIsRefused)
{
    const QString photo = WriteJpeg(QStringLiteral("foto.jpg"), 300, 200);
    QMimeData text;
    text.setText(photo);
    QMimeData address;
    address.setUrls({QUrl(QStringLiteral("https://example.org/foto.jpg"))});
    QMimeData folderOnly;
    folderOnly.setUrls({File(folder.path())});
    QMimeData photoFile;
    photoFile.setUrls({File(photo)});
    const struct {
        const char* what;
        const QMimeData* data;
        Qt::DropActions possible;
    } cases[] = {
        {"text", &text, Qt::CopyAction},
        {"an address", &address, Qt::CopyAction},
        {"a folder", &folderOnly, Qt::CopyAction},
        {"a move only", &photoFile, Qt::MoveAction},
    };
    const QStringList outputs = Outputs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (QWidget* target : {window->Client(), window->matWidthEdit->Widget()}) {
            const Answer answer = Drop(target, *c.data, c.possible);
            EXPECT_FALSE(answer.entered);
            EXPECT_FALSE(answer.dropped);
        }
        EXPECT_EQ(Outputs(), outputs);
        EXPECT_EQ(window->state.photoFile, "");
        EXPECT_EQ(window->matWidthEdit->Text(), "400");
    }
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// Only the window takes drops, so that none of its controls takes a file's
// name as text instead.
TEST_F(DroppedPhotoTest, OnlyTheWindowTakesDrops)
{
    EXPECT_TRUE(window->Window()->acceptDrops());
    for (const QWidget* control : window->Window()->findChildren<QWidget*>())
        EXPECT_FALSE(control->acceptDrops()) << control->metaObject()->className();
}
