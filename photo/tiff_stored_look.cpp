/*
 * Reads a TIFF file's orientation through TiffOrientation and its ICC profile tag from the first
 * directory, which may be a BigTIFF one.
 */
#include "stored_look.h"
#include "tiff_directory.h"

namespace {

constexpr uint16_t kIccProfileTag = 34675;

} // namespace

TStoredLook TiffStoredLook(const QByteArray& tiff)
{
    TStoredLook look;
    const auto* const bytes = reinterpret_cast<const uint8_t*>(tiff.constData());
    const size_t size = size_t(tiff.size());
    look.orientation = TiffOrientation(bytes, size, true);
    const TTiffDirectory directory(bytes, size, TTiffDirectory::Flavour::ClassicOrBig);
    // ValueBytes checks that the profile lies wholly inside, so mid copies exactly those bytes.
    if (const std::optional<TTiffDirectory::Span> profile = directory.ValueBytes(kIccProfileTag))
        look.iccProfile = tiff.mid(qsizetype(profile->offset), qsizetype(profile->length));
    return look;
}
