#pragma once

// Simplifying a kernel B-rep's topology without changing its shape, and
// repairing the geometry behind it. Each changes the B-rep in place and says
// what it did.

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwEdge;
class IwFace;
class IwSurface;
class IwVertex;
class IwVertexuse;

// Merges every connected group of coplanar planar faces (normals within 1°,
// planes within half the model tolerance) into one face, then sews. The
// number of faces the B-rep lost by merging.
int MergeCoplanarFaces(IwBrep* brep);

bool HasCompositeEdges(const IwBrep* brep);
bool HasCompositeFaces(const IwBrep* brep);
bool HasComposites(const IwBrep* brep);
// Dissolves every composite face: each member but the last gets its own copy
// of the shared surface. The number of composite faces dissolved.
int RemoveCompositeFaces(IwBrep* brep);
int RemoveCompositeEdges(IwBrep* brep);
int RemoveComposites(IwBrep* brep);

// An edge that one face uses on both sides of it (a cut into the face).
bool IsSlitEdge(const IwEdge* edge);
// Deletes every slit edge whose face keeps its shape without it, and the vertices only slits used; the
// number of edges deleted.
int RemoveSlitEdges(IwBrep* brep);

// Whether the vertex only joins two edges that continue each other smoothly
// (within 2.5°), neither closed, both seams or neither, and it sits on no
// singular side of a face's surface.
bool IsRemovableVertex(const IwVertex* vertex);
IwEdge* GetFirstEdge(const IwVertex* vertex);
// Removes a removable vertex, merging its edges; true only when the kernel did.
bool RemoveVertexIfEdgesMergable(IwVertex* vertex);
// RemoveVertexIfEdgesMergable for every vertex; the number removed.
int MergeEdges(IwBrep* brep);
// Whether the vertex use sits on a collapsed side of its face's surface.
bool IsSingularity(const IwVertexuse* vertexuse);

// What ShrinkEdges did: curves cut back to their edges, and edges that run
// beyond their curve (left as they are).
struct ShrinkReport
{
    int trimmed = 0;
    int refused = 0;
};
// Cuts each edge's own curve back to the edge's interval.
ShrinkReport ShrinkEdges(IwBrep* brep);

// The face takes the new surface (the B-rep takes it over; the old one stays
// with the B-rep while other elements may share it). False for a face of a
// composite face or a surface that is not usable.
bool ReplaceSurface(IwFace* face, IwSurface* surface);

// Splits every face closed in u or v; the number of faces added.
int SplitClosedFaces(IwBrep* brep);
// Splits every closed edge in the middle; the number of edges added.
int SplitClosedEdges(IwBrep* brep);
// Both; the number of faces and edges added.
int SplitClosedFacesAndEdges(IwBrep* brep);

// Deletes the listed faces of the B-rep (with the edges and vertices only they
// used); the number deleted.
int DeleteFaces(IwBrep* brep, const std::vector<IwFace*>& faces);

// Turns the surface of every face whose normal points against its surface's
// (exchanging u and v), so that every face runs with its surface; then drops
// the reversed-flag attributes. The number of faces turned.
int OrientTrimmedSurfaces(IwBrep* brep);

bool HasAllNURBSSurfaces(const IwBrep* brep);
// Removes every face whose surface is not a B-spline surface; `allRemoved`
// (when given) tells whether no face is left. The number removed.
int DeleteNonNURBSSurfaces(IwBrep* brep, bool* allRemoved = nullptr);
bool HasImplicitOffsets(const IwBrep* brep);
