/*
 * Chooses where a file's bytes go and what becomes of them in the end. The constructor opens the
 * standard output, the target itself or a temporary file beside it. Either commit() or discard()
 * then ends the stream and nulls f, so the destructor's own discard() does nothing after them.
 */
#include "runtime/output_file.h"

#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The process's umask, read without changing it.
mode_t current_umask()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        unsigned value;
        while (std::fgets(line, sizeof(line), status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                mask = mode_t(value);
        std::fclose(status);
    }
    return mask;
}
} // namespace

// Only the pointers are kept, so both texts must stay valid until the last commit().
output_file::output_file(const char* path, const char* caller) : path_(path), caller_(caller)
{
    if (!path)
    {
        f = stdout;
        return;
    }
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
    {
        f = std::fopen(path, "wb");
    }
    else
    {
        const size_t n = std::strlen(path);
        // The suffix takes 7 characters and a zero byte: "out" needs 3 + 8 = 11 bytes.
        temp_ = static_cast<char*>(lib_malloc(n + 8));
        if (temp_)
        {
            std::memcpy(temp_, path, n);
            std::memcpy(temp_ + n, ".XXXXXX", 8);
            const int fd = mkstemp(temp_);
            // mkstemp opens the file to its owner alone; with a umask of 022 a new file becomes
            // 0666 & ~022 = 0644.
            if (fd >= 0)
                fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~current_umask());
            if (fd >= 0 && !(f = fdopen(fd, "wb")))
            {
                close(fd);
                unlink(temp_);
            }
        }
    }
}

output_file::~output_file()
{
    discard();
    lib_free(temp_);
}

void output_file::discard()
{
    if (!f)
        return;
    if (f != stdout)
        std::fclose(f);
    if (temp_)
        std::remove(temp_);
    f = nullptr;
}

bool output_file::commit()
{
    if (!f)
        return false;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    // fclose stands first so that the stream is closed even after a failed flush.
    if (f != stdout)
        ok = std::fclose(f) == 0 && ok;
    f = nullptr;
    if (ok && (!temp_ || std::rename(temp_, path_) == 0))
        return true;
    if (temp_)
        std::remove(temp_);
    print_warning("%s(): couldn't write file %s\n", caller_, path_ ? path_ : "(standard output)");
    return false;
}
