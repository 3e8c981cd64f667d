#pragma once
// libjpeg's decompression steps under its error exit (jpeg_error_handler.h):
// each runs under setjmp, and an error of libjpeg's comes back as false.
#include <cstdio>

#include <jpeglib.h>

// One step of libjpeg's work, with what it needs in *context. A step holds
// no C++ object with a destructor: libjpeg's longjmp may leave it.
using TJpegStep = void (*)(jpeg_decompress_struct* info, void* context);

// Runs `step` under setjmp: false when libjpeg reported an error, whose code
// is then in info->err->msg_code.
bool TryJpegStep(jpeg_decompress_struct* info, TJpegStep step, void* context);
