#pragma once

// The edges that faces checked one by one share. An edge's own steps in the check (its polygons, its vertices
// checked on it) depend on the edge alone, so a check of every face needs them once, in the first face
// holding the edge. Only kernel sources include this.

#include <TopLoc_Location.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

class TopoDS_TShape;

// Edges told apart as the checker keys them, by their shape and place whatever their orientation.
class OcctEdgeSet
{
public:
    bool Contains(const TopoDS_Shape& edge) const;

private:
    friend std::vector<OcctEdgeSet> EdgesOfEarlierFaces(const std::vector<TopoDS_Face>& faces);
    // Sorted by shape, which the search asks first.
    std::vector<std::pair<const TopoDS_TShape*, TopLoc_Location>> m_edges;
};

// For each of the faces, its edges that an earlier one of them holds too.
std::vector<OcctEdgeSet> EdgesOfEarlierFaces(const std::vector<TopoDS_Face>& faces);
