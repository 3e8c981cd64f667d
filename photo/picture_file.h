#pragma once
// Loading a picture file, the reader chosen by the file's extension.
#include <memory>
#include <string>
#include <string_view>

#include "graphic.h"

// The text after the last "." when no "/" or ":" follows it; otherwise empty.
std::string PictureFileExtension(std::string_view path);

// Reads the whole file and hands it to the reader of its kind ("jpg", "jpeg",
// "bmp", "ico", "wmf", "emf", in any letter case). Throws EInvalidGraphic,
// EJPEG, EFOpenError or EReadError. The path is 8-bit text in the locale's
// encoding, as the file system takes it.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path);
