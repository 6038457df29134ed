#pragma once

// One kernel curve dumped to a file and read back (for inspecting and reproducing geometry problems), in
// the kernel's own database stream: the stored curve's byte count as a four-byte little-endian number,
// then its bytes.

#include <cstddef>
#include <cstdint>
#include <string>

class IwCurve;

// Writes the file (created or truncated); false, with a line in the log, when the curve cannot be stored
// or the file cannot be written completely.  Names are UTF-8 in the file system.
bool WriteCurveToFile(const IwCurve* curve, const std::wstring& fileName);

// A new curve in the calling thread's kernel context, owned by the caller; null, with a line in the log,
// when the file cannot be read or does not hold one complete, well-formed curve.
IwCurve* ReadCurveFromFile(const std::wstring& fileName);

// The reader's check of the bytes of such a file.
IwCurve* ReadCurveFromBytes(const std::uint8_t* data, std::size_t size);
