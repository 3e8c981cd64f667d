#include "picture_file.h"

#include <QByteArray>
#include <optional>
#include <new>
#include <utility>

#include "bitmap_image.h"
#include "heif_image.h"
#include "icon_image.h"
#include "jpeg_image.h"
#include "metafile_image.h"
#include "picture_errors.h"
#include "picture_extensions.h"
#include "qt_image.h"
#include "whole_file.h"

namespace {

// The whole file, or the failure of the load that the user reads.
QByteArray ReadPictureBytes(const std::string& path)
{
    QByteArray bytes;
    switch (ReadWholeFile(path, bytes, kMaxPictureFileBytes)) {
    case TWholeFileStatus::Read: break;
    case TWholeFileStatus::Missing:
    case TWholeFileStatus::NotOpened:
    case TWholeFileStatus::NotRegular: throw EFOpenError("Cannot open file " + path);
    case TWholeFileStatus::TooLarge: throw EReadError("File too large for a photo (over 1 GiB): " + path);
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

std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path)
{
    const std::string extension = PictureFileExtension(path);
    const std::optional<TPictureKind> kind = PictureKindOf(extension);
    if (!kind)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");

    // Qt's containers throw std::bad_alloc as well when they cannot grow.
    try {
        QByteArray bytes = ReadPictureBytes(path);
        switch (*kind) {
        case TPictureKind::Jpeg: return TJPEGImage::FromBytes(std::move(bytes));
        case TPictureKind::Bitmap: return TBitmapImage::FromBytes(bytes);
        case TPictureKind::Icon: return TIconImage::FromBytes(std::move(bytes));
        case TPictureKind::Metafile: return TMetafileImage::FromBytes(bytes);
        case TPictureKind::Png: return TQtImage::FromBytes(std::move(bytes), TQtImageFormat::Png);
        case TPictureKind::Gif: return TQtImage::FromBytes(std::move(bytes), TQtImageFormat::Gif);
        case TPictureKind::WebP: return TQtImage::FromBytes(std::move(bytes), TQtImageFormat::WebP);
        case TPictureKind::Tiff: return TQtImage::FromBytes(std::move(bytes), TQtImageFormat::Tiff);
        case TPictureKind::Heif:
        case TPictureKind::Avif: return THeifImage::FromBytes(std::move(bytes), PictureKindName(*kind));
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while loading " + path);
    }
    return nullptr;
}
