// The template at true size: how many pages a mat takes, how the tiles cover
// it and overlap, where the joining marks go, and when there is no template.
#include "cutting_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// A4 with 10 mm margins: 190 x 277 mm to print on, 190 x 249 for the
// template above the footer.
constexpr double kA4Width = 190, kA4Height = 277;

TTemplateShape Shape(int32_t matWidth, int32_t matHeight, int32_t openingWidth, int32_t openingHeight,
                     double left, double top)
{
    return {matWidth, matHeight, openingWidth, openingHeight, left, top};
}

// A mat with an opening 40 mm in from every side.
TTemplateShape Framed(int32_t matWidth, int32_t matHeight)
{
    // Opening 80 mm narrower and lower than the mat at left 40, top 40, so all four margins are 40
    // mm; the page tests below depend only on the mat's size.
    return Shape(matWidth, matHeight, matWidth - 80, matHeight - 80, 40, 40);
}

// One page-count expectation: a framed mat of these sizes on a page of these printable sizes
// should plan into rows × columns tiles with no refusal.
struct PageCountCase {
    const char* what;
    int32_t matWidth, matHeight;
    double pageWidth, pageHeight;
    int64_t rows, columns;
};

// Each count follows the formula checked for the largest mat: 1 + ceil((mat + 2 × border −
// template side) / step). For 400 × 400 on A4, with the border of 5 mm that the first case implies
// (180 + 10 = 190), that gives 1 + ceil(220 / 180) = 3 columns and 1 + ceil(161 / 239) = 2 rows.
const PageCountCase kPageCounts[] = {
    {"fits one A4 page exactly, border included", 180, 239, kA4Width, kA4Height, 1, 1},
    {"a millimetre too wide", 181, 239, kA4Width, kA4Height, 1, 2},
    {"a millimetre too high", 180, 240, kA4Width, kA4Height, 2, 1},
    {"the settings' default mat", 400, 400, kA4Width, kA4Height, 2, 3},
    {"the most pages there may be", 1800, 2390, kA4Width, kA4Height, 10, 10},
    // 250 x 122 for the template, steps of 240 across and 112 down
    {"a wide page", 600, 300, 250, 150, 3, 3},
};

TEST(PlanTemplate, PageCounts)
{
    for (const PageCountCase& c : kPageCounts) {
        SCOPED_TRACE(c.what);
        const TTemplatePlan plan = PlanTemplate(Framed(c.matWidth, c.matHeight), c.pageWidth, c.pageHeight);
        EXPECT_EQ(plan.refusal, TTemplateRefusal::None);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.pagesNeeded, c.rows * c.columns);
        EXPECT_EQ(plan.pages.size(), static_cast<size_t>(c.rows * c.columns));
    }
}

TEST(PlanTemplate, TilesCoverTheMatAndOverlapByTheStatedAmount)
{
    for (const PageCountCase& c : kPageCounts) {
        SCOPED_TRACE(c.what);
        const TTemplatePlan plan = PlanTemplate(Framed(c.matWidth, c.matHeight), c.pageWidth, c.pageHeight);
        // Asserted rather than expected, because front() and back() below would be undefined on an
        // empty list.
        ASSERT_FALSE(plan.pages.empty());
        EXPECT_EQ(plan.content.width, c.pageWidth);
        EXPECT_EQ(plan.content.Bottom(), plan.footer.top);
        EXPECT_EQ(plan.footer.Bottom(), c.pageHeight);
        for (size_t i = 0; i < plan.pages.size(); ++i) {
            const TTemplatePage& page = plan.pages[i];
            // Row by row, each page the size of the content area.
            EXPECT_EQ(page.row, static_cast<int64_t>(i) / plan.columns);
            EXPECT_EQ(page.column, static_cast<int64_t>(i) % plan.columns);
            EXPECT_EQ(page.shown.width, plan.content.width);
            EXPECT_EQ(page.shown.height, plan.content.height);
            if (page.column > 0) {
                EXPECT_DOUBLE_EQ(plan.pages[i - 1].shown.Right() - page.shown.left, kTemplateOverlapMm);
            }
            if (page.row > 0) {
                // The page above is exactly one row back, columns entries earlier in the list.
                EXPECT_DOUBLE_EQ(plan.pages[i - plan.columns].shown.Bottom() - page.shown.top, kTemplateOverlapMm);
            }
        }
        // From the border before the mat to the border after it.
        EXPECT_EQ(plan.pages.front().shown.left, -kTemplateBorderMm);
        EXPECT_EQ(plan.pages.front().shown.top, -kTemplateBorderMm);
        EXPECT_GE(plan.pages.back().shown.Right(), c.matWidth + kTemplateBorderMm);
        EXPECT_GE(plan.pages.back().shown.Bottom(), c.matHeight + kTemplateBorderMm);
        // One tile fewer would not reach.
        if (plan.columns > 1) {
            // Taking one step (tile width less overlap) off the last tile's right edge must fall
            // short of the far border. That proves the column count is minimal, not merely
            // sufficient.
            EXPECT_LT(plan.pages.back().shown.Right() - (plan.content.width - kTemplateOverlapMm),
                      c.matWidth + kTemplateBorderMm);
        }
        // The mat's corner lands one border in from the first page's top-left, which follows from
        // the tile starting at −border.
        const TMmPoint corner = OnPage(plan, plan.pages.front(), {0, 0});
        EXPECT_EQ(corner.x, kTemplateBorderMm);
        EXPECT_EQ(corner.y, kTemplateBorderMm);
    }
}

