#pragma once

// How smoothly the two faces of an edge meet, as a shape brought into records recorded it
// (BRep_Tool::Continuity), so that the shapes the records convert back to record it too: OCCT's
// algorithms take a recorded regularity for tangency where they would otherwise sample both surfaces
// along the edge (a fillet asks so of every edge at each vertex of its contours). Nothing is ever worked
// out here: what is carried is the source's record, or nothing where a smooth record is plainly wrong (the
// faces' normals halfway along the edge apart). Only kernel sources include this.

#include <BRep_Builder.hxx>
#include <GeomAbs_Shape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

class IwEdge;
class IwFace;

// One edge's recorded continuity between two different faces of it.
struct IwEdgeContinuity
{
    const IwEdge* edge = nullptr;
    const IwFace* first = nullptr;
    const IwFace* second = nullptr;
    GeomAbs_Shape continuity = GeomAbs_C0;
};

// The continuities a B-rep's records were made with, held while the B-rep and its geometry stay as they
// were when they were made (the revision rule of IwEdgesAsGiven): any edit drops them all.
struct IwEdgeContinuities
{
    std::vector<IwEdgeContinuity> entries;
    // Moved on (under the B-rep's lock) when the records move to another B-rep (ReplaceContents), and the
    // geometry revision while the B-rep's own geometry is found unchanged.
    mutable std::uint64_t revision = 0;
    mutable std::uint64_t geometryRevision = 0;
};

// Gathers a source shape's continuities while its faces are brought into records: each use of an edge in a
// face is told, and an edge that records any continuity is asked about each pair of different faces it
// lies in (a seam's face with itself is left to the conversion's own rule for seams).
class OcctContinuityGatherer
{
public:
    // The edge (a source edge that records a continuity at all, made `made`) lies in the face (made
    // `madeFace`); edges that record none need no telling.
    void Tell(const TopoDS_Edge& edge, const IwEdge* made, const TopoDS_Face& face, const IwFace* madeFace);
    std::vector<IwEdgeContinuity> Take() { return std::move(m_found); }

private:
    struct Side
    {
        TopoDS_Face face;
        const IwFace* made;
    };
    std::unordered_map<const IwEdge*, std::vector<Side>> m_sides;
    std::vector<IwEdgeContinuity> m_found;
};

// Records the continuities on the shapes made for their elements, between faces of solids (`inSolids`)
// only: OCCT's own test of tangency reads a regularity as a tangency the faces' orientations agree with, and
// only a solid's faces go over oriented as the source had them (out of the material); faces of no solid go
// as they lie, and two of them smooth in the source may then face against each other. An entry whose edge
// or faces have no shape (left out of the conversion) is skipped.
void RecordContinuities(const BRep_Builder& builder, const std::vector<IwEdgeContinuity>& entries,
                        const std::unordered_map<const IwEdge*, TopoDS_Edge>& edges,
                        const std::unordered_map<const IwFace*, TopoDS_Face>& faces,
                        const std::set<const IwFace*>& inSolids);
