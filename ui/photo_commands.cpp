// The photo: loading it at start-up and with "Nyt billede", and its figures
// beside the sizes.
#include "number_text.h"
#include "passepartout.h"
#include "photo_metrics.h"
#include "picture_errors.h"
#include "picture_file.h"

namespace {

QString Text(const std::string& ascii) { return QString::fromLatin1(ascii.c_str()); }

}  // namespace

// At start-up a photo that cannot be had leaves the sample photo in place,
// without a word: a missing or unreadable file, an unknown extension (also the
// empty path of a first start), content that is no picture, a file too short
// for its header or too large for a photo, or one that exhausts memory. The
// path stays stored, so any of these would otherwise recur at every start.
void TForm1::LoadStartupPhoto()
{
    try {
        Image1->SetPicture(LoadPictureFile(state.photoFile));
    } catch (const EFOpenError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError&) {
    } catch (const EOutOfMemory&) {
    }
}

void TForm1::UpdateFields(TObject*)
{
    state.photoWidth = Image1->Picture()->Width();
    FWidth->SetText(Text(IntToText(state.photoWidth)));
    state.photoHeight = Image1->Picture()->Height();
    FHeight->SetText(Text(IntToText(state.photoHeight)));
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    lblRatio->SetCaption(Text(FixedToText(state.photoRatio, 4, 2)));
    LblFotWmm->SetCaption(Text(FixedToText(PrintWidthMm(state.photoWidth), 5, 1)));
}

void TForm1::NyBilledfilClick(TObject*)
{
    if (OpenDialog1->Execute()) {
        state.photoFile = OpenDialog1->FileName.toLocal8Bit().toStdString();
        // A failed load ends the command here: the box shows why, the old
        // photo and figures stay, and the path is kept for the settings.
        Image1->SetPicture(LoadPictureFile(state.photoFile));
        state.photoWidth = Image1->Picture()->Width();
        FWidth->SetText(Text(IntToText(state.photoWidth)));
        state.photoHeight = Image1->Picture()->Height();
        FHeight->SetText(Text(IntToText(state.photoHeight)));
    }
    // Here the width in millimetres passes through a double on its way to the
    // label, so an odd multiple of 75 pixels may show a tenth less than at
    // start-up (6.3 against 6.4 for 75 pixels).
    LblFotWmm->SetCaption(Text(FixedToText(static_cast<double>(PrintWidthMm(state.photoWidth)), 5, 1)));
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    lblRatio->SetCaption(Text(FixedToText(state.photoRatio, 4, 2)));
    BtnSetPanelClick(this);
}