// Where a point lies inside a page: how far from the nearest edge.
double DepthInside(const TMmRect& rect, TMmPoint at)
{
    // Positive inside the rectangle and negative outside, because each term measures distance past
    // one edge.
    return std::min({at.x - rect.left, rect.Right() - at.x, at.y - rect.top, rect.Bottom() - at.y});
}

TEST(PlanTemplate, EachJoinIsMarkedOnBothItsPages)
{
    for (const PageCountCase& c : kPageCounts) {
        SCOPED_TRACE(c.what);
        const TTemplatePlan plan = PlanTemplate(Framed(c.matWidth, c.matHeight), c.pageWidth, c.pageHeight);
        // Each horizontally adjacent pair and each vertically adjacent pair is one join. For 2
        // rows × 3 columns that is 2 × 2 + 3 × 1 = 7 joins, hence 14 marks.
        const int64_t joins = plan.rows * (plan.columns - 1) + plan.columns * (plan.rows - 1);
        EXPECT_EQ(plan.alignmentMarks.size(), static_cast<size_t>(2 * joins));
        // One strip per internal column line and per internal row line, each drawn with its two
        // edges. For 2 × 3 that is 2 × (2 + 1) = 6 lines.
        EXPECT_EQ(plan.overlapEdges.size(), static_cast<size_t>(2 * (plan.columns - 1 + plan.rows - 1)));
        // A cross lies in the middle of its strip: whole on two pages at least.
        for (const TMmPoint& mark : plan.alignmentMarks) {
            int whole = 0;
            for (const TTemplatePage& page : plan.pages)
                whole += DepthInside(page.shown, mark) >= kTemplateOverlapMm / 2 - 1e-9;
            EXPECT_GE(whole, 2) << mark.x << ", " << mark.y;
        }
        // An edge of a strip is the edge of a page.
        for (const TMmLine& edge : plan.overlapEdges) {
            // A vertical line has equal x at both ends, so it is compared against page left/right
            // edges; otherwise against top/bottom.
            const bool upright = edge.from.x == edge.to.x;
            bool onAPageEdge = false;
            for (const TTemplatePage& page : plan.pages) {
                onAPageEdge |= upright ? (edge.from.x == page.shown.left || edge.from.x == page.shown.Right())
                                       : (edge.from.y == page.shown.top || edge.from.y == page.shown.Bottom());
            }
            EXPECT_TRUE(onAPageEdge) << edge.from.x << ", " << edge.from.y;
        }
    }
}

TEST(PlanTemplate, TheMatAndTheOpeningAreDrawnWhereTheMeasuresPlaceThem)
{
    // Mat and opening come back in mat coordinates with the mat at the origin, and the opening's
    // position is passed through unchanged, fractional top included.
    const TTemplatePlan plan = PlanTemplate(Shape(400, 400, 280, 188, 60, 81.5384615), kA4Width, kA4Height);
    EXPECT_EQ(plan.mat.left, 0);
    EXPECT_EQ(plan.mat.Right(), 400);
    EXPECT_EQ(plan.mat.Bottom(), 400);
    EXPECT_EQ(plan.opening.left, 60);
    EXPECT_EQ(plan.opening.top, 81.5384615);
    EXPECT_EQ(plan.opening.width, 280);
    EXPECT_EQ(plan.opening.height, 188);
}

