#pragma once
// Loading a picture file, the reader chosen by the file's extension.
#include <memory>
#include <string>
#include <string_view>

#include "graphic.h"

// The text after the last "." when no "/" or ":" follows it; otherwise empty.
std::string PictureFileExtension(std::string_view path);

// No photo that a reader here can show comes near this size; a larger file
// is refused before it is read, so that a stored path naming a huge or
// endless file cannot exhaust memory at every start.
constexpr long long kMaxPictureFileBytes = 1LL << 30;

// Reads the whole file and hands it to the reader of its kind, which its
// extension names in any letter case (picture_extensions.h). Throws
// EInvalidGraphic, EJPEG, EFOpenError, EReadError (also for a file over
// kMaxPictureFileBytes) or EOutOfMemory. The path is 8-bit text in the
// locale's encoding, as the file system takes it.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path);
