#include "runtime/intset.h"

#include "runtime/alloc.h"
#include "runtime/sort.h"

#include <cstring>

int32_t int_set_difference(const int32_t* a, int32_t na, const int32_t* b, int32_t nb, int32_t* out)
{
    // Writing in place over a never overtakes the reading, so only an
    // output over b needs a scratch array.
    int32_t* dst = out;
    if (out == b && nb > 0)
    {
        dst = static_cast<int32_t*>(lib_malloc((size_t(na) + size_t(nb)) * sizeof(int32_t)));
        if (!dst)
            return -1;
    }
    int32_t count = 0;
    for (int32_t i = 0, j = 0; i < na; ++i)
    {
        while (j < nb && b[j] < a[i])
            ++j;
        if (j < nb && b[j] == a[i])
            continue;
        dst[count++] = a[i];
    }
    if (dst != out)
    {
        std::memcpy(out, dst, size_t(count) * sizeof(int32_t));
        lib_free(dst);
    }
    return count;
}

int32_t int_set_unique_difference(int32_t* a, int32_t na, const int32_t* b, int32_t nb, int32_t* out)
{
    if (int_sort(a, na) != 0)
        return -1;
    int32_t unique = 0;
    for (int32_t i = 0; i < na; ++i)
    {
        if (unique == 0 || a[i] != a[unique - 1])
            a[unique++] = a[i];
    }
    const int32_t count = int_set_difference(a, unique, b, nb, out);
    if (count > 0 && out != a)
        std::memcpy(a, out, size_t(count) * sizeof(int32_t));
    return count;
}

int32_t array_unique_adjacent(void* array, int32_t n, int32_t size, unique_predicate keep, int32_t iarg,
                              double darg)
{
    if (!array || n <= 0)
        return 0;
    auto base = static_cast<char*>(array);
    int32_t kept = 1;
    for (int32_t i = 1; i < n; ++i)
    {
        char* element = base + size_t(i) * size_t(size);
        char* last = base + size_t(kept - 1) * size_t(size);
        if (!keep(element, last, iarg, darg))
            continue;
        if (kept != i)
            std::memcpy(last + size, element, size_t(size));
        ++kept;
    }
    return kept;
}
