#include "photo_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "controls/error_reports.h"
#include "controls/termination_requests.h"
#include "main_window.h"
#include "photo_scaler.h"

QImage PhotoThumbnail(TMainWindow& window, int longestSide)
{
    TPicture* picture = window.photo.get();
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0 || longestSide <= 0)
        return QImage();
    // Width() and Height() are the upright size.
    const double width = picture->Width(), height = picture->Height();
    const double scale = std::min(1.0, longestSide / std::max(width, height));
    const QSize size(std::max(1, static_cast<int>(std::lround(width * scale))),
                     std::max(1, static_cast<int>(std::lround(height * scale))));
    // Decoded as far as the thumbnail needs, which may be further than the
    // preview has. A failure is shown once, as the preview shows it, and
    // what was decoded serves.
    const QSize stored = SwapsSides(picture->Orientation()) ? size.transposed() : size;
    const auto stop = [] { return TerminationRequestPending(); };
    const QImage* bitmap = nullptr;
    try {
        bitmap = &picture->Decoded(stored, stop);
    } catch (const std::exception& failure) {
        ShowErrorLater(QString::fromLocal8Bit(failure.what()));
        bitmap = &picture->Decoded(stored, stop);
    }
    if (bitmap->isNull())
        return QImage();
    TPhotoScaler scaler;
    return scaler.Scaled(*bitmap, size, TPhotoLook{picture->Orientation(), picture->ColourSpace(), 1.0});
}
