// "Udskriv skæreark…" and "Gem skæreark som PDF…": the cutting sheet on a
// printer, or in a PDF file.
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include "cutting_sheet.h"
#include "cutting_sheet_printing.h"
#include "main_window.h"

namespace {

// skæreark.pdf in the folder of the photo the preview shows, or in the home
// folder while it shows the sample photo or the photo's folder has gone.
QString OfferedPdfPath(const TWindowState& state)
{
    QString folder = QDir::homePath();
    if (!state.shownPhotoFile.empty()) {
        const QFileInfo photo(QString::fromLocal8Bit(state.shownPhotoFile.c_str()));
        if (photo.absoluteDir().exists())
            folder = photo.absolutePath();
    }
    return QDir(folder).filePath(QStringLiteral("skæreark.pdf"));
}

}  // namespace

void TMainWindow::PrintCuttingSheet(TObject*)
{
    // Taken once: the preview and the printout show the same sheet.
    const TCuttingSheet sheet = CuttingSheetOf(*this, QDate::currentDate());
    sheetPrintDialog->OnPaintRequest = [sheet](QPrinter& printer) { PaintCuttingSheet(printer, sheet); };
    sheetPrintDialog->Execute();
}

void TMainWindow::SaveCuttingSheetPdf(TObject*)
{
    sheetPdfDialog->FileName = OfferedPdfPath(state);
    if (!sheetPdfDialog->Execute())
        return;
    QString path = sheetPdfDialog->FileName;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + sheetPdfDialog->DefaultExt;
    WriteCuttingSheetPdf(path, CuttingSheetOf(*this, QDate::currentDate()));
}
