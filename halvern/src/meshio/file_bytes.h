// Whole files in memory for the binary mesh readers, with a cursor that
// never reads past the end, and the names a mesh takes from its path.
#pragma once
#include <cstddef>
#include <cstdint>

struct file_bytes
{
    char* data = nullptr; // size bytes and a terminating zero
    size_t size = 0;
    file_bytes() = default;
    file_bytes(const file_bytes&) = delete;
    file_bytes& operator=(const file_bytes&) = delete;
    ~file_bytes();
    // Reads the file; false with "<caller>(): couldn't open file <path>" when
    // it cannot be read, false when memory runs out.
    bool load(const char* path, const char* caller);
};

// The extension of a path (text after its last "."), or null without one.
const char* path_extension(const char* path);
// Case-blind comparison of an extension with a lower-case name.
bool extension_is(const char* extension, const char* name);
// Copies the last component of the path (after its last "/") into name.
void set_name_from_path(char name[256], const char* path);
