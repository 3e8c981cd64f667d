#pragma once
// The picture files Kvadrel reads, by extension: the one table that picks a
// file's reader, lists the files the dialog offers and feeds the fuzz targets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TPictureKind { Jpeg, Bitmap, Icon, Metafile, Png, Gif, WebP, Tiff, Heif, Avif };

struct TPictureExtension {
    const char* extension; // lower case, without the dot
    TPictureKind kind;
};

// JPEG's first, then the Windows formats Kvadrel has always read, then the
// formats of today's cameras, phones, scanners and the web. HEIF's files are
// named .heic by phones, .hif by cameras; libheif reads AVIF as well.
inline constexpr TPictureExtension kPictureExtensions[] = {
    {"jpg", TPictureKind::Jpeg},   {"jpeg", TPictureKind::Jpeg},    {"bmp", TPictureKind::Bitmap},
    {"ico", TPictureKind::Icon},   {"wmf", TPictureKind::Metafile}, {"emf", TPictureKind::Metafile},
    {"png", TPictureKind::Png},    {"gif", TPictureKind::Gif},      {"webp", TPictureKind::WebP},
    {"tif", TPictureKind::Tiff},   {"tiff", TPictureKind::Tiff},    {"heic", TPictureKind::Heif},
    {"heif", TPictureKind::Heif},  {"hif", TPictureKind::Heif},     {"avif", TPictureKind::Avif},
};

// The kind whose reader takes this extension (without the dot), compared
// without regard to letter case; none for any other.
std::optional<TPictureKind> PictureKindOf(std::string_view extension);

// What the user calls the kind in a message: "PNG", "WebP", "HEIF"...
const char* PictureKindName(TPictureKind kind);
