#pragma once
// The program's general failure kind, shown under this name in the application
// error report: a settings write that fails, or a settings file that cannot be
// found. The failures of a picture load have kinds of their own
// (photo/picture_errors.h).
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
