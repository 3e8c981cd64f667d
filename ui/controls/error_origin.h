#pragma once
// Where an error came from, as only the platform can tell: the error's class
// name and the code's place in the program's file. The error report
// (error_report_text.h) puts them into words.
#include <QString>
#include <cstdint>
#include <exception>

// The error's class name as the source spells it, namespaces included; the
// compiler's own spelling where it cannot be read back.
QString ErrorClassName(const std::exception& error);

// `where` as an offset into the file of the program or library holding it,
// so that it names the same place in every run; the address itself where
// that file is not known.
std::uintptr_t CodeOffsetInFile(const void* where);
