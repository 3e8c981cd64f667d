#pragma once
// The cutting sheet on paper: page 1 with the measures, then the template at
// true size over as many pages as it takes.
#include <QString>

#include "cutting_sheet.h"

class QPagedPaintDevice;

// The least margin round every page, in millimetres; a printer that needs
// more keeps its own.
constexpr double kSheetMarginMm = 10;

// Paints every page on a printer or PDF writer, in the page size and margins
// it has.
void PaintCuttingSheet(QPagedPaintDevice& device, const TCuttingSheet& sheet);

// Writes the sheet as a PDF of A4 pages at true size. The file is written
// beside and renamed over `path` once it is whole, so no part of one is ever
// left; throws Exception when it cannot be written.
void WriteCuttingSheetPdf(const QString& path, const TCuttingSheet& sheet);
