#pragma once

// "offset": curves made parallel to themselves in their plane, towards a picked point ("Offset pt"), at a
// typed distance or through the point; surfaces and solids moved along their normals by a distance into
// new B-reps (the originals stay), the other way with "Flip". Its script members tell the command script
// about the curves.

#include "commands/GeometryFactory.h"

#include <list>

struct CurveCluster;

class OffsetFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(OffsetFactory)
public:
    static const wchar_t* GetFactoryName() { return L"offset"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // Script: the distance the last curve offset used (0 when none); whether any chain of the curves is
    // open; the frame of the plane all the curves lie in (z its normal), undefined when they lie in none.
    QorVariant get_curveOffsetDistance();
    QorVariant get_anyOpenCurves();
    QorVariant getCurvePlane(MethodArgs& args);

private:
    // Each chain offset towards the "Offset pt"; the least distance a chain used goes to
    // "curveOffsetDistance".
    void OffsetCurves(const std::list<CurveCluster>& chains, bool typed, double typedDistance, ObjectVector& removed,
                      ObjectVector& created);
};
