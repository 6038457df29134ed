#pragma once

// The unit of picking: an object, or one of its edit points, with the squared screen distance in pixels from
// the pick point by which candidates are ordered.  Copying copies the reference.

#include "objects/GeomObjectBase.h"

#include <cstddef>

struct SelectionItem
{
    static constexpr size_t c_NoEditPoint = size_t(-1);

    CRefPtr<GeomObjectBase> object;
    bool isEditPoint = false;
    size_t editPointIndex = c_NoEditPoint;
    double distance = 0;

    SelectionItem() = default;
    SelectionItem(GeomObjectBase* item, double squaredDistance) : object(item), distance(squaredDistance) {}
    SelectionItem(GeomObjectBase* owner, size_t index, double squaredDistance)
        : object(owner), isEditPoint(true), editPointIndex(index), distance(squaredDistance)
    {
    }

    bool IsEmpty() const { return !object; }
    // An object item, not an edit point.
    bool IsObject() const { return object && !isEditPoint; }
    // Nearer first; equal distances have no defined order.
    bool operator<(const SelectionItem& other) const { return distance < other.distance; }
};
