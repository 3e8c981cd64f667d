/*
 * Paints the sheet on any paged device and, for a PDF, sets up an A4 writer over a QSaveFile. The
 * template plan is cut to the device's own paintable size, so a printer and the PDF each get pages
 * that fit them.
 */
#include "cutting_sheet_printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include "cutting_sheet_pages.h"
#include "exception.h"

void PaintCuttingSheet(QPagedPaintDevice& device, const TCuttingSheet& sheet)
{
    TSheetPainter painter(device);
    const TTemplatePlan plan = PlanTemplate(sheet.shape, painter.Width(), painter.Height());
    PaintSheetPage(painter, sheet, plan);
    // NewPage comes before each template page, so the sheet page is first and no blank page
    // follows the last.
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        painter.NewPage();
        PaintTemplatePage(painter, plan, i);
    }
    painter.Finish();
}

namespace {

Exception WriteError(const QString& path, const QString& reason)
{
    return Exception(QStringLiteral("Unable to write to %1 (%2)").arg(path, reason).toLocal8Bit().toStdString());
}

}  // namespace

void WriteCuttingSheetPdf(const QString& path, const TCuttingSheet& sheet)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(path, file.errorString());
    {
        // The writer lives in this block, so it is gone before commit renames the file. On A4 with
        // 10 mm margins it paints on 190 by 277 mm.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Kvadrel skæreark"));
        writer.setCreator(QStringLiteral("Kvadrel v" KVADREL_VERSION));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(kSheetMarginMm, kSheetMarginMm, kSheetMarginMm, kSheetMarginMm),
                              QPageLayout::Millimeter);
        PaintCuttingSheet(writer, sheet);
    }
    // An error on the way (a full disk) shows here; the file then stays as
    // it was, or absent.
    if (!file.commit())
        throw WriteError(path, file.errorString());
}
