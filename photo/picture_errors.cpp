/*
 * Builds EJPEG's user message, either the numbered default or a given one, and keeps the code.
 */
#include "picture_errors.h"

EJPEG::EJPEG(int code) : EInvalidGraphic("JPEG error #" + std::to_string(code)), code_(code) {}

EJPEG::EJPEG(int code, const std::string& message) : EInvalidGraphic(message), code_(code) {}
