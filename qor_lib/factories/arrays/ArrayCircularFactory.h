#pragma once

// "arraycircular": copies the objects rotated about an axis (the frame's z axis through its origin), spread
// over an angle (fill) or stepped by an angle (step), optionally climbing along the axis and moving outward
// by a step at each copy.  The count includes the originals, which stay; the copies are not selected.

#include "commands/GeometryFactory.h"

class MethodArgs;

class ArrayCircularFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArrayCircularFactory)
public:
    static const wchar_t* GetFactoryName() { return L"arraycircular"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // "Angle" in the other angle mode: the step between neighbours for a fill angle, the total angle for a
    // step; undefined while the inputs do not give one.
    QorVariant getAngleToggleValue(MethodArgs& args);
};
