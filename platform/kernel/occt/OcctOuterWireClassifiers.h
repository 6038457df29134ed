#pragma once

// The checker's classifier of a face's outer wire alone, made once for every face that has it. The parts of a
// face with many holes (occt/OcctFacesToCheck) lie on the face's surface, each with an outer wire over the
// same edges, so each would sample the same polygon to nest its holes in (occt/OcctWireOrientation). The
// classifier reads only the surface, its placement and tolerance and the wire's edges as placed and turned:
// faces equal in those share one. Safe for several threads at once. Only kernel sources include this.

#include <BRepTopAdaptor_FClass2d.hxx>
#include <Geom_Surface.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <list>
#include <memory>
#include <mutex>
#include <vector>

class OcctOuterWireClassifiers
{
public:
    // BRepTopAdaptor_FClass2d(face bounded by `outer` alone, PConfusion) of the forward face; made on the
    // first call for faces like it, while the others wait. OCCT's exceptions pass to the caller, and the next
    // call makes it again.
    const BRepTopAdaptor_FClass2d& Of(const TopoDS_Face& forward, const TopoDS_Wire& outer);

private:
    // What the classifier reads of a face and its outer wire.
    struct Key
    {
        Handle(Geom_Surface) surface;
        TopLoc_Location placement;
        double tolerance = 0;
        bool naturalRestriction = false;
        TopAbs_Orientation orientation = TopAbs_FORWARD;
        TopLoc_Location wirePlacement;
        // Each child as the wire holds it: its shape, placement and orientation.
        std::vector<TopoDS_Shape> children;

        bool operator==(const Key& other) const;
    };

    struct Entry
    {
        Key key;
        std::mutex making;
        std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
    };

    std::mutex mutex_;
    // Entries keep their addresses while others are added.
    std::list<Entry> entries_;
};
