#pragma once
// Telling whether an object's fields still hold the values read: a hash of
// what writing them gives, taken after reading and again before writing.
#include <cstdint>
#include <functional>

class ON_BinaryArchive;

// Hash of the bytes `write` puts into a class-data chunk of an archive of
// the given version; 0 when writing fails.
uint64_t ON_WrittenFingerprint(int archive_3dm_version, const std::function<bool(ON_BinaryArchive&)>& write);

// The hash an object takes of its fields when read, to tell before writing whether they still hold the
// values read. Read from an archive whose reader leaves its objects as read, the object takes none and
// counts as unchanged; a copy of it, which may change, starts without one (and writes its fields).
struct ON_KeptFingerprint {
  uint64_t value = 0;
  bool left_as_read = false;
  // After reading: `hash` gives the fields' hash.
  void Take(const ON_BinaryArchive& reader, const std::function<uint64_t()>& hash);
  // Before writing: whether the fields still hold the values read.
  bool Holds(const std::function<uint64_t()>& hash) const;
  // What a copy of the object takes: nothing of an object left as read.
  ON_KeptFingerprint ForCopy() const { return left_as_read ? ON_KeptFingerprint() : *this; }
};
