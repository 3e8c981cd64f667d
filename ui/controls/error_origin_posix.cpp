// The C++ ABI's demangler and the dynamic linker's dladdr, as GCC and Clang
// on Linux, the BSDs and macOS have them.
#include "error_origin.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

QString ErrorClassName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

std::uintptr_t CodeOffsetInFile(const void* where)
{
    Dl_info info{};
    std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(where);
    if (where && dladdr(where, &info) != 0 && info.dli_fbase)
        offset -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return offset;
}
