#include "jpeg_header.h"

#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "jpeg_error_handler.h"
#include "jpeg_steps.h"

namespace {

constexpr char kExifStart[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kIccStart[] = "ICC_PROFILE"; // and its 0, then the chunk's number and the count
constexpr int kIccHeaderBytes = 14;

// A header may use this much memory: its tables, and what is kept here.
constexpr long kHeaderMemory = 16L * 1024 * 1024;

// What the header's application segments leave: the first EXIF payload, and
// the ICC chunks by their numbers. libjpeg hands these over as it meets
// them, through info->client_data.
struct KeptSegments {
    bool exifSeen = false;
    QByteArray exif;
    struct Chunk {
        int count;
        QByteArray data;
    };
    std::vector<std::pair<int, Chunk>> iccChunks; // by number, as they came
    qsizetype iccBytes = 0;
    bool iccLost = false; // too large, or no memory for it
};

// The next byte of the segment through libjpeg's source. The memory source
// never runs dry: past the file's end it hands out an end marker.
bool NextByte(j_decompress_ptr info, uchar* byte)
{
    jpeg_source_mgr* const source = info->src;
    if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info))
        return false;
    --source->bytes_in_buffer;
    *byte = *source->next_input_byte++;
    return true;
}

// Reads `length` bytes of the segment into `into`, which has room for them.
bool ReadBytes(j_decompress_ptr info, char* into, long length)
{
    for (long i = 0; i < length; ++i) {
        uchar byte = 0;
        if (!NextByte(info, &byte))
            return false;
        into[i] = char(byte);
    }
    return true;
}

// Keeps what `prefix` (the segment's first bytes) says the program uses,
// reading the rest of it from libjpeg's source; the number of bytes of the
// segment read, or -1 when libjpeg's source ran dry. No exception leaves
// this, nor does any C++ object with a destructor live while libjpeg runs.
long Keep(j_decompress_ptr info, KeptSegments& kept, const char* prefix, long prefixBytes, long left)
{
    const bool exif = info->unread_marker == JPEG_APP0 + 1 && !kept.exifSeen && prefixBytes >= 6 &&
                      std::memcmp(prefix, kExifStart, 6) == 0;
    const bool icc = info->unread_marker == JPEG_APP0 + 2 && prefixBytes == kIccHeaderBytes &&
                     std::memcmp(prefix, kIccStart, sizeof kIccStart) == 0;
    if (!exif && !icc)
        return 0;
    try {
        if (exif) {
            kept.exifSeen = true;
            kept.exif.resize(prefixBytes + left);
            std::memcpy(kept.exif.data(), prefix, size_t(prefixBytes));
            return ReadBytes(info, kept.exif.data() + prefixBytes, left) ? left : -1;
        }
        if (kept.iccLost || kept.iccBytes + left > kMaxIccProfileBytes) {
            kept.iccLost = true;
            return 0;
        }
        kept.iccChunks.emplace_back(uchar(prefix[12]), KeptSegments::Chunk{uchar(prefix[13]), QByteArray()});
        kept.iccChunks.back().second.data.resize(left);
        kept.iccBytes += left;
        return ReadBytes(info, kept.iccChunks.back().second.data.data(), left) ? left : -1;
    } catch (const std::bad_alloc&) {
        kept.iccLost = kept.iccLost || icc;
        return 0;
    }
}

// libjpeg's reader of APP1 and APP2 segments in place of its own, which
// would keep every segment whole.
boolean ReadApplicationSegment(j_decompress_ptr info)
{
    auto* const kept = static_cast<KeptSegments*>(info->client_data);
    uchar high = 0, low = 0;
    if (!NextByte(info, &high) || !NextByte(info, &low))
        return FALSE;
    long left = (long(high) << 8 | low) - 2;
    char prefix[kIccHeaderBytes];
    long prefixBytes = 0;
    for (; prefixBytes < kIccHeaderBytes && prefixBytes < left; ++prefixBytes) {
        uchar byte = 0;
        if (!NextByte(info, &byte))
            return FALSE;
        prefix[prefixBytes] = char(byte);
    }
    left -= prefixBytes;
    const long read = Keep(info, *kept, prefix, prefixBytes, left);
    if (read < 0)
        return FALSE;
    if (left - read > 0)
        info->src->skip_input_data(info, left - read);
    return TRUE;
}

struct HeaderRead {
    const QByteArray* compressed;
    KeptSegments* kept;
};

// The chunks in their numbers' order, when each of 1 to their count is
// there once and all agree on the count; empty otherwise.
QByteArray Assembled(std::vector<std::pair<int, KeptSegments::Chunk>> chunks)
{
    if (chunks.empty())
        return {};
    const int count = chunks.front().second.count;
    std::map<int, const QByteArray*> byNumber;
    for (const auto& [number, chunk] : chunks) {
        if (chunk.count != count || number < 1 || number > count || byNumber.count(number) != 0)
            return {};
        byNumber[number] = &chunk.data;
    }
    if (int(byNumber.size()) != count)
        return {};
    QByteArray profile;
    for (const auto& [number, data] : byNumber)
        profile += *data;
    return profile;
}

} // namespace

TJpegHeader ReadJpegHeader(const QByteArray& compressed)
{
    TJpegHeader header;
    KeptSegments kept;
    TJpegErrorHandler errors{};
    jpeg_decompress_struct info{};
    info.err = InitJpegErrorHandler(errors);
    info.client_data = &kept;
    HeaderRead read{&compressed, &kept};
    const bool created = TryJpegStep(&info, [](jpeg_decompress_struct* i, void*) { jpeg_create_decompress(i); }, nullptr);
    const bool done =
        created && TryJpegStep(
                       &info,
                       [](jpeg_decompress_struct* i, void* context) {
                           const auto* from = static_cast<const HeaderRead*>(context);
                           i->client_data = from->kept;
                           i->mem->max_memory_to_use = kHeaderMemory;
                           jpeg_mem_src(i, reinterpret_cast<const unsigned char*>(from->compressed->constData()),
                                        static_cast<unsigned long>(from->compressed->size()));
                           jpeg_set_marker_processor(i, JPEG_APP0 + 1, ReadApplicationSegment);
                           jpeg_set_marker_processor(i, JPEG_APP0 + 2, ReadApplicationSegment);
                           jpeg_read_header(i, TRUE);
                       },
                       &read);
    if (done) {
        header.width = int32_t(info.image_width);
        header.height = int32_t(info.image_height);
        header.colour = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
    } else {
        header.code = errors.manager.msg_code;
    }
    jpeg_destroy_decompress(&info);
    if (!done)
        return header;
    header.exif = std::move(kept.exif);
    if (!kept.iccLost)
        header.iccProfile = Assembled(std::move(kept.iccChunks));
    return header;
}
