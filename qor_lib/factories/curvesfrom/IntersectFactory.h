#pragma once

// "intersect": new objects where the given objects meet, the inputs left as they are: points where a curve
// meets anything, curves where surfaces and solids meet.  Two curves that do not meet in space (outlines
// drawn in two views) give the curves where their extrusions cross, so that one curve in space can be built
// from two flat views.  The results are selected after each update.

#include "commands/GeometryFactory.h"

class IntersectFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"intersect"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

private:
    void IntersectTwoViews(const std::vector<GeomObjectBase*>& objects, ObjectVector& created);
};
