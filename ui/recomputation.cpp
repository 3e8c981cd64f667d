// The recomputation that runs whenever an input changes: sizes, the ratio
// lock, the placement, the three cutting measures and the preview's geometry.
#include "int32_wrap.h"
#include "mat_geometry.h"
#include "number_text.h"
#include "passepartout.h"

namespace {

int32_t SizeIn(const TEdit& field) { return ParseIntText(field.Text().toLocal8Bit().toStdString()).value; }

QString MeasureText(Extended millimetres) { return QString::fromLatin1(FixedToText(millimetres, 5, 1).c_str()); }

// The photo fills the opening inside its bevel, the way the mat's cut edge
// frames a print.
void FitPhotoInOpening(const TPanel& opening, TImage& photo)
{
    const int32_t bevel = opening.BevelWidth();
    photo.SetHeight(WrapSub(opening.Height(), WrapMul(2, bevel)));
    photo.SetWidth(WrapSub(opening.Width(), WrapMul(2, bevel)));
    photo.SetTop(bevel);
    photo.SetLeft(bevel);
}

}  // namespace

void TForm1::BtnSetPanelClick(TObject*)
{
    state.matWidth = SizeIn(*PpWidth);
    Panel1->SetWidth(state.matWidth);
    state.matHeight = SizeIn(*PpHeight);
    Panel1->SetHeight(state.matHeight);
    state.openingWidth = SizeIn(*BWidth);
    Panel2->SetWidth(state.openingWidth);

    if (Lock->Checked()) {
        state.openingHeight = LockedOpeningHeight(state.openingWidth, state.photoRatio, state.openingHeight);
        // When this changes the text, the field's change event recomputes
        // once more, nested, and arrives at the same height.
        BHeight->SetText(QString::fromLatin1(IntToText(state.openingHeight).c_str()));
    } else {
        state.openingHeight = SizeIn(*BHeight);
    }
    Panel2->SetHeight(state.openingHeight);

    const auto placement = static_cast<VerticalPlacement>(RadioGroup1->ItemIndex());
    const OpeningPlacement opening = PlaceOpening(state.matWidth, state.matHeight, state.openingWidth, state.openingHeight, placement);
    // Moving the opening and writing a label fire no event, so their order
    // shows nowhere.
    Panel2->SetTop(opening.top);
    Panel2->SetLeft(opening.left);
    LblTop->SetCaption(MeasureText(opening.topMargin));
    LblBot->SetCaption(MeasureText(opening.bottomMargin));
    LblSide->SetCaption(MeasureText(opening.sideMargin));

    FitPhotoInOpening(*Panel2, *Image1);
}
