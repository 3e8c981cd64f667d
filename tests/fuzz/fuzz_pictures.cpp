#include "fuzz_pictures.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_files.h"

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
