#pragma once

// One kernel B-rep dumped to a file and read back (for inspecting and
// reproducing geometry problems): topology, geometry and the attributes of its
// elements, in the kernel's own storage form.

#include <cstddef>
#include <cstdint>
#include <string>

class IwBrep;

// Writes the file (created or truncated); false, with a line in the log, when
// the B-rep cannot be stored or the file cannot be written completely.
bool WriteBrepToFile(const IwBrep* brep, const std::wstring& fileName);

// A new B-rep in the calling thread's kernel context, owned by the caller;
// null, with a line in the log, when the file cannot be read or does not hold
// a complete, well-formed B-rep.
IwBrep* ReadBrepFromFile(const std::wstring& fileName);

// The reader's check of the bytes of such a file.
IwBrep* ReadBrepFromBytes(const std::uint8_t* data, std::size_t size);
