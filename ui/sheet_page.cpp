// Page 1 of the cutting sheet: what a framer takes to the bench.
#include <QStringList>
#include <algorithm>

#include "cutting_sheet_pages.h"
#include "measure_names.h"

namespace {

const QColor kInk(Qt::black);

// Whole millimetres, width first: 400 and 280 give "400 × 280 mm".
QString Size(int32_t width, int32_t height)
{
    return QString::number(width) + QStringLiteral(" × ") + QString::number(height) + QStringLiteral(" mm");
}

// Why the sheet has no template, in the user's words.
QString RefusalText(const TTemplatePlan& plan)
{
    // None breaks out to the empty string below; every other refusal returns its own sentence, and
    // TooManyPages fills in the pages needed and the page limit.
    switch (plan.refusal) {
    case TTemplateRefusal::None: break;
    case TTemplateRefusal::MatWithoutArea:
        return QStringLiteral("Ingen skabelon: passepartoutets bredde og højde skal være over 0 mm.");
    case TTemplateRefusal::OpeningWithoutArea:
        return QStringLiteral("Ingen skabelon: udskæringens bredde og højde skal være over 0 mm.");
    case TTemplateRefusal::OpeningLargerThanMat:
        return QStringLiteral("Ingen skabelon: udskæringen er større end passepartoutet.");
    case TTemplateRefusal::OpeningOutsideMat:
        return QStringLiteral("Ingen skabelon: med denne placering når udskæringen uden for passepartoutet.");
    case TTemplateRefusal::PageTooSmall:
        return QStringLiteral("Ingen skabelon: papirets printbare område er for lille til den.");
    case TTemplateRefusal::TooManyPages:
        return QStringLiteral("Ingen skabelon: den ville fylde %1 sider, og der udskrives højst %2.")
            .arg(plan.pagesNeeded)
            .arg(kMaxTemplatePages);
    }
    // Returned for None and for any value outside the cases above.
    return QString();
}

QString TemplateText(const TTemplatePlan& plan)
{
    // The sheet itself is page 1, so the template starts on page 2: one page reads "side 2", and
    // six pages read "side 2–7".
    const auto count = static_cast<qlonglong>(plan.pages.size());
    if (count == 1)
        return QStringLiteral("Skabelonen i fuld størrelse står på side 2.");
    return QStringLiteral("Skabelonen i fuld størrelse står på side 2–%1: %2 × %3 sider (rækker × kolonner), "
                          "der overlapper %4 mm.")
        .arg(count + 1)
        .arg(plan.rows)
        .arg(plan.columns)
        .arg(kTemplateOverlapMm);
}

// Whether the shape can be drawn: the template's refusals for the page and
// the page count leave a sound shape.
bool Drawable(const TTemplatePlan& plan)
{
    return plan.refusal == TTemplateRefusal::None || plan.refusal == TTemplateRefusal::PageTooSmall ||
           plan.refusal == TTemplateRefusal::TooManyPages;
}

// A measure's text on a white ground, centred on `at`.
void DimensionLabel(TSheetPainter& painter, TMmPoint at, const QString& text)
{
    constexpr double kPoints = 9;
    // The box is 1.5 mm wider than the text; its white fill blanks the dimension line behind the
    // label.
    const double width = painter.TextWidth(text, kPoints) + 1.5, height = painter.LineHeight(kPoints);
    const TMmRect box{at.x - width / 2, at.y - height / 2, width, height};
    painter.Fill(box, Qt::white);
    painter.Text(box, text, kPoints, false, Qt::AlignCenter);
}

// The mat scaled to fit `box`, the opening in place, and the three measures
// on dimension lines.
void PaintDiagram(TSheetPainter& painter, const TCuttingSheet& sheet, const TMmRect& box)
{
    const TTemplateShape& shape = sheet.shape;
    // The smaller ratio keeps the whole mat inside the box: a 180 × 120 mm box and a 400 × 400 mm
    // mat give min(0.45, 0.3) = 0.3, so the mat is drawn 120 × 120 mm.
    const double scale = std::min(box.width / shape.matWidth, box.height / shape.matHeight);
    // Centred in the box: in that example the mat starts 30 mm in from the box's left and fills
    // its full height.
    const TMmRect mat{box.left + (box.width - shape.matWidth * scale) / 2,
                      box.top + (box.height - shape.matHeight * scale) / 2, shape.matWidth * scale,
                      shape.matHeight * scale};
    // The opening's offsets are measured from the mat's top-left corner and scaled by the same
    // factor.
    const TMmRect opening{mat.left + shape.openingLeft * scale, mat.top + shape.openingTop * scale,
                          shape.openingWidth * scale, shape.openingHeight * scale};
    painter.Frame(mat, 0.5, kInk);
    painter.Frame(opening, 0.5, kInk);

    // The arrows run along the opening's centre lines, each spanning the gap from a mat edge to
    // the opening edge facing it.
    const double middleX = opening.left + opening.width / 2, middleY = opening.top + opening.height / 2;
    constexpr double kLine = 0.2;
    painter.Arrow({middleX, mat.top}, {middleX, opening.top}, kLine, kInk);
    painter.Arrow({middleX, opening.Bottom()}, {middleX, mat.Bottom()}, kLine, kInk);
    painter.Arrow({mat.left, middleY}, {opening.left, middleY}, kLine, kInk);
    painter.Arrow({opening.Right(), middleY}, {mat.Right(), middleY}, kLine, kInk);
    // Each label sits at the middle of its gap; the left and right gaps both show the side
    // measure.
    DimensionLabel(painter, {middleX, (mat.top + opening.top) / 2}, sheet.topMeasure);
    DimensionLabel(painter, {middleX, (opening.Bottom() + mat.Bottom()) / 2}, sheet.bottomMeasure);
    DimensionLabel(painter, {(mat.left + opening.left) / 2, middleY}, sheet.sideMeasure);
    DimensionLabel(painter, {(opening.Right() + mat.Right()) / 2, middleY}, sheet.sideMeasure);
}

// The photo's thumbnail and its figures beside it.
void PaintPhoto(TSheetPainter& painter, const TCuttingSheet& sheet, const TMmRect& box)
{
    double textLeft = box.left;
    if (!sheet.photoThumbnail.isNull()) {
        const double width = sheet.photoThumbnail.width(), height = sheet.photoThumbnail.height();
        // Both ratios use box.height, so the thumbnail fits a square of the strip's height: a 160
        // × 120 thumbnail in a 40 mm strip is scaled by 0.25 to 40 × 30 mm.
        const double scale = std::min(box.height / width, box.height / height);
        painter.Image({box.left, box.top, width * scale, height * scale}, sheet.photoThumbnail);
        // The text starts one strip-height plus 5 mm to the right, whatever the thumbnail's shape.
        textLeft += box.height + 5;
    }
    const QStringList lines = {
        QStringLiteral("Foto: ") + sheet.photoName,
        sheet.photoWidthPixels + QStringLiteral(" × ") + sheet.photoHeightPixels + QStringLiteral(" px"),
        sheet.photoWidthMm + QStringLiteral(" mm @ 300 dpi"),
        QStringLiteral("Forhold ") + sheet.photoRatio,
    };
    constexpr double kPoints = 10;
    const double lineHeight = painter.LineHeight(kPoints) * 1.2;
    for (int i = 0; i < lines.size(); ++i)
        painter.FittedText({textLeft, box.top + i * lineHeight, box.Right() - textLeft, lineHeight}, lines[i],
                           kPoints, i == 0);
}

}  // namespace

