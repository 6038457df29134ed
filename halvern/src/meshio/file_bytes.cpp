#include "meshio/file_bytes.h"

#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

file_bytes::~file_bytes()
{
    lib_free(data);
}

bool file_bytes::load(const char* path, const char* caller)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
    {
        print_warning("%s(): couldn't open file %s\n", caller, path);
        return false;
    }
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    ok = length >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok)
    {
        size = size_t(length);
        data = static_cast<char*>(lib_malloc(size + 1));
        ok = data && std::fread(data, 1, size, f) == size;
    }
    std::fclose(f);
    if (!ok)
    {
        print_warning("%s(): couldn't read file %s\n", caller, path);
        return false;
    }
    data[size] = '\0';
    return true;
}

const char* path_extension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && dot < slash))
        return nullptr;
    return dot + 1;
}

bool extension_is(const char* extension, const char* name)
{
    return extension && strcasecmp(extension, name) == 0;
}

void set_name_from_path(char name[256], const char* path)
{
    const char* slash = std::strrchr(path, '/');
    std::strncpy(name, slash ? slash + 1 : path, 255);
    name[255] = '\0';
}
