/*
 * Fills one table of libheif's functions with dlopen and dlsym at the first call to HeifLibrary,
 * and reuses that table afterwards.
 */
#include "heif_library.h"

#include <dlfcn.h>

#include <memory>

namespace {

std::unique_ptr<THeifLibrary> Load()
{
    // By the name the build linked against, so that the same version serves.
    void* const handle = dlopen(KVADREL_HEIF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    auto library = std::make_unique<THeifLibrary>();
    bool found = true;
#define KVADREL_HEIF_FIND(name)                                                                                     \
    library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, "heif_" #name));                       \
    found = found && library->name != nullptr;
    KVADREL_HEIF_FUNCTIONS(KVADREL_HEIF_FIND)
#undef KVADREL_HEIF_FIND
    if (!found) {
        // Any missing symbol drops the whole library, so callers need to test only the returned
        // pointer.
        dlclose(handle);
        return nullptr;
    }
    return library;
}

}  // namespace

const THeifLibrary* HeifLibrary()
{
    // A function-local static is initialised once and thread-safely, so a failed load stays
    // nullptr for every later call.
    static const std::unique_ptr<THeifLibrary> library = Load();
    return library.get();
}
