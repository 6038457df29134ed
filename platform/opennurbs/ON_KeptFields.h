#pragma once
// Telling whether an object's fields still hold the values read: a hash of
// what writing them gives, taken after reading and again before writing.
#include <cstdint>
#include <functional>

class ON_BinaryArchive;

// Hash of the bytes `write` puts into a class-data chunk of an archive of
// the given version; 0 when writing fails.
uint64_t ON_WrittenFingerprint(int archive_3dm_version, const std::function<bool(ON_BinaryArchive&)>& write);
