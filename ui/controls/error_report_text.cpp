#include "error_report_text.h"

#include "error_origin.h"

namespace {

// "EReadError" for an EReadError, without namespaces.
QString KindName(const std::exception& error)
{
    const QString name = ErrorClassName(error);
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

// The code address as an offset into the program's own file, so that it
// names the same place in every run.
QString CodeOffset(const void* where)
{
    const auto offset = static_cast<quint32>(CodeOffsetInFile(where));
    return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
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
