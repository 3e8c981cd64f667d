#include "heif_image.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "colour_profile.h"
#include "decode_failure.h"
#include "decode_thread.h"
#include "heif_library.h"
#include "photo_scaler.h"
#include "picture_errors.h"
#include "stored_look.h"

namespace {

// Only a reader made by FromBytes calls this, and FromBytes has found the
// library.
const THeifLibrary& Heif() { return *HeifLibrary(); }

// libheif's planes of the coded samples (three colours, an alpha channel)
// and its interleaved 8-bit RGB result are held at once while it converts.
int64_t DecodingBytesPerPixel(int bitsPerSample)
{
    const int64_t sampleBytes = bitsPerSample > 8 ? 2 : 1;
    return 4 * sampleBytes + 3;
}

std::string TooLarge(const std::string& kind, int64_t width, int64_t height)
{
    return kind + " image is too large to show (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels)";
}

// The ICC profile that a colr box holds, if any, and not beyond the size
// that any real one has.
QByteArray IccProfile(const heif_image_handle* handle)
{
    const size_t size = Heif().image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > size_t(kMaxIccProfileBytes))
        return {};
    QByteArray profile(qsizetype(size), '\0');
    if (Heif().image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

void ReleaseImage(void* image) { Heif().image_release(static_cast<heif_image*>(image)); }

using Context = std::unique_ptr<heif_context, void (*)(heif_context*)>;
using Handle = std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)>;

// libheif's reading of `bytes`, which must outlive it; its error when it
// does not take them.
Context ReadContext(const QByteArray& bytes, heif_error& error)
{
    Context context(Heif().context_alloc(), Heif().context_free);
    if (!context)
        throw std::bad_alloc();
    Heif().context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    error = Heif().context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()),
                                                         nullptr);
    return context;
}

Handle PrimaryImage(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    if (Heif().context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
        handle = nullptr;
    return Handle(handle, Heif().image_handle_release);
}

// The pixels of the primary image, or of its thumbnail `thumbnail` (not 0),
// decoded on the decode's own thread from the bytes it owns.
TDecodedPixels DecodePixels(const QByteArray& bytes, uint32_t thumbnail, const std::string& kind,
                            const std::string& tooLarge)
{
    heif_error read{heif_error_Ok, heif_suberror_Unspecified, nullptr};
    const Context context = ReadContext(bytes, read);
    Handle handle = read.code == heif_error_Ok ? PrimaryImage(context.get()) : Handle(nullptr, nullptr);
    if (handle && thumbnail != 0) {
        heif_image_handle* small = nullptr;
        if (Heif().image_handle_get_thumbnail(handle.get(), thumbnail, &small).code != heif_error_Ok)
            small = nullptr;
        handle = Handle(small, Heif().image_handle_release);
    }
    if (!handle)
        return DecodeFailure(kind + " image is not valid");

    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        Heif().decoding_options_alloc(), Heif().decoding_options_free);
    if (!options)
        return DecodeFailure(tooLarge);
    // 10- and 12-bit photos come as 8-bit RGB, as every other photo does.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = Heif().decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                                 heif_chroma_interleaved_RGB, options.get());
    if (error.code != heif_error_Ok || decoded == nullptr) {
        if (decoded != nullptr)
            Heif().image_release(decoded);
        if (error.code == heif_error_Memory_allocation_error)
            return DecodeFailure(tooLarge);
        return DecodeFailure(kind + " image could not be decoded (" + (error.message ? error.message : "") + ")");
    }
    std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(decoded, Heif().image_release);
    int stride = 0;
    const uint8_t* const plane = Heif().image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = Heif().image_get_width(decoded, heif_channel_interleaved);
    const int height = Heif().image_get_height(decoded, heif_channel_interleaved);
    if (plane == nullptr || width <= 0 || height <= 0 || stride < 3 * width)
        return DecodeFailure(kind + " image is not valid");
    // The bitmap is libheif's own plane, released with it.
    QImage pixels(plane, width, height, stride, QImage::Format_RGB888, ReleaseImage, decoded);
    if (pixels.isNull())
        return DecodeFailure(tooLarge);
    owned.release();
    TDecodedPixels result;
    result.image = std::move(pixels);
    result.largest = true;
    return result;
}

