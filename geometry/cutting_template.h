#pragma once
// The template at true size: the mat's outline with the opening, one
// millimetre on paper to one millimetre of board, tiled over as many pages as
// it takes. Everything here is in millimetres. On the template the mat's
// top-left corner is at 0, 0; on a page, 0, 0 is the top-left corner of the
// area the printer can print.
#include <cstdint>
#include <vector>

struct TMmPoint {
    double x, y;
};

struct TMmRect {
    double left, top, width, height;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

struct TMmLine {
    TMmPoint from, to;
};

// Neighbouring pages show the same strip of the template, this wide, so that
// they can be laid over each other and taped.
constexpr double kTemplateOverlapMm = 10;
// Blank paper kept round the mat's outline, so that no edge of it falls on
// the edge of a page.
constexpr double kTemplateBorderMm = 5;
// Below the template on every page: the page's place, how to join the pages,
// and the check bar.
constexpr double kTemplateFooterMm = 28;
// The bar a user measures with a ruler to see whether the printer scaled.
constexpr double kCheckBarMm = 100;
// A template of more pages is not printed: nobody tapes a hundred pages, and
// a mat that large is a typing error more often than a board.
constexpr int kMaxTemplatePages = 100;
// The least printable area that holds the footer and a useful part of the
// template beside the overlaps.
constexpr double kLeastTemplatePageWidthMm = kCheckBarMm + 10;
constexpr double kLeastTemplateContentMm = 3 * kTemplateOverlapMm;

// The mat and the opening as the measures place it.
struct TTemplateShape {
    int32_t matWidth, matHeight;
    int32_t openingWidth, openingHeight;
    double openingLeft, openingTop;  // the side and top measures
};

// Why there is no template; None when there is one.
enum class TTemplateRefusal {
    None,
    MatWithoutArea,        // a width or height of 0 or less
    OpeningWithoutArea,
    OpeningLargerThanMat,  // wider or higher than the mat
    OpeningOutsideMat,     // fits, but the placement puts it past an edge
    PageTooSmall,          // the printable area holds no useful tile
    TooManyPages,          // more than kMaxTemplatePages
};

struct TTemplatePage {
    int row, column;  // from 0
    TMmRect shown;    // the part of the template on this page
};

struct TTemplatePlan {
    TTemplateRefusal refusal = TTemplateRefusal::None;
    // The pages the template takes, also when there are too many; 0 when the
    // shape has none.
    int64_t pagesNeeded = 0;
    int64_t rows = 0, columns = 0;
    // On the template.
    TMmRect mat{}, opening{};
    // On every page: where the shown part of the template goes, and the
    // footer below it.
    TMmRect content{}, footer{};
    // Row by row; empty when refused.
    std::vector<TTemplatePage> pages;
    // On the template: the edges of each strip that two pages share, and the
    // crosses in its middle, which show on both pages.
    std::vector<TMmLine> overlapEdges;
    std::vector<TMmPoint> alignmentMarks;
};

// The shape's template on pages whose printable area is pageWidth x
// pageHeight.
TTemplatePlan PlanTemplate(const TTemplateShape& shape, double pageWidth, double pageHeight);

// Where the template point `at` lies on `page`, in the page's millimetres.
TMmPoint OnPage(const TTemplatePlan& plan, const TTemplatePage& page, TMmPoint at);
