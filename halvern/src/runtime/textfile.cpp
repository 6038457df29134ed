/*
 * Reads text files into vectors of lines, counts lines, copies files and lists directories.
 * read_file_halvern3d1 loads all bytes through read_whole_file before cutting them into lines,
 * while countlines and copy_file work through fixed buffers. Streams and directories held by a
 * unique_ptr are closed on every return path; copy_file closes its output by hand because it needs
 * the result of fclose.
 */
#include "runtime/textfile.h"

#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace
{
// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct file_closer
{
    void operator()(FILE* f) const { std::fclose(f); }
};

struct dir_closer
{
    void operator()(DIR* d) const { closedir(d); }
};

// The whole file, read in one go: the lines are cut out of it in memory
// rather than read a character at a time.
bool read_whole_file(FILE* f, lib_array<char>* bytes)
{
    constexpr size_t block = size_t(1) << 16;
    for (;;)
    {
        const size_t used = bytes->size();
        // Growing to twice the size keeps the copies of a large file linear.
        if (!bytes->reserve(std::max(used + block, 2 * used)) || !bytes->resize(used + block))
            return false;
        const size_t n = std::fread(bytes->data() + used, 1, block, f);
        bytes->truncate(used + n);
        // A short read means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second pass that reads nothing.
        if (n < block)
            return !std::ferror(f);
    }
}
} // namespace

char** read_file_halvern3d1(const char* path, int keep_newlines)
{
    FILE* raw = std::fopen(path, "rb");
    if (!raw)
    {
        print_warning("read_file_halvern3d1(): couldn't open file %s\n", path);
        return nullptr;
    }
    std::unique_ptr<FILE, file_closer> f(raw);
    lib_array<char> bytes;
    if (!read_whole_file(raw, &bytes))
        return nullptr;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // A last line without a newline counts when it holds a character.
    uint64_t count = 0;
    // Counted first so that the vector is made once at its final size: "a\nb" gives 2 lines, "a\n"
    // gives 1 and an empty file 0. The loop that copies the lines must cut at the same places.
    for (const char* s = begin; s < end; ++count)
    {
        const void* newline = std::memchr(s, '\n', size_t(end - s));
        s = newline ? static_cast<const char*>(newline) + 1 : end;
    }
    auto lines = static_cast<char**>(shvec_new(count, sizeof(char*)));
    if (!lines)
        return nullptr;
    const char* s = begin;
    for (uint64_t read = 0; read < count; ++read)
    {
        const void* found = std::memchr(s, '\n', size_t(end - s));
        const char* next = found ? static_cast<const char*>(found) + 1 : end;
        // A line ends at its first zero byte, as a C string read from it would.
        size_t length = strnlen(s, size_t(next - s));
        if (!keep_newlines && length > 0 && s[length - 1] == '\n')
            --length;
        lines[read] = static_cast<char*>(shvec_new(length + 1, 1));
        if (!lines[read])
        {
            // Only the first read slots hold a line, so the size is cut to them before the
            // release.
            shvec_set_size(lines, read);
            shvecv_free(lines);
            return nullptr;
        }
        std::memcpy(lines[read], s, length);
        lines[read][length] = '\0';
        s = next;
    }
    return lines;
}

int countlines(const char* path, int count_all)
{
    std::unique_ptr<FILE, file_closer> f(std::fopen(path, "rb"));
    if (!f)
    {
        print_warning("countlines(): couldn't open file %s\n", path);
        return -1;
    }
    // Lines longer than the buffer are read, and may count, in several chunks.
    char chunk[5000];
    int lines = 0;
    // A chunk holds at most 4999 characters, so a line of 6000 arrives in two.
    while (std::fgets(chunk, sizeof chunk, f.get()))
    {
        if (count_all || chunk[std::strspn(chunk, " \t\n\v\f\r")] != '\0')
            ++lines;
    }
    return lines;
}

int copy_file(const char* dest, const char* src)
{
    std::unique_ptr<FILE, file_closer> in(std::fopen(src, "rb"));
    if (!in)
    {
        print_warning("copy_file(): couldn't open file %s for reading\n", src);
        return -1;
    }
    // Opened after the source, because "wb" empties an existing file: a source that cannot be
    // opened leaves the destination as it was.
    FILE* out = std::fopen(dest, "wb");
    if (!out)
    {
        print_warning("copy_file(): couldn't open file %s for writing\n", dest);
        return -1;
    }
    char block[65536];
    size_t n = 0;
    bool written = true;
    while (written && (n = std::fread(block, 1, sizeof block, in.get())) > 0)
        written = std::fwrite(block, 1, n, out) == n;
    const bool read_ok = !std::ferror(in.get());
    // A copy is complete only once the destination is closed without error.
    const bool closed = std::fclose(out) == 0;
    if (!read_ok)
    {
        print_warning("copy_file(): error reading file %s\n", src);
        return -1;
    }
    if (!written || !closed)
    {
        print_warning("copy_file(): error writing file %s\n", dest);
        return -1;
    }
    return 0;
}

int copy_file_to_cwd(const char* path)
{
    const char* name = path_basename(path);
    const size_t length = std::strlen(name ? name : "");
    // Room for "./", the name and a zero byte: "/tmp/a.txt" becomes "./a.txt" in 5 + 3 = 8 bytes.
    auto dest = static_cast<char*>(lib_malloc(length + 3));
    if (!dest)
        return -1;
    std::memcpy(dest, "./", 2);
    std::memcpy(dest + 2, name ? name : "", length + 1);
    const int rc = copy_file(dest, path);
    lib_free(dest);
    return rc;
}

int64_t file_size(const char* path)
{
    struct stat st
    {
    };
    if (!path || stat(path, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

// Counts the entries in one pass and copies their names in a second. With both arguments given, a
// result of 0 is a failure when *names is null and an empty listing otherwise. Entries such as "."
// and ".." are kept when readdir reports them.
int list_directory(const char* path, char*** names)
{
    if (!path || !names)
        return 0;
    *names = nullptr;
    std::unique_ptr<DIR, dir_closer> dir(opendir(path));
    if (!dir)
    {
        print_warning("list_directory(): couldn't open directory %s\n", path);
        return 0;
    }
    int counted = 0;
    while (readdir(dir.get()))
        ++counted;
    rewinddir(dir.get());
    auto list = static_cast<char**>(lib_malloc(size_t(counted > 0 ? counted : 1) * sizeof(char*)));
    if (!list)
        return 0;
    // A folder that grew between the two passes gives at most the names counted.
    int stored = 0;
    for (dirent* entry; stored < counted && (entry = readdir(dir.get()));)
    {
        const size_t length = std::strlen(entry->d_name) + 1;
        list[stored] = static_cast<char*>(lib_malloc(length));
        if (!list[stored])
        {
            // The name that failed is not yet counted in stored, which therefore covers exactly
            // the names allocated.
            ptr_array_free(reinterpret_cast<void**>(list), uint64_t(stored));
            return 0;
        }
        std::memcpy(list[stored++], entry->d_name, length);
    }
    *names = list;
    return stored;
}