// The same, never throwing: libheif is C++ inside, and memory that runs out
// may come through as bad_alloc. A thumbnail that cannot be decoded gives
// way to the photo itself.
TDecodedPixels DecodeOnItsThread(const QByteArray& bytes, uint32_t thumbnail, const std::string& kind,
                                 const std::string& tooLarge) noexcept
{
    try {
        if (thumbnail != 0) {
            TDecodedPixels small = DecodePixels(bytes, thumbnail, kind, tooLarge);
            if (!small.failure) {
                small.largest = false;
                return small;
            }
        }
        return DecodePixels(bytes, 0, kind, tooLarge);
    } catch (const std::bad_alloc&) {
        return DecodeFailure(tooLarge);
    } catch (...) {
        return DecodeFailure(kind + " image could not be decoded");
    }
}

}  // namespace

double HeifDecodeSeconds(const THeifDecodeWork& work, int64_t pixels)
{
    return kHeifSecondsPerPixel * double(std::max(work.codedPixels, pixels)) +
           kHeifSecondsPerCodedByte * double(work.codedBytes) +
           kHeifSecondsPerCodedImage * double(work.codedImages);
}

int64_t HeifDecodeBytes(int64_t width, int64_t height, int64_t largestCanvasPixels, int bitsPerSample,
                        int64_t fileBytes)
{
    const int64_t pixels = width * height;
    const int64_t largest = std::max(pixels, largestCanvasPixels);
    // A canvas may declare any size; beyond any memory, the sum is not made.
    if (largest > (std::numeric_limits<int64_t>::max() - fileBytes) / (DecodingBytesPerPixel(bitsPerSample) + 8))
        return std::numeric_limits<int64_t>::max();
    const int64_t decoding = largest * DecodingBytesPerPixel(bitsPerSample);
    const int64_t drawn = pixels * 3 + PreviewImagesBytes(width, height, false);
    return fileBytes + std::max(decoding, drawn);
}

THeifImage::~THeifImage() = default;

