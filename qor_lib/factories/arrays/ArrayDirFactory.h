#pragma once

// "arraydir": copies the objects along a direction from a base point, by offset and count, by extent and
// count, or by offset and extent (the shorter of the two distances is the spacing, the longer the extent).
// The count includes the originals, which stay; the copies are not selected.

#include "commands/GeometryFactory.h"

class ArrayDirFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArrayDirFactory)
public:
    static const wchar_t* GetFactoryName() { return L"arraydir"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The offset-and-extent rule: the step toward the extent point and the count with the originals; false
    // when a point is missing or too close, or the count would be too large.
    bool GetOffsetExtentParams(BasePoint3D<double>& step, int& count) const;

    // The count of the offset-and-extent rule, undefined when it fails.
    QorVariant get_numItems();
};
