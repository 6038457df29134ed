// An edge key (lo, hi) read as one word ordered as the keys are (signed,
// lower end first), so that the edge searches and merges compare two keys
// with one comparison and no branch.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t edge_key_word(const int32_t key[2])
{
    uint64_t w;
    std::memcpy(&w, key, sizeof w);
    // The two halves swapped (lower end high), the sign bits flipped.
    return (w >> 32 | w << 32) ^ 0x8000000080000000ull;
}
