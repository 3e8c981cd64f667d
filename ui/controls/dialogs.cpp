#include "dialogs.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>

#include "platform_seams.h"

bool TOpenDialog::Execute() { return Seams().openDialog(*this); }

bool TColorDialog::Execute() { return Seams().colorDialog(*this); }

bool TSaveDialog::Execute() { return Seams().saveDialog(*this); }

void TPrintPreviewDialog::Execute()
{
    QPrinter printer(QPrinter::HighResolution);
    // A printer of the system's brings its own paper; the PDF printer of a
    // system without printers would take the locale's, A4 is Denmark's.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    printer.setPageMargins(QMarginsF(std::max(Margins.left(), least.left()), std::max(Margins.top(), least.top()),
                                     std::max(Margins.right(), least.right()),
                                     std::max(Margins.bottom(), least.bottom())),
                           QPageLayout::Millimeter);
    Seams().printPreviewDialog(*this, printer);
}
