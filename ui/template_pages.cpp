// The template at true size: one page of the tiled mat outline, with the
// marks that join it to its neighbours and the bar that shows whether the
// printer scaled it.
#include <algorithm>

#include "cutting_sheet_pages.h"

namespace {

const QColor kInk(Qt::black);
// The joining marks stand apart from the outline a framer draws after, in
// colour and on a grey printer alike.
const QColor kMarkInk(0, 80, 220);

constexpr double kOutlineMm = 0.3;
constexpr double kMarkLineMm = 0.2;
constexpr double kCrossRadiusMm = 3.5;  // inside the overlap, so each shows whole

TMmRect OnPageRect(const TTemplatePlan& plan, const TTemplatePage& page, const TMmRect& rect)
{
    const TMmPoint topLeft = OnPage(plan, page, {rect.left, rect.top});
    return {topLeft.x, topLeft.y, rect.width, rect.height};
}

void PaintTemplate(TSheetPainter& painter, const TTemplatePlan& plan, const TTemplatePage& page)
{
    painter.Clip(plan.content);
    for (const TMmLine& edge : plan.overlapEdges)
        painter.Line(OnPage(plan, page, edge.from), OnPage(plan, page, edge.to), kMarkLineMm, kMarkInk, Qt::DashLine);
    painter.Frame(OnPageRect(plan, page, plan.mat), kOutlineMm, kInk);
    painter.Frame(OnPageRect(plan, page, plan.opening), kOutlineMm, kInk);
    for (const TMmPoint& mark : plan.alignmentMarks)
        painter.Cross(OnPage(plan, page, mark), kCrossRadiusMm, kMarkLineMm, kMarkInk);
    painter.Unclip();
}

// The bar of kCheckBarMm with a tick each centimetre, "100 mm" under it.
void PaintCheckBar(TSheetPainter& painter, TMmPoint topLeft)
{
    constexpr double kTickMm = 2.5, kBarMm = 2;
    for (int cm = 0; cm * 10 <= kCheckBarMm; ++cm) {
        // The end ticks lie inside the bar's length.
        const double x = topLeft.x + std::min(std::max(cm * 10.0, kMarkLineMm / 2), kCheckBarMm - kMarkLineMm / 2);
        painter.Line({x, topLeft.y}, {x, topLeft.y + kTickMm}, kMarkLineMm, kInk);
    }
    painter.Fill({topLeft.x, topLeft.y + kTickMm, kCheckBarMm, kBarMm}, kInk);
    painter.Text({topLeft.x, topLeft.y + kTickMm + kBarMm + 0.5, kCheckBarMm, 5}, QStringLiteral("100 mm"), 9, true,
                 Qt::AlignHCenter | Qt::AlignTop);
}

void PaintFooter(TSheetPainter& painter, const TTemplatePlan& plan, const TTemplatePage& page, size_t index)
{
    const TMmRect& footer = plan.footer;
    const double top = footer.top + 2;
    painter.FittedText({footer.left, top, footer.width, 5},
                       QStringLiteral("Skabelon i fuld størrelse · række %1 af %2, kolonne %3 af %4 · side %5 af %6")
                           .arg(page.row + 1)
                           .arg(plan.rows)
                           .arg(page.column + 1)
                           .arg(plan.columns)
                           .arg(static_cast<qulonglong>(index) + 2)
                           .arg(static_cast<qulonglong>(plan.pages.size()) + 1),
                       9, true);
    if (plan.pages.size() > 1)
        painter.FittedText({footer.left, top + 5, footer.width, 5},
                           QStringLiteral("Siderne overlapper %1 mm mellem de stiplede linjer: klip den ene side "
                                          "til langs kanten, læg krydsene over hinanden og tape siderne sammen.")
                               .arg(kTemplateOverlapMm),
                           8);
    const double barTop = top + 11;
    PaintCheckBar(painter, {footer.left, barTop});
    const double noteLeft = footer.left + kCheckBarMm + 5;
    const TMmRect note{noteLeft, barTop, footer.Right() - noteLeft, 4};
    painter.FittedText(note, QStringLiteral("Mål stregen med en lineal."), 8);
    painter.FittedText({note.left, note.top + 4, note.width, 4},
                       QStringLiteral("Er den ikke 100 mm, er siden skaleret:"), 8);
    painter.FittedText({note.left, note.top + 8, note.width, 4}, QStringLiteral("udskriv i 100 % (faktisk størrelse)."),
                       8);
}

}  // namespace

void PaintTemplatePage(TSheetPainter& painter, const TTemplatePlan& plan, size_t index)
{
    const TTemplatePage& page = plan.pages[index];
    PaintTemplate(painter, plan, page);
    PaintFooter(painter, plan, page, index);
}
