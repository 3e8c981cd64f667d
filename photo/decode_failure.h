#pragma once
// What a reader's decode gives when it ends without pixels: asked to stop,
// or failed as a whole, which shows as one mid-grey pixel, as a JPEG that
// fails as it starts does.
#include <string>

#include "graphic.h"

TDecodedPixels DecodeStopped();

// Fails with EInvalidGraphic carrying `message`, what the user reads.
TDecodedPixels DecodeFailure(const std::string& message);
