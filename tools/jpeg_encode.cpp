/*
 * Encodes a QImage to JPEG bytes with libjpeg, writing into a heap buffer of its own. EncodeJpeg
 * converts the image to 8-bit grey or RGB, fills an EncodeJob, and passes it with a
 * MemoryDestination to TryCompress, which runs every libjpeg call under one setjmp. The
 * destination's callbacks allocate, double and finally measure the buffer. EncodeJpeg then copies
 * the bytes out, frees the buffer whether or not compression succeeded, and throws EJPEG on
 * failure.
 */
#include "jpeg_encode.h"

#include <cstdlib>

#include "jpeg_error_handler.h"
#include "picture_errors.h"

#include <jerror.h>

namespace {

j_common_ptr Common(jpeg_compress_struct* info)
{
    return reinterpret_cast<j_common_ptr>(info);
}

// A growing malloc'd buffer. libjpeg's own memory destination loses track of
// its buffer when compression fails part-way; this one stays ours to free.
struct MemoryDestination {
    // Must stay the first member: info->dest points at it, and Destination casts that pointer back
    // to the whole struct.
    jpeg_destination_mgr manager;
    unsigned char* data;
    size_t capacity;
    size_t size;
};

// 64 KiB to start; each growth doubles it.
constexpr size_t kFirstCapacity = 64 * 1024;

MemoryDestination* Destination(j_compress_ptr info)
{
    return reinterpret_cast<MemoryDestination*>(info->dest);
}

void InitDestination(j_compress_ptr info)
{
    MemoryDestination* destination = Destination(info);
    destination->data = static_cast<unsigned char*>(std::malloc(kFirstCapacity));
    if (destination->data == nullptr)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    destination->capacity = kFirstCapacity;
    destination->manager.next_output_byte = destination->data;
    destination->manager.free_in_buffer = kFirstCapacity;
}

boolean GrowDestination(j_compress_ptr info)
{
    // libjpeg calls this only with the whole buffer full.
    MemoryDestination* destination = Destination(info);
    const size_t capacity = destination->capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(destination->data, capacity));
    if (grown == nullptr)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    // Writing resumes just past the old bytes: going from 65536 to 131072, the pointer moves to
    // grown + 65536 with 65536 bytes free.
    destination->manager.next_output_byte = grown + destination->capacity;
    destination->manager.free_in_buffer = capacity - destination->capacity;
    destination->data = grown;
    destination->capacity = capacity;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    MemoryDestination* destination = Destination(info);
    // Bytes written are the capacity less what is still free, e.g. 131072 - 1000 = 130072.
    destination->size = destination->capacity - destination->manager.free_in_buffer;
}

struct EncodeJob {
    const uchar* bits;
    qsizetype stride;
    JDIMENSION width;
    JDIMENSION height;
    J_COLOR_SPACE colourSpace;
    int components;
    int quality;
    bool progressive;
    int restartInterval;
};

// The whole compression under one setjmp; no C++ objects live here, so
// libjpeg's longjmp back skips no destructor.
bool TryCompress(jpeg_compress_struct* info, const EncodeJob* job, MemoryDestination* destination)
{
    if (setjmp(JpegErrorJump(Common(info))))
        return false;
    jpeg_create_compress(info);
    info->dest = &destination->manager;
    info->image_width = job->width;
    info->image_height = job->height;
    info->input_components = job->components;
    info->in_color_space = job->colourSpace;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, job->quality, TRUE);
    if (job->progressive)
        jpeg_simple_progression(info);
    // Zero leaves the stream without restart markers.
    info->restart_interval = unsigned(job->restartInterval);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // Rows step by bytesPerLine, not width times components, since Qt may pad each row.
        JSAMPROW row = const_cast<uchar*>(job->bits + job->stride * qsizetype(info->next_scanline));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality, bool progressive, int restartInterval)
{
    if (image.isNull())
        return {};
    const bool gray = image.format() == QImage::Format_Grayscale8;
    // Every format other than Grayscale8 becomes 3-byte RGB to match JCS_EXT_RGB and 3 components.
    const QImage source = gray ? image : image.convertToFormat(QImage::Format_RGB888);
    const EncodeJob job{source.constBits(),
                         source.bytesPerLine(),
                         JDIMENSION(source.width()),
                         JDIMENSION(source.height()),
                         gray ? JCS_GRAYSCALE : JCS_EXT_RGB,
                         gray ? 1 : 3,
                         quality,
                         progressive,
                         restartInterval};

    TJpegErrorHandler errors{};
    jpeg_compress_struct info{};
    info.err = InitJpegErrorHandler(errors);
    MemoryDestination destination{};
    destination.manager.init_destination = InitDestination;
    destination.manager.empty_output_buffer = GrowDestination;
    destination.manager.term_destination = TermDestination;
    const bool compressed = TryCompress(&info, &job, &destination);
    // Called whether or not compression succeeded, releasing libjpeg's own memory.
    jpeg_destroy_compress(&info);
    QByteArray result;
    if (compressed)
        result = QByteArray(reinterpret_cast<const char*>(destination.data), qsizetype(destination.size));
    // Freed before any throw. If the first malloc failed, data is null, which free accepts.
    std::free(destination.data);
    if (!compressed)
        throw EJPEG(errors.manager.msg_code);
    return result;
}
