// The photo in the preview: the window gives the photo control what to draw
// at the size it takes on the screen, decoded from the photo as far as that
// size needs.
#include "controls/error_reports.h"
#include "controls/termination_requests.h"
#include "main_window.h"

namespace {

// What the control draws into `pixels`: the photo's scaled copy, or for a
// size too large to keep a copy of, its decoded pixels for the painter to
// stretch and turn. A decode stops when the program is asked to end, so that
// the request is served at once.
TImageContent Content(TPicture& photo, QSize pixels, qreal devicePixelRatio)
{
    const auto stop = [] { return TerminationRequestPending(); };
    if (TPhotoScaler::CanCache(pixels))
        return {photo.Shown(pixels, devicePixelRatio, stop), TPhotoOrientation::AsStored};
    const QSize stored = SwapsSides(photo.Orientation()) ? pixels.transposed() : pixels;
    return {photo.Covering(stored, stop), photo.Orientation()};
}

}  // namespace

void TMainWindow::SetPhoto(std::unique_ptr<TPicture> picture)
{
    photo = std::move(picture);
    photoImage->Redraw();
}

TImageContent TMainWindow::PhotoForPreview(QSize pixels, qreal devicePixelRatio)
{
    if (!photo)
        return {};
    try {
        return Content(*photo, pixels, devicePixelRatio);
    } catch (const std::exception& failure) {
        // Shown after the paint, and once: the photo keeps what was decoded
        // and gives it without decoding again.
        ShowErrorLater(QString::fromLocal8Bit(failure.what()));
    }
    return Content(*photo, pixels, devicePixelRatio);
}
