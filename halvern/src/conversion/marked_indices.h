// A walk over the indices a byte table marks, for tables whose marks are
// nearly all 0: eight marks are read at once, and only a word holding a
// mark is looked into.
#pragma once

#include <cstdint>
#include <cstring>

// Calls visit(i) for each i below n whose mark is not 0, in order, until it
// returns false.  Each mark is read as it stands when the walk reaches it,
// so visit may clear marks at or after its own index.
template <class Visit> void for_each_marked(const uint8_t* marks, int32_t n, Visit&& visit)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, marks + i, sizeof word);
        if (word != 0)
            for (int32_t k = i; k < i + 8; ++k)
                if (marks[k] && !visit(k))
                    return;
    }
    for (; i < n; ++i)
        if (marks[i] && !visit(i))
            return;
}
