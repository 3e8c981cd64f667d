#pragma once
// The two kinds of page of the cutting sheet.
#include <cstddef>

#include "cutting_sheet.h"
#include "cutting_template.h"
#include "sheet_painter.h"

// Page 1: the sizes, the placement, the three measures large, a diagram of
// the mat scaled to fit, the photo, the date, and where the template follows
// or why there is none.
void PaintSheetPage(TSheetPainter& painter, const TCuttingSheet& sheet, const TTemplatePlan& plan);

// The template's page `index` of plan.pages, at true size, with its place,
// the marks that join it to its neighbours and the check bar.
void PaintTemplatePage(TSheetPainter& painter, const TTemplatePlan& plan, size_t index);

