// The photo: loading it at start-up and with "Nyt billede", and its figures
// beside the sizes.
#include "exception.h"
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
        SetPhoto(LoadPictureFile(state.photoFile));
        state.shownPhotoFile = state.photoFile;
    } catch (const EFOpenError&) {
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError&) {
    } catch (const EOutOfMemory&) {
    }
}

void TMainWindow::ShowPhotoSize()
{
    state.photoWidth = photo->Width();
    photoWidthEdit->SetText(Text(IntToText(state.photoWidth)));
    state.photoHeight = photo->Height();
    photoHeightEdit->SetText(Text(IntToText(state.photoHeight)));
}

void TMainWindow::ShowPhotoFigures(TObject*)
{
    ShowPhotoSize();
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    photoRatioLabel->SetCaption(Text(RatioText(state.photoRatio)));
    photoWidthMmLabel->SetCaption(Text(PrintWidthText(state.photoWidth, TPrintWidthRounding::Exact)));
}

void TMainWindow::ChoosePhoto(TObject*)
{
    OpenPhoto(photoDialog->Execute() ? std::optional<QString>(photoDialog->FileName) : std::nullopt);
}

void TMainWindow::OpenPhoto(const std::optional<QString>& path)
{
    if (path) {
        // The dialog gives no longer path than the settings file holds; a
        // dropped one or one from the command line is refused with a word.
        const QByteArray file = path->toLocal8Bit();
        if (file.size() > TOpenDialog::kMaxPathBytes)
            throw Exception("Cannot keep a path of more than " + std::to_string(TOpenDialog::kMaxPathBytes) +
                            " bytes (this one has " + std::to_string(file.size()) + ")");
        state.photoFile = file.toStdString();
        photoDialog->FileName = *path;  // offered when the dialog opens next
        // A failed load ends the command here: the box shows why, the old
        // photo and figures stay, and the path is kept for the settings.
        SetPhoto(LoadPictureFile(state.photoFile));
        state.shownPhotoFile = state.photoFile;
        ShowPhotoSize();
    }
    // Confirmed or not, the labels are written again, the printed width the
    // way this command always wrote it (photo_metrics.h), and before the
    // ratio, as it always came.
    photoWidthMmLabel->SetCaption(Text(PrintWidthText(state.photoWidth, TPrintWidthRounding::ThroughDouble)));
    state.photoRatio = PhotoRatio(state.photoWidth, state.photoHeight);
    photoRatioLabel->SetCaption(Text(RatioText(state.photoRatio)));
    RecomputeMeasures(this);
}
