/*
 * Turns fuzz input into a picture file that the program loads, then drives its decodes in the
 * order the preview uses, aborting through Require whenever a promise breaks. FuzzPicture names
 * the file from the first byte, LoadFuzzPhoto writes the rest there and loads it, and
 * DrawAsThePreviewThenWhole asks for the preview and the whole bitmap twice each.
 */
#include "fuzz_pictures.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_files.h"
#include "picture_errors.h"
#include "picture_file.h"

TFuzzPicture FuzzPicture(uint8_t selector, std::initializer_list<TPictureKind> kinds)
{
    std::vector<const TPictureExtension*> chosen;
    for (const TPictureExtension& known : kPictureExtensions)
        for (TPictureKind kind : kinds)
            if (known.kind == kind)
                chosen.push_back(&known);
    if (chosen.empty()) {
        std::fprintf(stderr, "no extension of these kinds\n");
        std::abort();
    }
    // With three extensions, selector 7 picks index 1 in lower case, as 7 / 3 = 2 is even;
    // selector 4 picks index 1 in upper case, as 4 / 3 = 1.
    const TPictureExtension& picked = *chosen[selector % chosen.size()];
    std::string extension = picked.extension;
    if (selector / chosen.size() % 2 == 1)
        for (char& c : extension)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return {FuzzFolder() + "/picture." + extension, picked.kind};
}

void Require(bool kept, const char* promise)
{
    if (kept)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

std::unique_ptr<TPicture> LoadFuzzPhoto(const uint8_t* data, size_t size, std::initializer_list<TPictureKind> kinds)
{
    const TFuzzPicture file = FuzzPicture(data[0], kinds);
    // The first byte only chose the name, so the file is the rest, and size must be at least 1.
    WriteFuzzFile(file.path, data + 1, size - 1);
    std::unique_ptr<TPicture> picture;
    try {
        picture = LoadPictureFile(file.path);
    } catch (const EInvalidGraphic&) {
        return nullptr;
    }
    Require(picture != nullptr, "a load that does not fail gives a picture");
    Require(picture->Width() > 0 && picture->Height() > 0, "a photo has pixels both ways");
    return picture;
}

TFuzzDraws DrawAsThePreviewThenWhole(TPicture& picture)
{
    TFuzzDraws draws;
    const auto failing = [&draws](const EInvalidGraphic& error) {
        Require(!draws.failed, "decodes fail once");
        draws.failed = true;
        draws.failedAsJpeg = dynamic_cast<const EJPEG*>(&error) != nullptr;
    };
    const QSize preview(274, 182);
    try {
        picture.Shown(preview, 1.0);
    } catch (const EInvalidGraphic& error) {
        failing(error);
    }
    // This call is outside the try, so a second throw escapes and aborts.
    const QImage& shown = picture.Shown(preview, 1.0);
    Require(shown.isNull() || shown.size() == preview, "the preview's copy is its size");
    draws.previewDecoded = picture.Decoded(QSize(1, 1)).size();

    // Decoded whole, which a failure before leaves as it was.
    const QImage* first = nullptr;
    try {
        first = &picture.Whole();
    } catch (const EInvalidGraphic& error) {
        failing(error);
    }
    // Asked again after a possible failure, its address must match any earlier success and stay
    // the same.
    draws.whole = &picture.Whole();
    Require(first == nullptr || first == draws.whole, "the bitmap is made once");
    Require(&picture.Whole() == draws.whole, "the bitmap is kept");
    return draws;
}