struct RefusalCase {
    const char* what;
    TTemplateShape shape;
    double pageWidth, pageHeight;
    TTemplateRefusal refusal;
};

TEST(PlanTemplate, RefusesWhatCannotBeATemplate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected refusals also fix the order of checks. The "wider and higher" case has a
    // negative left yet must report OpeningLargerThanMat, so size is judged before position.
    const RefusalCase cases[] = {
        {"an empty mat width", Shape(0, 300, 280, 188, -140, 44), kA4Width, kA4Height,
         TTemplateRefusal::MatWithoutArea},
        {"a negative mat height", Shape(400, -5, 280, 188, 60, -74), kA4Width, kA4Height,
         TTemplateRefusal::MatWithoutArea},
        {"an opening without width", Shape(400, 400, 0, 188, 200, 81.5), kA4Width, kA4Height,
         TTemplateRefusal::OpeningWithoutArea},
        {"an opening of negative height", Shape(400, 400, 280, -5, 60, 155.8), kA4Width, kA4Height,
         TTemplateRefusal::OpeningWithoutArea},
        {"an opening wider and higher than the mat", Shape(300, 200, 400, 210, -50, -3.8), kA4Width, kA4Height,
         TTemplateRefusal::OpeningLargerThanMat},
        {"an opening higher than the mat", Shape(300, 200, 200, 201, 50, -0.4), kA4Width, kA4Height,
         TTemplateRefusal::OpeningLargerThanMat},
        {"top as wide as the sides pushes it past the bottom", Shape(400, 300, 300, 260, 50, 50), kA4Width,
         kA4Height, TTemplateRefusal::OpeningOutsideMat},
        {"a measure that is no number", Shape(400, 400, 280, 188, nan, 81.5), kA4Width, kA4Height,
         TTemplateRefusal::OpeningOutsideMat},
        {"a page narrower than the check bar", Framed(300, 300), 100, kA4Height, TTemplateRefusal::PageTooSmall},
        {"a page too low for the footer and a tile", Framed(300, 300), kA4Width, 50,
         TTemplateRefusal::PageTooSmall},
        {"a page of no size", Framed(300, 300), nan, nan, TTemplateRefusal::PageTooSmall},
        {"one column more than a hundred pages allow", Framed(1801, 2390), kA4Width, kA4Height,
         TTemplateRefusal::TooManyPages},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TTemplatePlan plan = PlanTemplate(c.shape, c.pageWidth, c.pageHeight);
        EXPECT_EQ(plan.refusal, c.refusal);
        // A refused plan carries no tiles or marks, so a caller cannot print part of a template.
        EXPECT_TRUE(plan.pages.empty());
        EXPECT_TRUE(plan.alignmentMarks.empty());
    }
}

TEST(PlanTemplate, TooManyPagesSaysHowManyItWouldTake)
{
    const TTemplatePlan plan = PlanTemplate(Framed(1801, 2390), kA4Width, kA4Height);
    // A refusal still reports the counts it computed: 1811 mm wide gives 1 + ceil(1621 / 180) = 11
    // columns and 2400 high gives 10 rows.
    EXPECT_EQ(plan.pagesNeeded, 110);  // 11 columns of 10 rows

    // The largest mat there can be: counted without overflow.
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    // Near 2.1e9 mm the count is about 1.2e7 columns × 9e6 rows, around 1e14 pages. That is beyond
    // 32 bits, so it must be formed in 64-bit integers from a double extent.
    const TTemplatePlan largest = PlanTemplate(Framed(kLargest, kLargest), kA4Width, kA4Height);
    EXPECT_EQ(largest.refusal, TTemplateRefusal::TooManyPages);
    // The mat and its border over steps of 180 mm across and 239 down.
    const double extent = static_cast<double>(kLargest) + 2 * kTemplateBorderMm;
    EXPECT_EQ(largest.columns, 1 + static_cast<int64_t>(std::ceil((extent - 190) / 180)));
    EXPECT_EQ(largest.rows, 1 + static_cast<int64_t>(std::ceil((extent - 249) / 239)));
    EXPECT_EQ(largest.pagesNeeded, largest.rows * largest.columns);
}

}  // namespace
