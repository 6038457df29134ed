/*
 * Walks the mesh's open-addressing table downwards from a hashed slot, by a step taken from the
 * same hash, until the key, an empty slot or the starting slot turns up.
 */
#include "mesh/edge_hash.h"

uint32_t edge_hash_of(uint32_t lo, uint32_t hi)
{
    return 1u + lo * 0x9E3779B1u + hi * 0xBD7B8ABBu;
}

int32_t tri_mesh_edge_hash_find(const tri_mesh* mesh, uint32_t lo, uint32_t hi)
{
    const uint32_t size = mesh->edge_hash_size;
    if (!mesh->edge_hash || size < 3)
        return -1;
    const uint32_t h = edge_hash_of(lo, hi);
    const uint64_t key = uint64_t(lo) | (uint64_t(hi) << 32);
    const uint32_t first = h % size + 1;
    const uint32_t step = h % (size - 2) + 1;
    uint32_t p = first;
    do
    {
        const tri_mesh_edge_hash_entry& e = mesh->edge_hash[p];
        if (e.hash == 0)
            return -1;
        if (e.hash == h && e.key == key)
            return int32_t(e.value);
        // Wraps within 1 to size: with size 7, slot 2 and step 4 lead to 5.
        p = p > step ? p - step : p - step + size;
    } while (p != first);
    return -1;
}
