// The quads of a growing bigpatch, hashed: whether a line of candidates
// meets the grid is seen in time proportional to the line, however large
// the grid.
#pragma once

#include "runtime/lib_array.h"

#include <cstddef>
#include <cstdint>

// A table of one stamp per quad of a mesh, lent to one set at a time: the
// set marks its quads there with a stamp no quad carries yet instead of
// hashing them, and gives the table back (clears *in_use) when it goes.
// stamps null: none.
struct quad_stamps
{
    uint32_t* stamps = nullptr;
    int32_t nquad = 0;
    uint32_t stamp = 0;
    bool* in_use = nullptr;
};

class quad_hash_set;

// A set's look-up for a loop that also stores ints: copied into the loop's
// registers, where the set's own fields would be read again after every
// store.  The set must not change while it is read.
struct quad_set_reader
{
    const uint32_t* stamps = nullptr;
    uint32_t nquad = 0; // quads below it are stamped; 0 without stamps
    uint32_t stamp = 0;
    const quad_hash_set* set = nullptr; // the hashed quads; null for the empty set

    bool contains(int32_t q) const;
};

class quad_hash_set
{
public:
    quad_hash_set() = default;
    // Quads 0 to marks.nquad - 1 go to the stamps; any other to the hash.
    explicit quad_hash_set(quad_stamps marks) : marks_(marks) {}
    ~quad_hash_set()
    {
        if (marks_.in_use)
            *marks_.in_use = false;
    }
    quad_hash_set(const quad_hash_set&) = delete;
    quad_hash_set& operator=(const quad_hash_set&) = delete;
    // Adds the n quads (indices 0 or more); false when memory runs out.
    bool insert(const int32_t* quads, size_t n);
    bool contains(int32_t q) const;
    // Whether one of the n quads is in the set; entries below 0 name no
    // quad and are never in it.
    bool any_of(const int32_t* quads, int32_t n) const;
    quad_set_reader reader() const
    {
        return {marks_.stamps, marks_.stamps ? uint32_t(marks_.nquad) : 0, marks_.stamp, this};
    }

private:
    size_t slot(int32_t q) const { return size_t(uint32_t(q) * 2654435761u) & (slots_.size() - 1); }
    void place(int32_t q);

    bool stamped(int32_t q) const { return marks_.stamps && uint32_t(q) < uint32_t(marks_.nquad); }
    bool insert_hashed(const int32_t* quads, size_t n);
    bool hashed_contains(int32_t q) const;
    friend struct quad_set_reader;

    quad_stamps marks_;
    lib_array<int32_t> slots_; // -1 where empty
    size_t count_ = 0;
};

inline bool quad_set_reader::contains(int32_t q) const
{
    if (uint32_t(q) < nquad)
        return stamps[q] == stamp;
    // A quad index below 0 is never in a set.
    return q >= 0 && set && set->hashed_contains(q);
}
