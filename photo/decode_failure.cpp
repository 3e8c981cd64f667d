/*
 * Builds the two decode results without real pixels: a stop, marked only by its flag, and a
 * failure carrying one neutral pixel and its exception.
 */
#include "decode_failure.h"

#include "decoded_rows.h"
#include "picture_errors.h"

TDecodedPixels DecodeStopped()
{
    TDecodedPixels stopped;
    stopped.stopped = true;
    return stopped;
}

TDecodedPixels DecodeFailure(const std::string& message)
{
    TDecodedPixels failed;
    failed.image = NeutralPixel(QImage::Format_RGB32);
    failed.largest = true;
    failed.failure = std::make_exception_ptr(EInvalidGraphic(message));
    return failed;
}
