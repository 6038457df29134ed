#pragma once

// Hashing of object ids for the id tables.  Ids are random (version 4), so folding their two 64-bit halves
// spreads them evenly.

#include <QUuid>

#include <cstdint>
#include <cstring>

struct ObjectIdHash
{
    size_t operator()(const QUuid& id) const noexcept
    {
        uint64_t halves[2];
        static_assert(sizeof(QUuid) == sizeof(halves));
        std::memcpy(halves, &id, sizeof(halves));
        return size_t(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
    }
};
