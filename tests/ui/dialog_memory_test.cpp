// The real dialogs of "Nyt billede", the mat and the cutting sheet, run
// against a private user config folder that already holds Qt's shared
// settings of another program (its custom colours, its file dialog history).
// The dialogs remember what they should within the run, and afterwards the
// folder is byte for byte as it was: the program writes no file there.
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "controls/application.h"
#include "controls/platform_seams.h"
#include "jpeg_encode.h"
#include "main_window.h"

namespace {

// Set up in main, before Qt looks for the user's settings.
QTemporaryDir* configFolder = nullptr;

const char kOtherProgramsSettings[] =
    "[FileDialog]\n"
    "history=file:///home/anna/Billeder/ferie\n"
    "lastVisited=file:///home/anna/Billeder\n"
    "qtVersion=6.4.2\n"
    "viewMode=Detail\n"
    "\n"
    "[Qt]\n"
    "customColors\\0=4294901760\n"
    "customColors\\1=4278255360\n"
    "customColors\\2=4278190335\n";

// Every file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const QString& folder)
{
    std::map<std::string, std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path).toStdString()] = file.readAll().toStdString();
    }
    return files;
}

// Answers the next modal dialog of type Dialog from inside its event loop,
// as a person would, with `answer`. `answered` tells whether the answer
// closed the dialog; one that stays open is cancelled, so that the test
// fails instead of waiting for a person.
template <typename Dialog>
void AnswerNextDialog(std::function<void(Dialog&)> answer, bool& answered)
{
    answered = false;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, &answered] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
        answered = !dialog->isVisible();
        if (!answered)
            dialog->reject();
    });
    timer->start(10);
}

QList<QColor> CustomColors()
{
    QList<QColor> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colors << QColorDialog::customColor(i);
    return colors;
}

TEST(DialogMemory, StaysInTheRunAndOutOfQtsSharedSettings)
{
    const QString config = configFolder->path();
    QFile conf(config + QStringLiteral("/QtProject.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(kOtherProgramsSettings);
    conf.close();
    const std::map<std::string, std::string> before = Snapshot(config);

    QTemporaryDir photos;
    ASSERT_TRUE(photos.isValid());
    const QString photo = photos.filePath(QStringLiteral("foto.jpg"));
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    QFile photoFile(photo);
    ASSERT_TRUE(photoFile.open(QIODevice::WriteOnly));
    photoFile.write(EncodeJpeg(image, 90, false));
    photoFile.close();

    QStringList errorBoxes;
    Seams().errorBox = [&](const QString&, const QString& text, bool) { errorBoxes << text; };
    // The window never comes to its settings file here.
    const std::string settings = photos.filePath(QStringLiteral("Kvadrel.ini")).toStdString();
    auto window = std::make_unique<TMainWindow>(TSettingsPlace{[settings] { return settings; }, [settings] { return settings; }});
    window->Show();
    QWidget* const choosePhoto = [&]() -> QWidget* {
        for (QPushButton* button : window->Client()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Nyt billede"))
                return button;
        }
        return nullptr;
    }();
    ASSERT_NE(choosePhoto, nullptr);
    const QColor chosen(10, 20, 30);
    bool answered = false;

    // First use of the colour dialog: no colour chosen, no custom colours
    // (not the other program's); the user adds one and confirms.
    QList<QColor> customAtFirstUse;
    AnswerNextDialog<QColorDialog>(
        [&](QColorDialog& dialog) {
            customAtFirstUse = CustomColors();
            dialog.setCurrentColor(chosen);
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text().contains(QStringLiteral("Custom")))
                    button->click();
            }
            dialog.accept();
        },
        answered);
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(answered);
    EXPECT_EQ(customAtFirstUse, QList<QColor>(QColorDialog::customCount(), QColor(Qt::white)));
    EXPECT_EQ(window->matPanel->Color(), chosen);

    // Second use: it opens at the colour confirmed last and still has the
    // custom colour added in this run.
    QColor offered;
    QList<QColor> customAtSecondUse;
    AnswerNextDialog<QColorDialog>(
        [&](QColorDialog& dialog) {
            offered = dialog.currentColor();
            customAtSecondUse = CustomColors();
            dialog.reject();
        },
        answered);
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(answered);
    EXPECT_EQ(offered, chosen);
    EXPECT_TRUE(customAtSecondUse.contains(chosen));

    // The file dialog: a photo chosen, then offered again at the next use.
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog& dialog) {
            // Typed into the file name field, as a person would: selectFile
            // leaves a focused field alone, and whether the field has the
            // focus yet depends on when the window system activates the
            // dialog.
            auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(fileName, nullptr);
            fileName->setText(photo);
            static_cast<QDialog&>(dialog).accept();  // what its Open button does
        },
        answered);
    QTest::mouseClick(choosePhoto, Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_EQ(window->state.photoFile, photo.toStdString());
    EXPECT_EQ(window->photoWidthEdit->Text(), QStringLiteral("30"));
    QStringList offeredFiles;
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog& dialog) {
            offeredFiles = dialog.selectedFiles();
            dialog.reject();
        },
        answered);
    QTest::mouseClick(choosePhoto, Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_EQ(offeredFiles, QStringList(photo));

    // The cutting sheet's save dialog: its title, the photo's folder, and a
    // name typed without an extension saved as a PDF.
    QString title, offeredFolder;
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            offeredFolder = dialog.directory().absolutePath();
            auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(fileName, nullptr);
            fileName->setText(QStringLiteral("ark"));
            static_cast<QDialog&>(dialog).accept();
        },
        answered);
    window->SaveCuttingSheetPdf(window.get());
    ASSERT_TRUE(answered);
    EXPECT_EQ(title, QStringLiteral("Gem skæreark som PDF"));
    EXPECT_EQ(offeredFolder, QDir(photos.path()).absolutePath());
    EXPECT_TRUE(QFile::exists(photos.filePath(QStringLiteral("ark.pdf"))));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();

    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(Snapshot(config), before);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    configFolder = &folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    int result = 0;
    {
        QApplication qtApplication(argc, argv);
        TApplication application;
        application.SetTitle(QStringLiteral("Kvadrel"));
        result = RUN_ALL_TESTS();
    }
    return result;
}
