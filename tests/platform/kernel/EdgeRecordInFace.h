#pragma once

// The checker's record of an edge in a face, the statuses it gives, for tests comparing it with and without
// its comparison of the edge's curves.

#include <BRepCheck_Edge.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

inline std::vector<BRepCheck_Status> RecordInFace(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                                  bool controls)
{
    Handle(BRepCheck_Edge) record = new BRepCheck_Edge(edge);
    record->GeometricControls(controls);
    record->InContext(face);
    const BRepCheck_ListOfStatus& statuses = record->StatusOnShape(face);
    return {statuses.begin(), statuses.end()};
}
