#pragma once

// "delete": whole objects go; selected control points of curves go and the curve is rebuilt from the
// rest; selected faces are cut out of their B-reps, whose remaining faces become new B-reps; selected
// naked edges that make up whole trim loops remove those loops (a hole closes, an outer boundary
// untrims its face).  An object whose replacement cannot be made stays as it was.

#include "commands/GeometryFactory.h"

#include <set>

class DeleteFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"delete"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

private:
    void DeleteFaces(const std::vector<Face*>& faces, const std::set<GeomObjectBase*>& deletedWhole,
                     std::set<BRep*>& repaired, ObjectVector& removed, ObjectVector& created);
    void DeleteEdgeLoops(const std::vector<Curve*>& edges, const std::set<GeomObjectBase*>& untouchable,
                         ObjectVector& removed, ObjectVector& created);
};
