#include "runtime/hvec.h"

#include "runtime/alloc.h"

#include <cerrno>
#include <cstring>

namespace
{
constexpr size_t shvec_header_bytes = sizeof(uint64_t);

uint64_t* shvec_count_of(void* v)
{
    return static_cast<uint64_t*>(v) - 1;
}

// Bytes of a block of n elements behind a header, or false when the
// element limit is reached or the product overflows.
bool block_bytes(uint64_t n, uint64_t elem_size, size_t header, size_t* bytes)
{
    uint64_t data = 0;
    if (n >= max_array_elements || __builtin_mul_overflow(n, elem_size, &data) ||
        __builtin_add_overflow(data, header, bytes))
    {
        errno = ENOMEM;
        return false;
    }
    return true;
}

// Frees an hvec of pointers to nested hvecs, `depth` levels below it.
void hvec_nested_free(void* v, int depth)
{
    if (!v)
        return;
    if (depth > 0)
    {
        auto items = static_cast<void**>(v);
        const uint64_t n = hvec_size(v);
        for (uint64_t i = 0; i < n; ++i)
            hvec_nested_free(items[i], depth - 1);
    }
    hvec_free(v);
}
} // namespace

void* hvec_new(uint64_t n, uint64_t elem_size)
{
    size_t bytes = 0;
    if (!block_bytes(n, elem_size, sizeof(hvec_header), &bytes))
        return nullptr;
    auto h = static_cast<hvec_header*>(lib_malloc(bytes));
    if (!h)
        return nullptr;
    *h = {n, elem_size, 0, 0};
    return h + 1;
}

uint64_t hvec_size(const void* v)
{
    return v ? hvec_header_of(v)->count : 0;
}

void hvec_free(void* v)
{
    if (v)
        lib_free(hvec_header_of(v));
}

void* hvec_copy(const void* v)
{
    if (!v)
        return nullptr;
    const hvec_header* src = hvec_header_of(v);
    size_t bytes = 0;
    if (!block_bytes(src->count, src->elem_size, sizeof(hvec_header), &bytes))
        return nullptr;
    void* copy = lib_malloc(bytes);
    if (copy)
        std::memcpy(copy, src, bytes);
    return copy ? static_cast<hvec_header*>(copy) + 1 : nullptr;
}

void* hvec_resize(void* v, uint64_t n)
{
    if (!v)
        return nullptr;
    size_t bytes = 0;
    if (!block_bytes(n, hvec_header_of(v)->elem_size, sizeof(hvec_header), &bytes))
        return nullptr;
    auto h = static_cast<hvec_header*>(lib_realloc(hvec_header_of(v), bytes));
    if (!h)
        return nullptr;
    h->count = n;
    return h + 1;
}

void hvec_set_size(void* v, uint64_t n)
{
    if (v)
        hvec_header_of(v)->count = n;
}

void hvecvv_free(void* v)
{
    hvec_nested_free(v, 2);
}

void hvecvvv_free(void* v)
{
    hvec_nested_free(v, 3);
}

void* shvec_new(uint64_t n, int32_t elem_size)
{
    size_t bytes = 0;
    if (elem_size < 0 || !block_bytes(n, uint64_t(elem_size), shvec_header_bytes, &bytes))
        return nullptr;
    auto count = static_cast<uint64_t*>(lib_malloc(bytes));
    if (!count)
        return nullptr;
    *count = n;
    return count + 1;
}

uint64_t shvec_size(const void* v)
{
    return shvec_size_inline(v);
}

void shvec_free(void* v)
{
    if (v)
        lib_free(shvec_count_of(v));
}

void shvecv_free(void* v)
{
    if (!v)
        return;
    auto items = static_cast<void**>(v);
    const uint64_t n = shvec_size(v);
    for (uint64_t i = 0; i < n; ++i)
        shvec_free(items[i]);
    shvec_free(v);
}

void* shvec_resize(void* v, uint64_t n, int32_t elem_size)
{
    size_t bytes = 0;
    if (!v || elem_size < 0 || !block_bytes(n, uint64_t(elem_size), shvec_header_bytes, &bytes))
        return nullptr;
    auto count = static_cast<uint64_t*>(lib_realloc(shvec_count_of(v), bytes));
    if (!count)
        return nullptr;
    *count = n;
    return count + 1;
}

void shvec_set_size(void* v, uint64_t n)
{
    if (v)
        *shvec_count_of(v) = n;
}

void shvec_free_3d(void* v)
{
    if (!v)
        return;
    auto level1 = static_cast<void**>(v);
    if (shvec_size(v) > 0 && level1[0])
    {
        auto level2 = static_cast<void**>(level1[0]);
        lib_free(level2[0]);
        lib_free(level2);
    }
    shvec_free(v);
}
