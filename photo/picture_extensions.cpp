/*
 * Finds a file's kind by matching its extension against kPictureExtensions regardless of letter
 * case, and gives each kind the name that messages show.
 */
#include "picture_extensions.h"

#include <cctype>

std::optional<TPictureKind> PictureKindOf(std::string_view extension)
{
    for (const TPictureExtension& known : kPictureExtensions) {
        const std::string_view name = known.extension;
        if (name.size() != extension.size())
            continue;
        bool same = true;
        // Only the extension is lowered, because the table is already lower case. Lengths are
        // compared first, so a prefix never matches: "JPG" becomes "jpg", which is Jpeg.
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(extension[i])) == name[i];
        if (same)
            return known.kind;
    }
    return std::nullopt;
}

const char* PictureKindName(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::Jpeg: return "JPEG";
    case TPictureKind::Bitmap: return "Bitmap";
    case TPictureKind::Icon: return "Icon";
    case TPictureKind::Metafile: return "Metafile";
    case TPictureKind::Png: return "PNG";
    case TPictureKind::Gif: return "GIF";
    case TPictureKind::WebP: return "WebP";
    case TPictureKind::Tiff: return "TIFF";
    case TPictureKind::Heif: return "HEIF";
    case TPictureKind::Avif: return "AVIF";
    }
    // Reached only for a value outside the named kinds.
    return "Picture";
}
