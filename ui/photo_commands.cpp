// The photo: loading it at start-up and with "Nyt billede", and its figures
// beside the sizes.
#include "number_text.h"
#include "main_window.h"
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
void TMainWindow::LoadStartupPhoto()
{
    try {
        photoImage->SetPicture(LoadPictureFile(state.photoFile));
    } catch (const EFOpenError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError&) {
    } catch (const EOutOfMemory&) {
    }
}

void TMainWindow::ShowPhotoFigures(TObject*)
{
    state.photoWidth = photoImage->Picture()->Width();
    photoWidthEdit->SetText(Text(IntToText(state.photoWidth)));
    state.photoHeight = photoImage->Picture()->Height();
    photoHeightEdit->SetText(Text(IntToText(state.photoHeight)));
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    photoRatioLabel->SetCaption(Text(FixedToText(state.photoRatio, 4, 2)));
    photoWidthMmLabel->SetCaption(Text(FixedToText(PrintWidthMm(state.photoWidth), 5, 1)));
}

void TMainWindow::ChoosePhoto(TObject*)
{
    if (photoDialog->Execute()) {
        state.photoFile = photoDialog->FileName.toLocal8Bit().toStdString();
        // A failed load ends the command here: the box shows why, the old
        // photo and figures stay, and the path is kept for the settings.
        photoImage->SetPicture(LoadPictureFile(state.photoFile));
        state.photoWidth = photoImage->Picture()->Width();
        photoWidthEdit->SetText(Text(IntToText(state.photoWidth)));
        state.photoHeight = photoImage->Picture()->Height();
        photoHeightEdit->SetText(Text(IntToText(state.photoHeight)));
    }
    // Here the width in millimetres passes through a double on its way to the
    // label, so an odd multiple of 75 pixels may show a tenth less than at
    // start-up (6.3 against 6.4 for 75 pixels).
    photoWidthMmLabel->SetCaption(Text(FixedToText(static_cast<double>(PrintWidthMm(state.photoWidth)), 5, 1)));
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    photoRatioLabel->SetCaption(Text(FixedToText(state.photoRatio, 4, 2)));
    RecomputeMeasures(this);
}
