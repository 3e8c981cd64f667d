/*
 * Turns a path into a TPicture. The extension picks the kind, ReadWholeFile reads the bytes up to
 * kMaxPictureFileBytes, and the kind's reader parses the header before the bytes move into the
 * picture. Each read status becomes the exception whose message the user reads, and running out of
 * memory at any step becomes EOutOfMemory.
 */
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
    // The 256 MiB in the TooLarge message is kMaxPictureFileBytes.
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
    // A dot inside a directory or a drive name does not count: "a.b/photo" gives empty. A trailing
    // dot also gives empty, and letter case is kept, so "photo.JPG" gives "JPG".
    if (dot == std::string_view::npos || path.find_first_of("/:", dot + 1) != std::string_view::npos)
        return {};
    return std::string(path.substr(dot + 1));
}

std::unique_ptr<TPicture> PictureFromBytes(QByteArray bytes, TPictureKind kind)
{
    std::unique_ptr<TGraphic> reader;
    switch (kind) {
    // Each reader is made from the bytes before they move into the picture below.
    case TPictureKind::Jpeg: reader = TJPEGImage::FromBytes(bytes); break;
    case TPictureKind::Bitmap: reader = TBitmapImage::FromBytes(bytes); break;
    case TPictureKind::Icon: reader = TIconImage::FromBytes(bytes); break;
    case TPictureKind::Metafile: reader = TMetafileImage::FromBytes(bytes); break;
    case TPictureKind::Png: reader = TQtImage::FromBytes(bytes, TQtImageFormat::Png); break;
    case TPictureKind::Gif: reader = TQtImage::FromBytes(bytes, TQtImageFormat::Gif); break;
    case TPictureKind::WebP: reader = TQtImage::FromBytes(bytes, TQtImageFormat::WebP); break;
    case TPictureKind::Tiff: reader = TQtImage::FromBytes(bytes, TQtImageFormat::Tiff); break;
    case TPictureKind::Heif:
    // HEIF and AVIF share one reader, which is given the kind's name.
    case TPictureKind::Avif: reader = THeifImage::FromBytes(bytes, PictureKindName(kind)); break;
    }
    return std::make_unique<TPicture>(std::move(bytes), std::move(reader));
}

std::unique_ptr<TPicture> LoadPictureFile(const std::string& path)
{
    const std::string extension = PictureFileExtension(path);
    const std::optional<TPictureKind> kind = PictureKindOf(extension);
    // A path without an extension names "(.)" in this message.
    if (!kind)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");

    // Qt's containers throw std::bad_alloc as well when they cannot grow.
    try {
        // The read and the reader's header parsing both run inside the try, so bad_alloc from
        // either becomes EOutOfMemory.
        return PictureFromBytes(ReadPictureBytes(path), *kind);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while loading " + path);
    }
}
