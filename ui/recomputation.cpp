// The recomputation that runs whenever an input changes: it reads the
// controls, computes the measures in one step (mat_geometry.h) and writes
// the controls.
#include "int32_wrap.h"
#include "mat_geometry.h"
#include "number_text.h"
#include "main_window.h"

namespace {

int32_t SizeIn(const TEdit& field) { return ParseIntText(field.Text().toLocal8Bit().toStdString()).value; }

QString MeasureText(Extended millimetres) { return QString::fromLatin1(FixedToText(millimetres, 5, 1).c_str()); }

}  // namespace

void TMainWindow::RecomputeMeasures(TObject*)
{
    const TMatInputs inputs{SizeIn(*matWidthEdit),
                            SizeIn(*matHeightEdit),
                            SizeIn(*openingWidthEdit),
                            SizeIn(*openingHeightEdit),
                            lockRatioCheck->Checked(),
                            state.photoRatio,
                            state.openingHeight,
                            PlacementAt(placementChoice->ItemIndex())};
    const TMatMeasures measures = ComputeMeasures(inputs);
    state.matWidth = measures.matWidth;
    state.matHeight = measures.matHeight;
    state.openingWidth = measures.openingWidth;
    state.openingHeight = measures.openingHeight;

    matPanel->SetBounds(matPanel->Left(), matPanel->Top(), measures.matWidth, measures.matHeight);
    // The opening's new width before the height field: an error in the
    // field's handler leaves the preview as it stood at that write.
    openingPanel->SetWidth(measures.openingWidth);
    if (lockRatioCheck->Checked()) {
        // When this changes the text, the field's change event fires, and its
        // handler is this recomputation: it runs once more, nested, finds the
        // same measures (the state already holds them) and writes the rest of
        // the window itself, so that what follows here changes nothing. The
        // event has to fire: it is the field's, and an error in it ends this
        // run too, before the measures.
        openingHeightEdit->SetText(QString::fromLatin1(IntToText(measures.openingHeight).c_str()));
    }

    // Moving the opening and writing a label fire no event, so their order
    // shows nowhere. The photo fills the opening inside its bevel, the way
    // the mat's cut edge frames a print.
    const TOpeningPlacement& opening = measures.opening;
    openingPanel->SetBounds(opening.left, opening.top, measures.openingWidth, measures.openingHeight);
    topMeasureLabel->SetCaption(MeasureText(opening.topMargin));
    bottomMeasureLabel->SetCaption(MeasureText(opening.bottomMargin));
    sideMeasureLabel->SetCaption(MeasureText(opening.sideMargin));
    const int32_t bevel = openingPanel->BevelWidth();
    photoImage->SetBounds(bevel, bevel, WrapSub(measures.openingWidth, WrapMul(2, bevel)),
                          WrapSub(measures.openingHeight, WrapMul(2, bevel)));
}
