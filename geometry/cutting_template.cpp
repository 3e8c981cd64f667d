#include "cutting_template.h"

#include <cmath>

namespace {

// How one direction of the template is cut into tiles: the first tile starts
// at `start`, each next one `step` further on, and each shows `length`.
struct Tiling {
    int64_t count;
    double start;
    double step;
    double length;

    double From(int64_t i) const { return start + static_cast<double>(i) * step; }
    double To(int64_t i) const { return From(i) + length; }
};

// `extent` of template (the mat with its border) on tiles of `length`, which
// is more than the overlap. At most a 32-bit size over a step of 20 mm, so
// the count stays far inside 64 bits.
Tiling Tile(double extent, double length)
{
    const double step = length - kTemplateOverlapMm;
    int64_t count = 1;
    if (extent > length)
        count += static_cast<int64_t>(std::ceil((extent - length) / step));
    return {count, -kTemplateBorderMm, step, length};
}

bool Finite(double value) { return std::isfinite(value); }

TTemplateRefusal ShapeRefusal(const TTemplateShape& shape)
{
    if (shape.matWidth <= 0 || shape.matHeight <= 0)
        return TTemplateRefusal::MatWithoutArea;
    if (shape.openingWidth <= 0 || shape.openingHeight <= 0)
        return TTemplateRefusal::OpeningWithoutArea;
    if (shape.openingWidth > shape.matWidth || shape.openingHeight > shape.matHeight)
        return TTemplateRefusal::OpeningLargerThanMat;
    // The measures are quotients of whole millimetres: a hair of rounding is
    // no reason to refuse.
    constexpr double kTolerance = 1e-9;
    const bool inside = Finite(shape.openingLeft) && Finite(shape.openingTop) &&
                        shape.openingLeft >= -kTolerance && shape.openingTop >= -kTolerance &&
                        shape.openingLeft + shape.openingWidth <= shape.matWidth + kTolerance &&
                        shape.openingTop + shape.openingHeight <= shape.matHeight + kTolerance;
    return inside ? TTemplateRefusal::None : TTemplateRefusal::OpeningOutsideMat;
}

void AddJoins(TTemplatePlan& plan, const Tiling& across, const Tiling& down)
{
    const double top = down.From(0), bottom = down.To(down.count - 1);
    const double left = across.From(0), right = across.To(across.count - 1);
    // Between columns c and c + 1 the strip runs from where c + 1 starts to
    // where c ends; its crosses sit a quarter and three quarters down each row.
    for (int64_t c = 0; c + 1 < across.count; ++c) {
        const double from = across.From(c + 1), to = across.To(c), middle = (from + to) / 2;
        plan.overlapEdges.push_back({{from, top}, {from, bottom}});
        plan.overlapEdges.push_back({{to, top}, {to, bottom}});
        for (int64_t r = 0; r < down.count; ++r) {
            plan.alignmentMarks.push_back({middle, down.From(r) + down.length / 4});
            plan.alignmentMarks.push_back({middle, down.From(r) + down.length * 3 / 4});
        }
    }
    for (int64_t r = 0; r + 1 < down.count; ++r) {
        const double from = down.From(r + 1), to = down.To(r), middle = (from + to) / 2;
        plan.overlapEdges.push_back({{left, from}, {right, from}});
        plan.overlapEdges.push_back({{left, to}, {right, to}});
        for (int64_t c = 0; c < across.count; ++c) {
            plan.alignmentMarks.push_back({across.From(c) + across.length / 4, middle});
            plan.alignmentMarks.push_back({across.From(c) + across.length * 3 / 4, middle});
        }
    }
}

}  // namespace

TTemplatePlan PlanTemplate(const TTemplateShape& shape, double pageWidth, double pageHeight)
{
    TTemplatePlan plan;
    plan.refusal = ShapeRefusal(shape);
    if (plan.refusal != TTemplateRefusal::None)
        return plan;
    plan.mat = {0, 0, static_cast<double>(shape.matWidth), static_cast<double>(shape.matHeight)};
    plan.opening = {shape.openingLeft, shape.openingTop, static_cast<double>(shape.openingWidth),
                    static_cast<double>(shape.openingHeight)};

    // Written so that a NaN size is too small as well.
    const double contentHeight = pageHeight - kTemplateFooterMm;
    if (!(pageWidth >= kLeastTemplatePageWidthMm && contentHeight >= kLeastTemplateContentMm) ||
        !Finite(pageWidth) || !Finite(pageHeight)) {
        plan.refusal = TTemplateRefusal::PageTooSmall;
        return plan;
    }
    plan.content = {0, 0, pageWidth, contentHeight};
    plan.footer = {0, contentHeight, pageWidth, kTemplateFooterMm};

    const Tiling across = Tile(plan.mat.width + 2 * kTemplateBorderMm, pageWidth);
    const Tiling down = Tile(plan.mat.height + 2 * kTemplateBorderMm, contentHeight);
    plan.columns = across.count;
    plan.rows = down.count;
    plan.pagesNeeded = across.count * down.count;
    if (plan.pagesNeeded > kMaxTemplatePages) {
        plan.refusal = TTemplateRefusal::TooManyPages;
        return plan;
    }

    for (int64_t r = 0; r < down.count; ++r) {
        for (int64_t c = 0; c < across.count; ++c)
            plan.pages.push_back({static_cast<int>(r), static_cast<int>(c),
                                  {across.From(c), down.From(r), across.length, down.length}});
    }
    AddJoins(plan, across, down);
    return plan;
}

TMmPoint OnPage(const TTemplatePlan& plan, const TTemplatePage& page, TMmPoint at)
{
    return {plan.content.left + at.x - page.shown.left, plan.content.top + at.y - page.shown.top};
}
