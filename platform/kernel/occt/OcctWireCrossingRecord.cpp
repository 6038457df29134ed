#include "platform/kernel/occt/OcctWireCrossingRecord.h"

#include "platform/kernel/occt/OcctWireCrossing.h"

#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

namespace
{
// The record keeps what its crossing step found to itself. An explicit instantiation may name members it
// could not otherwise reach: each tag's function gives the pointer to one of them.
template <class Tag, typename Tag::Type Member>
struct Reach
{
    friend typename Tag::Type MemberOf(Tag) { return Member; }
};

struct CrossingDone
{
    using Type = Standard_Boolean BRepCheck_Face::*;
    friend Type MemberOf(CrossingDone);
};
struct CrossingFound
{
    using Type = BRepCheck_Status BRepCheck_Face::*;
    friend Type MemberOf(CrossingFound);
};
struct MappedWires
{
    using Type = TopTools_DataMapOfShapeListOfShape BRepCheck_Face::*;
    friend Type MemberOf(MappedWires);
};

template struct Reach<CrossingDone, &BRepCheck_Face::myIntdone>;
template struct Reach<CrossingFound, &BRepCheck_Face::myIntres>;
template struct Reach<MappedWires, &BRepCheck_Face::myMapImb>;
} // namespace

void RecordWireCrossing(BRepCheck_Face& record, const TopoDS_Face& face)
{
    const BRepCheck_Status found = WireCrossing(face);
    if (found == BRepCheck_RedundantWire)
    {
        // The step itself stops at the wire met twice before it intersects anything.
        record.IntersectWires();
        return;
    }
    // As the step leaves them: every wire of the face taken forward mapped to no wires inside it yet.
    TopTools_DataMapOfShapeListOfShape& mapped = record.*MemberOf(MappedWires());
    for (TopExp_Explorer w(face.Oriented(TopAbs_FORWARD), TopAbs_WIRE); w.More(); w.Next())
        mapped.Bind(w.Current(), TopTools_ListOfShape());
    record.*MemberOf(CrossingFound()) = found;
    record.*MemberOf(CrossingDone()) = Standard_True;
}
