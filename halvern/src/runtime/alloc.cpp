#include "runtime/alloc.h"

#include "curves/iges_bspline_curve.h"
#include "halvern.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace
{
// Plain globals: a hook is replaced only while no other thread of the library runs.
malloc_hook_fn malloc_hook = std::malloc;
free_hook_fn free_hook = std::free;
calloc_hook_fn calloc_hook = std::calloc;
realloc_hook_fn realloc_hook = std::realloc;
} // namespace

void set_malloc_hook(malloc_hook_fn fn)
{
    malloc_hook = fn;
}

void set_free_hook(free_hook_fn fn)
{
    free_hook = fn;
}

void set_calloc_hook(calloc_hook_fn fn)
{
    calloc_hook = fn;
}

void set_realloc_hook(realloc_hook_fn fn)
{
    realloc_hook = fn;
}

namespace
{
// Callers of the library test errno after allocating, whatever allocator a
// hook installs.  An allocator may set errno on success too (glibc's malloc
// leaves ENOMEM behind when sbrk fails and its mmap fallback succeeds, as
// under valgrind): a block obtained leaves errno as it was.
void* checked(void* block, bool wanted, int saved_errno)
{
    if (!block && wanted)
        errno = ENOMEM;
    else if (block)
        errno = saved_errno;
    return block;
}

// Large arrays (mesh positions, normals, faces, vertex lists) are filled
// page by page right after they are made, and with 4 KB pages the faults
// cost more than the filling.  From the default allocator they ask for
// 2 MB pages; a host's own allocator keeps its own policy.  The advice
// covers the block's whole 4 KB pages: a large block is a mapping of its
// own, and advice on only part of it would split the mapping, which then
// could no longer be grown in place.
constexpr size_t large_block_bytes = size_t(4) << 20;
constexpr uintptr_t small_page_bytes = 4096;

void* with_large_pages(void* block, size_t bytes, bool default_hook)
{
    if (!block || !default_hook || bytes < large_block_bytes)
        return block;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(small_page_bytes - 1);
    const uintptr_t end =
        (reinterpret_cast<uintptr_t>(block) + bytes + small_page_bytes - 1) & ~(small_page_bytes - 1);
    // Only advice: where the kernel declines, nothing changes, errno included.
    const int saved = errno;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    errno = saved;
    return block;
}
} // namespace

void* lib_malloc(size_t bytes)
{
    const int saved = errno;
    return checked(with_large_pages(malloc_hook(bytes), bytes, malloc_hook == std::malloc), bytes > 0, saved);
}

void lib_free(void* block)
{
    free_hook(block);
}

void* lib_calloc(size_t count, size_t size)
{
    // count * size does not overflow for a block that was obtained.
    const int saved = errno;
    return checked(with_large_pages(calloc_hook(count, size), count * size, calloc_hook == std::calloc),
                   count > 0 && size > 0, saved);
}

void* lib_realloc(void* block, size_t bytes)
{
    // A block grown where it lies (or moved with its mapping) keeps its advice.
    const int saved = errno;
    void* grown = realloc_hook(block, bytes);
    return checked(grown != block ? with_large_pages(grown, bytes, realloc_hook == std::realloc) : grown,
                   bytes > 0, saved);
}

void* mem_dup(const void* src, int32_t n, int32_t size)
{
    if (!src || n < 1 || size < 0)
        return nullptr;
    const size_t bytes = size_t(n) * size_t(size);
    void* copy = lib_malloc(bytes);
    if (copy)
        std::memcpy(copy, src, bytes);
    return copy;
}

void* array8_new(int32_t n)
{
    return n < 1 ? nullptr : lib_malloc(size_t(n) * 8);
}

void* array4_new(int32_t n)
{
    return n < 1 ? nullptr : lib_malloc(size_t(n) * 4);
}

void* array8_calloc(int32_t n)
{
    return n < 1 ? nullptr : lib_calloc(size_t(n), 8);
}

void* array4_calloc(int32_t n)
{
    return n < 1 ? nullptr : lib_calloc(size_t(n), 4);
}

void** alloc_2d(uint64_t n, uint64_t m, uint64_t size)
{
    // free_2d needs a row 0, so an array without rows is refused.
    uint64_t cells = 0;
    uint64_t bytes = 0;
    if (n == 0 || __builtin_mul_overflow(n, m, &cells) || cells >= max_array_elements ||
        __builtin_mul_overflow(cells, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    auto rows = static_cast<char**>(lib_malloc(n * sizeof(char*)));
    if (!rows)
        return nullptr;
    auto data = static_cast<char*>(lib_malloc(bytes));
    if (!data)
    {
        lib_free(rows);
        return nullptr;
    }
    for (uint64_t i = 0; i < n; ++i)
        rows[i] = data + i * m * size;
    return reinterpret_cast<void**>(rows);
}

void free_2d(void** rows)
{
    if (!rows)
        return;
    lib_free(rows[0]);
    lib_free(rows);
}

void ptr_array_free(void** blocks, uint64_t n)
{
    if (!blocks)
        return;
    for (uint64_t i = 0; i < n; ++i)
        lib_free(blocks[i]);
    lib_free(blocks);
}

void iges_bspline_sfc_free(iges_bspline_sfc* s)
{
    if (!s)
        return;
    lib_free(s->S);
    lib_free(s->T);
    lib_free(s->ctrl);
    lib_free(s);
}

void iges_bspline_curve_free(iges_bspline_curve* c)
{
    lib_free(c->knots);
    lib_free(c->ctrl);
    lib_free(c);
}
