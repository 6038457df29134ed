// The sizing and probing shared by the library's open-addressing tables
// (the edge hash, the octree's cell table, the boundary-edge scratch table).
// A table has size + 1 slots; slot 0 is never used and a stored hash of 0
// marks an empty slot, so every hash a table stores is non-zero.
#pragma once

#include <cstdint>

// The smallest prime of the form (min | 1) + 2k that is at least 5.  0 when
// no such prime fits in 32 bits.
uint32_t open_table_size(uint32_t min);

// Where a probe ended: the key's slot when found, else the empty slot where
// it would be inserted; slot 0 when the table is full and the key absent.
struct open_table_probe
{
    uint32_t slot;
    bool found;
};

// Double hashing over slots 1 to size: first slot h mod size + 1, step
// 1 + h mod (size - 2), backwards with wrap-around.  same(slot) tells
// whether the occupied slot (whose stored hash equals h) holds the key;
// hash_of(slot) reads a slot's stored hash.
template <class HashOf, class Same>
open_table_probe open_table_find(uint32_t size, uint32_t h, HashOf hash_of, Same same)
{
    const uint32_t first = h % size + 1;
    const uint32_t step = 1 + h % (size - 2);
    uint32_t i = first;
    do
    {
        const uint32_t stored = hash_of(i);
        if (stored == 0)
            return {i, false};
        if (stored == h && same(i))
            return {i, true};
        i = i > step ? i - step : i - step + size;
    } while (i != first);
    return {0, false};
}
