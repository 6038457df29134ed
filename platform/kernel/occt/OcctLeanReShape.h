#pragma once

// A ShapeBuild_ReShape whose Apply gives a shape that nothing under it is recorded for without building it again.
// OCCT's Apply copies every shape it walks through (an edge with all its curve representations) before it knows
// whether any part of it was replaced, and drops the copies when none was: the crease division applies its context
// to every edge of every wire it splits (v3_Camera: 6,881 edge copies, most dropped). The shape, the records made
// and the status are OCCT's own in every case. Only kernel sources include this.

#include <ShapeBuild_ReShape.hxx>

class OcctLeanReShape : public ShapeBuild_ReShape
{
public:
    TopoDS_Shape Apply(const TopoDS_Shape& shape, const TopAbs_ShapeEnum until = TopAbs_SHAPE) override;

    DEFINE_STANDARD_RTTI_INLINE(OcctLeanReShape, ShapeBuild_ReShape)

private:
    // Whether OCCT's Apply would give `shape` back as it is: neither it nor any shape its walk reaches is recorded.
    bool NothingRecordedUnder(const TopoDS_Shape& shape, TopAbs_ShapeEnum until) const;
};
