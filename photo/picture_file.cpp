#include "picture_file.h"

#include <QByteArray>
#include <cctype>
#include <new>
#include <utility>

#include "bitmap_image.h"
#include "icon_image.h"
#include "jpeg_image.h"
#include "metafile_image.h"
#include "picture_errors.h"
#include "whole_file.h"

namespace {

enum class PictureKind { Jpeg, Bitmap, Icon, Metafile };

struct KnownExtension {
    const char* extension;
    PictureKind kind;
};

constexpr KnownExtension kKnownExtensions[] = {
    {"jpg", PictureKind::Jpeg},  {"jpeg", PictureKind::Jpeg},    {"bmp", PictureKind::Bitmap},
    {"ico", PictureKind::Icon},  {"wmf", PictureKind::Metafile}, {"emf", PictureKind::Metafile},
};

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The whole file, or the failure of the load that the user reads.
QByteArray ReadPictureBytes(const std::string& path)
{
    QByteArray bytes;
    switch (ReadWholeFile(path, bytes, kMaxPictureFileBytes)) {
    case TWholeFileStatus::Read: break;
    case TWholeFileStatus::Missing:
    case TWholeFileStatus::NotOpened:
    case TWholeFileStatus::NotRegular: throw EFOpenError("Cannot open file " + path);
    case TWholeFileStatus::TooLarge: throw EReadError("File too large for a photo (over 256 MiB): " + path);
    case TWholeFileStatus::ReadFailed: throw EReadError("Stream read error");
    }
    return bytes;
}

} // namespace

std::string PictureFileExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find_first_of("/:", dot + 1) != std::string_view::npos)
        return {};
    return std::string(path.substr(dot + 1));
}

std::unique_ptr<TPicture> LoadPictureFile(const std::string& path)
{
    const std::string extension = PictureFileExtension(path);
    const std::string lowered = LowerCase(extension);
    const KnownExtension* known = nullptr;
    for (const KnownExtension& candidate : kKnownExtensions)
        if (lowered == candidate.extension)
            known = &candidate;
    if (known == nullptr)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");

    // Qt's containers throw std::bad_alloc as well when they cannot grow.
    try {
        QByteArray bytes = ReadPictureBytes(path);
        std::unique_ptr<TGraphic> reader;
        switch (known->kind) {
        case PictureKind::Jpeg: reader = TJPEGImage::FromBytes(bytes); break;
        case PictureKind::Bitmap: reader = TBitmapImage::FromBytes(bytes); break;
        case PictureKind::Icon: reader = TIconImage::FromBytes(bytes); break;
        case PictureKind::Metafile: reader = TMetafileImage::FromBytes(bytes); break;
        }
        return std::make_unique<TPicture>(std::move(bytes), std::move(reader));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while loading " + path);
    }
}