std::unique_ptr<THeifImage> THeifImage::FromBytes(const QByteArray& bytes, const std::string& kind)
{
    if (HeifLibrary() == nullptr)
        throw EInvalidGraphic(kind + " photos need libheif (" KVADREL_HEIF_SONAME "), which could not be loaded");
    std::unique_ptr<THeifImage> image(new THeifImage);
    image->kind_ = kind;
    const std::string notValid = kind + " image is not valid";

    heif_error read{heif_error_Ok, heif_suberror_Unspecified, nullptr};
    const Context context = ReadContext(bytes, read);
    if (read.code != heif_error_Ok) {
        if (read.subcode == heif_suberror_Security_limit_exceeded)
            throw EInvalidGraphic(kind + " image is too large to show (a side over " + std::to_string(kMaxHeifSide) +
                                  " pixels)");
        throw EInvalidGraphic(notValid);
    }
    const Handle handle = PrimaryImage(context.get());
    if (!handle)
        throw EInvalidGraphic(notValid);

    // Turned as the file's own boxes say, as the decoded pixels will be.
    const int width = Heif().image_handle_get_width(handle.get());
    const int height = Heif().image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(notValid);
    image->width_ = width;
    image->height_ = height;
    image->colourSpace_ = ProfileColourSpace(IccProfile(handle.get()));

    const THeifDecodeWork work = HeifDecodeWork(bytes);
    const int bitsPerSample = std::max(Heif().image_handle_get_luma_bits_per_pixel(handle.get()), 8);
    const int64_t pixels = int64_t{width} * height;
    image->decodeSeconds_ = HeifDecodeSeconds(work, pixels);
    if (!work.readable) {
        image->refused_ = notValid;
        return image;
    }
    if (pixels > kMaxHeifPixels || work.largestCanvasPixels > kMaxHeifPixels ||
        work.codedImages > kMaxHeifCodedImages ||
        HeifDecodeBytes(width, height, work.largestCanvasPixels, bitsPerSample, bytes.size()) > kHeifDecodeBudget) {
        image->refused_ = TooLarge(kind, width, height);
        return image;
    }
    if (image->decodeSeconds_ > kMaxHeifDecodeSeconds) {
        // The coded data counts as often as a grid names it, so the file's
        // own size would not explain the refusal.
        image->refused_ = kind + " image takes too long to decode (" + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels)";
        return image;
    }

    // Thumbnails of the photo's proportions (to a pixel) that libheif turns
    // as it turns the photo, and that cost less to decode.
    heif_item_id primary = 0;
    const int count = Heif().image_handle_get_number_of_thumbnails(handle.get());
    if (count > 0 && Heif().context_get_primary_image_ID(context.get(), &primary).code == heif_error_Ok) {
        std::vector<heif_item_id> ids(static_cast<size_t>(count));
        ids.resize(size_t(Heif().image_handle_get_list_of_thumbnail_IDs(handle.get(), ids.data(), count)));
        for (const heif_item_id id : ids) {
            heif_image_handle* small = nullptr;
            if (Heif().image_handle_get_thumbnail(handle.get(), id, &small).code != heif_error_Ok)
                continue;
            const Handle owned(small, Heif().image_handle_release);
            const int64_t w = Heif().image_handle_get_width(small), h = Heif().image_handle_get_height(small);
            const THeifDecodeWork thumbnailWork = HeifDecodeWork(bytes, id);
            if (w <= 0 || h <= 0 || w >= width || h >= height ||
                std::abs(w * height - h * width) > std::max(width, height) || !thumbnailWork.readable ||
                thumbnailWork.codedImages > kMaxHeifCodedImages ||
                HeifDecodeSeconds(thumbnailWork, w * h) > image->decodeSeconds_ ||
                !HeifItemsTurnAlike(bytes, primary, id))
                continue;
            image->thumbnails_.push_back({id, QSize(int(w), int(h))});
        }
        std::sort(image->thumbnails_.begin(), image->thumbnails_.end(), [](const Thumbnail& a, const Thumbnail& b) {
            return a.size.width() < b.size.width();
        });
    }
    return image;
}

double THeifImage::DecodeProcessorSeconds() const
{
    // A thumbnail that fails gives way to the photo, which may then cost
    // what the photo does.
    return std::max(kDecodeProcessorSeconds, kHeifTimeOverEstimate * decodeSeconds_);
}

TDecodedPixels THeifImage::Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const
{
    if (stop.Now())
        return stop.Requested() ? DecodeStopped() : DecodeFailure(kind_ + " image takes too long to decode");
    if (!refused_.empty())
        return DecodeFailure(refused_);
    uint32_t item = 0;
    for (const Thumbnail& thumbnail : thumbnails_)
        if (item == 0 && thumbnail.size.width() >= wanted.width() && thumbnail.size.height() >= wanted.height())
            item = thumbnail.item;
    if (!running_ || runningItem_ != item) {
        const std::string kind = kind_, tooLarge = TooLarge(kind_, width_, height_);
        running_ = std::make_unique<TDecodeThread>(
            [bytes, item, kind, tooLarge] { return DecodeOnItsThread(bytes, item, kind, tooLarge); });
        runningItem_ = item;
    }
    std::optional<TDecodedPixels> result = running_->Wait(stop);
    if (!result) {
        if (stop.Requested())
            return DecodeStopped(); // the decode goes on, for the next call to take
        running_.reset();
        return DecodeFailure(kind_ + " image takes too long to decode");
    }
    running_.reset();
    return std::move(*result);
}
