#include "error_report_text.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// "EReadError" for an EReadError, without namespaces.
QString KindName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

// The code address as an offset into the program's own file, so that it
// names the same place in every run.
QString CodeOffset(const void* where)
{
    Dl_info info{};
    uintptr_t offset = reinterpret_cast<uintptr_t>(where);
    if (where && dladdr(where, &info) != 0 && info.dli_fbase)
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    return QStringLiteral("%1").arg(static_cast<quint32>(offset), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationErrorText(const std::exception& error, const QString& module, const void* where)
{
    const QString message = QString::fromLocal8Bit(error.what());
    const bool addStop = !message.isEmpty() && !message.endsWith(QLatin1Char('.'));
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(KindName(error), module, CodeOffset(where), message, addStop ? QStringLiteral(".") : QString());
}
