/*
 * The path and split functions search for the last separator and return pointers into the caller's
 * text, so they allocate nothing and a result lives as long as that text.
 */
#include "runtime/text.h"

#include <cstring>
#include <strings.h>

const char* path_basename(const char* path)
{
    if (!path || !*path)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* str_split_last(const char* text, char separator, char* buffer)
{
    if (!text || !*text)
        return nullptr;
    const char* at = std::strrchr(text, separator);
    if (!at)
    {
        if (buffer && buffer != text)
            std::memmove(buffer, text, std::strlen(text) + 1);
        return nullptr;
    }
    const size_t head = size_t(at - text);
    if (buffer)
    {
        // With "a/b/c" and '/', buffer gets "a/b" and the result is "c", intact even when buffer
        // is the text itself.
        std::memmove(buffer, text, head);
        buffer[head] = '\0';
    }
    return at + 1;
}

int str_casecmp_nonnull(const char* a, const char* b)
{
    if (!a || !b)
        return 1;
    return strcasecmp(a, b);
}
