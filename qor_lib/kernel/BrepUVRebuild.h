#pragma once

// Rebuilding a B-rep's 3D geometry from the curves its faces hold in their
// parameter planes, for B-reps whose edges or vertices have drifted off their
// faces (imports, damaged data).

class IwBrep;

// Moves every vertex onto its face's surface, at the start of one of its edge
// uses' parameter-plane curves. The number of vertices moved.
int UpdateVerticesFromUVCurves(IwBrep* brep);
// Rebuilds every edge's 3D curve as its primary parameter-plane curve traced
// on the face's surface. The number of edges rebuilt; edges whose curve cannot
// be traced within their tolerance keep theirs.
int UpdateEdgesFromUVCurves(IwBrep* brep);
// Vertices, then edges; the number of elements changed.
int UpdateFromUVCurves(IwBrep* brep);
