#pragma once
// What one decode of a photo gives: its pixels as stored, or why there are
// none. The readers that decode on demand (deferred_graphic.h) give this.
#include <QImage>
#include <functional>
#include <string>

// Asked now and then during a decode: true once the pixels are no longer
// wanted. May be empty.
using TStopCheck = std::function<bool()>;

struct TDecodedPixels {
    // As stored, before the photo is turned upright. A failed decode may
    // leave the part it decoded here; a stopped one leaves nothing.
    QImage pixels;
    // What the user reads; empty when the decode succeeded or was stopped.
    std::string failure;
    bool stopped = false;
};

// The failure of a decode that was not attempted, or failed as a whole.
inline TDecodedPixels DecodeFailure(std::string message)
{
    TDecodedPixels failed;
    failed.failure = std::move(message);
    return failed;
}

inline TDecodedPixels DecodeStopped()
{
    TDecodedPixels stopped;
    stopped.stopped = true;
    return stopped;
}
