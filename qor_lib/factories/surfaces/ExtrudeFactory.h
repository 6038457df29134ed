#pragma once

// "extrude": curves and faces swept along a straight direction: closed planar curves grouped into regions
// (an outer loop with its holes) make solids, other chains open surfaces, faces solids; a face of a larger
// B-rep is pushed or pulled back into it.

#include "commands/GeometryFactory.h"

#include <vector>

class ExtrudeFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ExtrudeFactory)
public:
    static const wchar_t* GetFactoryName() { return L"extrude"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The base point, the unit extrusion direction and whether "Dir A" and "Dir B" gave it.
    void GetExtrusionPlane(BasePoint3D<double>& point, BasePoint3D<double>& direction, bool& given);
    // Keeps the default directions of one calculation pointing one way: a direction within a degree of
    // one used before (or of its reverse) takes that one's sense; a new one is turned to point along the
    // positive side of the world axis it runs closest to, and is remembered.
    void AlignDefaultExtrusionDir(BasePoint3D<double>& direction);

    // Script: the frame at the base point whose z axis is the extrusion direction (arguments ignored).
    QorVariant getExtrusionPlane(MethodArgs& args);

private:
    std::vector<BasePoint3D<double>> m_usedDirections;
};
