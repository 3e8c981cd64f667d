#pragma once
// The ways loading a picture can fail. The message is what the user reads.
#include <stdexcept>
#include <string>

// The content is not a picture of the kind its extension names.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// libjpeg refused the data; the message is "JPEG error #<libjpeg's code>".
// A decode stopped by a limit of our own on its work has a negative code of
// ours and a message that names the limit.
class EJPEG : public EInvalidGraphic {
public:
    explicit EJPEG(int code);
    EJPEG(int code, const std::string& message);
    int Code() const { return code_; }

private:
    int code_;
};

// The file could not be opened: "Cannot open file <path>".
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file ended inside a header: "Stream read error"; or it is too large
// to be a photo.
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory ran out while the file was read or its picture made.
class EOutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
