// Writes the cutting sheet of a window as a new start makes it, with a photo
// chosen through "Nyt billede" and the ratio locked, for the pictures of the
// sheet in docs/. Run by hand on the offscreen platform:
//
//     QT_QPA_PLATFORM=offscreen make_cutting_sheet photo.jpg skæreark.pdf
//     pdftoppm -r 60 -png -f 1 -l 2 skæreark.pdf docs/cutting-sheet
#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "controls/application.h"
#include "controls/dialogs.h"
#include "controls/platform_seams.h"
#include "cutting_sheet.h"
#include "cutting_sheet_printing.h"
#include "main_window.h"

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_cutting_sheet photo.jpg sheet.pdf\n");
        return 2;
    }
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));
    QTemporaryDir folder;
    const std::string settings = folder.filePath(QStringLiteral("Kvadrel.ini")).toStdString();
    const QString photo = QString::fromLocal8Bit(argv[1]);
    bool failed = false;
    Seams().errorBox = [&failed](const QString&, const QString& text, bool) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        failed = true;
    };
    Seams().openDialog = [&photo](TOpenDialog& dialog) {
        dialog.FileName = photo;
        return true;
    };

    const auto place = [settings] { return settings; };
    auto window = std::make_unique<TMainWindow>(TSettingsPlace{place, place});
    window->StartUp(window.get());
    window->ChoosePhoto(window.get());
    window->lockRatioCheck->SetChecked(true);
    if (failed)
        return 1;
    WriteCuttingSheetPdf(QString::fromLocal8Bit(argv[2]), CuttingSheetOf(*window, QDate::currentDate()));
    return 0;
}
