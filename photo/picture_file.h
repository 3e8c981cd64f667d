#pragma once
// Loading a picture file, the reader chosen by the file's extension.
#include <memory>
#include <string>
#include <string_view>

#include "picture.h"
#include "picture_extensions.h"

// The text after the last "." when no "/" or ":" follows it; otherwise empty.
std::string PictureFileExtension(std::string_view path);

// No photo that a reader here can show comes near this size; a larger file
// is refused before it is read, so that a stored path naming a huge or
// endless file cannot exhaust memory at every start. The bytes stay in
// memory with the photo, within the 512 MiB its decode may use in all
// (jpeg_image.h); a JPEG of 100 megapixels takes some 50 MB.
constexpr long long kMaxPictureFileBytes = 256LL << 20;

// The picture of a file's bytes, its header read by the reader of `kind`.
// Throws as LoadPictureFile does, std::bad_alloc where it says EOutOfMemory.
std::unique_ptr<TPicture> PictureFromBytes(QByteArray bytes, TPictureKind kind);

// Reads the whole file and hands it to the reader of its kind, which its
// extension names in any letter case (picture_extensions.h), and which reads
// its header; the picture keeps the bytes for its decodes. Throws
// EInvalidGraphic, EJPEG, EFOpenError, EReadError (also for a file over
// kMaxPictureFileBytes) or EOutOfMemory. The path is 8-bit text in the
// locale's encoding, as the file system takes it.
std::unique_ptr<TPicture> LoadPictureFile(const std::string& path);