void PaintSheetPage(TSheetPainter& painter, const TCuttingSheet& sheet, const TTemplatePlan& plan)
{
    const double width = painter.Width(), height = painter.Height();
    // A cursor down the page: each block below is drawn at y and then moves it past itself plus a
    // gap.
    double y = 0;

    const double titleHeight = painter.LineHeight(22, true);
    // The title takes the left 65 % of the width and the date is right-aligned in the remaining 35
    // %, each shrunk to fit its share.
    painter.FittedText({0, y, width * 0.65, titleHeight}, QStringLiteral("Kvadrel skæreark"), 22, true);
    painter.FittedText({width * 0.65, y, width * 0.35, titleHeight}, SheetDateText(sheet.date), 11, false,
                       Qt::AlignRight | Qt::AlignVCenter);
    y += titleHeight + 5;

    const double lineHeight = painter.LineHeight(11) * 1.25;
    const QStringList lines = {
        QStringLiteral("Passepartout (bredde × højde): ") + Size(sheet.shape.matWidth, sheet.shape.matHeight),
        QStringLiteral("Udskæring (bredde × højde): ") + Size(sheet.shape.openingWidth, sheet.shape.openingHeight),
        QStringLiteral("Vertikal placering: ") + sheet.placementName,
    };
    for (const QString& line : lines) {
        painter.FittedText({0, y, width, lineHeight}, line, 11);
        y += lineHeight;
    }
    y += 5;

    const double headingHeight = painter.LineHeight(13, true);
    painter.FittedText({0, y, width, headingHeight}, QStringLiteral("Skæremål"), 13, true);
    y += headingHeight + 1;
    // The three measures, large, side by side.
    const QString names[] = {QString::fromUtf8(kTopMeasureName), QString::fromUtf8(kBottomMeasureName),
                             QString::fromUtf8(kSideMeasureName)};
    const QString values[] = {sheet.topMeasure, sheet.bottomMeasure, sheet.sideMeasure};
    // Three equal columns; each text is fitted to its column less 3 mm, which keeps a gap between
    // neighbouring values.
    const double column = width / 3, nameHeight = painter.LineHeight(12), valueHeight = painter.LineHeight(28, true);
    for (int i = 0; i < 3; ++i) {
        painter.FittedText({i * column, y, column - 3, nameHeight}, names[i], 12);
        painter.FittedText({i * column, y + nameHeight, column - 3, valueHeight}, values[i] + QStringLiteral(" mm"),
                           28, true);
    }
    y += nameHeight + valueHeight + 5;

    // The metrics are bold when there is a refusal, since the refusal text below is drawn bold.
    const double noteHeight = painter.LineHeight(10, plan.refusal != TTemplateRefusal::None) * 1.2;
    if (plan.refusal == TTemplateRefusal::None)
        painter.FittedText({0, y, width, noteHeight}, TemplateText(plan), 10);
    else
        painter.FittedText({0, y, width, noteHeight}, RefusalText(plan), 10, true);
    y += noteHeight + 5;

    double diagramBottom = height;
    // With a photo, a 40 mm strip at the foot of the page holds it, and the diagram must stop 6 mm
    // above that strip.
    if (!sheet.photoName.isEmpty()) {
        constexpr double kPhotoHeight = 40;
        diagramBottom = height - kPhotoHeight - 6;
        PaintPhoto(painter, sheet, {0, height - kPhotoHeight, width, kPhotoHeight});
    }
    // Room for the dimension labels round the mat.
    const TMmRect diagram{8, y + 4, width - 16, diagramBottom - y - 8};
    constexpr double kLeastDiagram = 20;
    // No diagram when the shape itself is unsound (a mat or opening without area, or an opening
    // too large or outside the mat), or when less than 20 mm is left either way.
    if (Drawable(plan) && diagram.width >= kLeastDiagram && diagram.height >= kLeastDiagram)
        PaintDiagram(painter, sheet, diagram);
}
