#pragma once

// A B-rep's converted shape lent to its copies (IwBrep::Copy, OcctShapeToRead). Only kernel sources include
// this.

#include "platform/kernel/occt/OcctConvert.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IwObject;

// What a copy holds of its original's shape: the shape, converted from the original's records, while the
// original still keeps it (a copy kept aside, as for undoing, holds no shape its original let go of); and each
// of the original's records and geometry with its copy, sorted by the original, to read the shape's map onto
// the copy. Stamped with the copy's revision and the geometry revision it was made at, as IwEdgesAsGiven is.
struct IwOcctLender
{
    std::weak_ptr<const IwOcctShape> shape;
    std::vector<std::pair<const IwObject*, IwObject*>> copies;
    mutable std::uint64_t revision = 0;
    mutable std::uint64_t geometryRevision = 0;
};

// The lent shape as the copy's: the same OCCT shape (borrowed), its map and the edges it found as given
// bound to the copy's elements, and its box; null where the original let go of it or an element of the map
// has no copy.
std::shared_ptr<IwOcctShape> BorrowedShape(const IwOcctLender& lender);
