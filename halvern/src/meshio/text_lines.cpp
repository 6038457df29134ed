#include "meshio/text_lines.h"

#include "runtime/hvec.h"

#include <cstring>

text_lines::~text_lines()
{
    shvec_free(lines);
}

bool text_lines::load(const char* path, const char* caller)
{
    if (!file.load(path, caller))
        return false;
    char* const end = file.data + file.size;
    uint64_t n = 0;
    for (const char* s = file.data; s < end; ++n)
    {
        const void* newline = std::memchr(s, '\n', size_t(end - s));
        s = newline ? static_cast<const char*>(newline) + 1 : end;
    }
    lines = static_cast<char**>(shvec_new(n, sizeof(char*)));
    if (!lines)
        return false;
    char* s = file.data;
    for (uint64_t l = 0; l < n; ++l)
    {
        lines[l] = s;
        auto newline = static_cast<char*>(std::memchr(s, '\n', size_t(end - s)));
        if (!newline)
            break; // the last line ends at the file's own terminating zero
        *newline = '\0';
        s = newline + 1;
    }
    return true;
}

uint64_t text_lines::count() const
{
    return lines ? shvec_size(lines) : 0;
}
