#include "runtime/sort.h"

#include "runtime/alloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
// Arrays shorter than this are sorted by insertion, without scratch memory.
constexpr int32_t insertion_limit = 32;

// Stable least-significant-byte-first counting sort of a by the low
// key_bytes bytes of key(element), through scratch; passes in which every
// element falls into one bucket are skipped.
template <class T, class KeyFn> void radix_sort(T* a, T* scratch, size_t n, int key_bytes, KeyFn key)
{
    for (int byte = 0; byte < key_bytes; ++byte)
    {
        const int shift = 8 * byte;
        size_t start[256] = {};
        for (size_t i = 0; i < n; ++i)
            ++start[(key(a[i]) >> shift) & 0xff];
        if (std::find(start, start + 256, n) != start + 256)
            continue;
        size_t position = 0;
        for (size_t& s : start)
            position += std::exchange(s, position);
        for (size_t i = 0; i < n; ++i)
            scratch[start[(key(a[i]) >> shift) & 0xff]++] = a[i];
        std::memcpy(a, scratch, n * sizeof(T));
    }
}

template <class T, class KeyFn> void insertion_sort(T* a, size_t n, KeyFn key)
{
    for (size_t i = 1; i < n; ++i)
    {
        const T v = a[i];
        size_t j = i;
        for (; j > 0 && key(a[j - 1]) > key(v); --j)
            a[j] = a[j - 1];
        a[j] = v;
    }
}

// Sorts by an unsigned key: insertion sort for short arrays, else radix
// sort.  False when the scratch array cannot be allocated.
template <class T, class KeyFn> bool sort_by_unsigned_key(T* a, int32_t n, int key_bytes, KeyFn key)
{
    if (!a || n < 2)
        return true;
    if (n < insertion_limit)
    {
        insertion_sort(a, size_t(n), key);
        return true;
    }
    auto scratch = static_cast<T*>(lib_malloc(size_t(n) * sizeof(T)));
    if (!scratch)
        return false;
    radix_sort(a, scratch, size_t(n), key_bytes, key);
    lib_free(scratch);
    return true;
}

// Unsigned key whose order is the order of the signed int.
uint64_t int_key(int32_t v)
{
    return uint32_t(v) ^ 0x80000000u;
}

// Unsigned key whose order is the order of the double: negative values
// have all bits flipped, the others only the sign bit.
uint64_t double_key(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}
} // namespace

bool keyed_record_less(const keyed_record& a, const keyed_record& b)
{
    // NaN keys go last, so that the order stays strict and sorts stay safe.
    return std::isnan(b.key) ? !std::isnan(a.key) : a.key < b.key;
}

int radix_sort_records(uint64_t* records, int32_t n)
{
    if (!records || n < 2)
        return 0;
    // Key in the high half of the sort key, payload in the low half: one
    // pass over all eight bytes gives the key order with equal keys ordered
    // by payload.
    const auto key = [](uint64_t r) { return (r << 32) | (r >> 32); };
    // Tables built in the order of their keys are common: one pass finds them.
    if (std::is_sorted(records, records + n, [&](uint64_t a, uint64_t b) { return key(a) < key(b); }))
        return 0;
    auto scratch = static_cast<uint64_t*>(lib_malloc(size_t(n) * sizeof(uint64_t)));
    if (!scratch)
        return 1;
    radix_sort(records, scratch, size_t(n), 8, key);
    lib_free(scratch);
    return 0;
}

int int_sort(int32_t* values, int32_t n)
{
    return sort_by_unsigned_key(values, n, 4, int_key) ? 0 : -1;
}

int sort_doubles(double* values, int32_t n)
{
    if (!values || n < 1)
        return 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (values[i] == 0)
            values[i] = 0.0;
    }
    return sort_by_unsigned_key(values, n, 8, double_key) ? 0 : -1;
}

int sort_parallel_arrays(void* first, void* second, int32_t n, int32_t size1, int32_t size2,
                         int (*compare)(const void*, const void*))
{
    if (!first || !second || n < 2)
        return 0;
    const size_t slot = size_t(size1) + size_t(size2);
    auto buffer = static_cast<char*>(lib_malloc(size_t(n) * slot));
    if (!buffer)
        return -1;
    auto a = static_cast<char*>(first);
    auto b = static_cast<char*>(second);
    for (int32_t i = 0; i < n; ++i)
    {
        std::memcpy(buffer + i * slot, a + size_t(i) * size1, size_t(size1));
        std::memcpy(buffer + i * slot + size1, b + size_t(i) * size2, size_t(size2));
    }
    std::qsort(buffer, size_t(n), slot, compare);
    for (int32_t i = 0; i < n; ++i)
    {
        std::memcpy(a + size_t(i) * size1, buffer + i * slot, size_t(size1));
        std::memcpy(b + size_t(i) * size2, buffer + i * slot + size1, size_t(size2));
    }
    lib_free(buffer);
    return 0;
}

void sort_by_key(keyed_record* records, uint32_t n)
{
    if (!records || n < 2)
        return;
    std::sort(records, records + n, keyed_record_less);
}
