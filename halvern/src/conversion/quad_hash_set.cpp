/*
 * Keeps a set of quads in two places: those within the lent stamp table are marked there, the
 * others go into an open-addressed table with linear probing. Insertion and look-up make the same
 * split, so a quad is sought where it was stored.
 */
#include "conversion/quad_hash_set.h"

#include <utility>

bool quad_hash_set::insert(const int32_t* quads, size_t n)
{
    if (!marks_.stamps)
        return insert_hashed(quads, n);
    // Only a quad outside the stamps' range is hashed.  The table and stamp
    // are read once: every store to the table could be to them.
    uint32_t* const stamps = marks_.stamps;
    const uint32_t nquad = uint32_t(marks_.nquad), stamp = marks_.stamp;
    for (size_t i = 0; i < n; ++i)
        if (uint32_t(quads[i]) < nquad)
            stamps[quads[i]] = stamp;
        else if (!insert_hashed(quads + i, 1))
            return false;
    return true;
}

bool quad_hash_set::insert_hashed(const int32_t* quads, size_t n)
{
    // At most half the slots are taken, so a probe meets an empty one and ends. The size stays a
    // power of two for the mask in slot(); going from 32 quads to 33 in a table of 64 gives 256,
    // the first size not below 132.
    if (2 * (count_ + n) > slots_.size())
    {
        size_t size = 64;
        while (size < 4 * (count_ + n))
            size *= 2;
        lib_array<int32_t> old = std::move(slots_);
        if (!slots_.resize(size, -1))
            return false;
        count_ = 0;
        for (const int32_t q : old)
            if (q >= 0)
                place(q);
    }
    for (size_t i = 0; i < n; ++i)
        place(quads[i]);
    return true;
}

bool quad_hash_set::contains(int32_t q) const
{
    if (stamped(q))
        return marks_.stamps[q] == marks_.stamp;
    return hashed_contains(q);
}

bool quad_hash_set::hashed_contains(int32_t q) const
{
    if (slots_.empty() || q < 0)
        return false;
    for (size_t i = slot(q);; i = (i + 1) & (slots_.size() - 1))
    {
        if (slots_[i] == q)
            return true;
        if (slots_[i] < 0)
            return false;
    }
}

bool quad_hash_set::any_of(const int32_t* quads, int32_t n) const
{
    const quad_set_reader in_set = reader();
    for (int32_t i = 0; i < n; ++i)
        if (in_set.contains(quads[i]))
            return true;
    return false;
}

void quad_hash_set::place(int32_t q)
{
    size_t i = slot(q);
    for (; slots_[i] >= 0 && slots_[i] != q; i = (i + 1) & (slots_.size() - 1))
    {
    }
    // A quad already present is found by the probe and not counted again.
    count_ += slots_[i] < 0;
    slots_[i] = q;
}
