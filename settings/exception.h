#pragma once
// The general failure kind, shown under this name in the application error
// report: a settings write that fails, or a settings file that cannot be found.
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
