#pragma once
// Marker segments that cameras and editors put in front of a JPEG's picture:
// the EXIF orientation of a portrait shot and an ICC colour profile.
#include <QByteArray>

// The payload of an APP1 segment as a camera writes it: "Exif\0\0", a TIFF
// header in the given byte order, and a first directory that holds the
// camera's make and then the Orientation tag with `orientation`.
QByteArray ExifPayload(int orientation, bool bigEndian);

// The JPEG with an APP1 segment of `payload` right after its start marker.
QByteArray WithExif(QByteArray jpeg, const QByteArray& payload);

// The JPEG with `profile` in APP2 "ICC_PROFILE" segments of at most
// `chunkSize` bytes of it each, right after its start marker.
QByteArray WithIccProfile(QByteArray jpeg, const QByteArray& profile, int chunkSize = 65519);
