#pragma once
// The texts of the two error reports: the box of a handler's error and the
// report of an error that ended the program.
#include <QString>
#include <exception>

// The error box's text: the message, with a full stop added when its last
// character sorts after "." (letters and digits do; ")" and "." do not).
QString ErrorBoxText(const QString& message);

// The report of an error that nothing caught:
// "Exception <kind> in module <file> at <address>.\n<message>[.]"
// The kind is the error's class name without namespaces; the address is
// `where` as an offset into the program's file, in eight hex digits.
QString ApplicationErrorText(const std::exception& error, const QString& module, const void* where);
