#pragma once

// Images as the system reads and writes them: files and PNG bytes into 32-bit ARGB images, and images into
// PNG bytes.  Pictures announcing more than 32,768 pixels on a side or 2^27 pixels are refused from their
// header, before anything is decoded.  Any thread.

#include "runtime/ByteVector.h"

#include <cstddef>
#include <string>

class QImage;

// The largest picture read: a side, and the pixel count.
inline constexpr int c_MaxImageSide = 32768;
inline constexpr long long c_MaxImagePixels = 1LL << 27;

// Empties the image, then reads the file in any format the toolkit knows; true when it holds a picture,
// then in the 32-bit ARGB format.
bool LoadQImage(QImage& image, const std::wstring& fileName);
// The same for PNG bytes (no other format).
bool LoadQImageFromMemoryBuffer(QImage& image, const void* bytes, size_t length);
bool LoadQImageFromMemoryBuffer(QImage& image, const ByteVector& bytes);
// Replaces the bytes by the image's PNG encoding; false, the bytes empty, when it cannot be encoded.
bool WriteQImageToMemoryBuffer(const QImage& image, ByteVector& bytes);
