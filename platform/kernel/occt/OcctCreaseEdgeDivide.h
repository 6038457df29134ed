#pragma once

// The crease division's edge tool: OCCT's answer to whether an edge is to be divided where its curves fall below
// a continuity, given at once for an edge whose curve in space and curve in the face's parameter plane have no
// place below it. OCCT copies both curves before it looks (v3_Camera: two thirds of its 891 edges asked, each
// copied for nothing). Only kernel sources include this.

#include <GeomAbs_Shape.hxx>
#include <ShapeUpgrade_EdgeDivide.hxx>

class OcctCreaseEdgeDivide : public ShapeUpgrade_EdgeDivide
{
public:
    // `criterion` is the one of the division's curve tools, which the wire tool gives this tool.
    explicit OcctCreaseEdgeDivide(GeomAbs_Shape criterion) : m_Criterion(criterion) {}

    // False, with the curve tools' statuses reset as their set-up for the edge resets them, for an edge with both
    // curves that stay as they are; OCCT's answer otherwise.
    Standard_Boolean Compute(const TopoDS_Edge& edge) override;

private:
    GeomAbs_Shape m_Criterion;
};
