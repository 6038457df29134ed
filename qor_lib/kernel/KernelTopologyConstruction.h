#pragma once

#include "runtime/Point.h"

class IwBrep;
class IwCFace;
class IwContext;
class IwEdge;
class IwEdgeuse;
class IwFace;
class IwFaceuse;
class IwLoop;
class IwLoopuse;
class IwObject;
class IwPolyBrep;
class IwPolyVertex;
class IwRegion;
class IwShell;
class IwVertex;
class IwVertexuse;

// Empty topology records, held by the B-rep that the owner names (the B-rep
// itself or any of its topology elements) and made in its context. Faces, face
// uses, loops, loop uses, edges, edge uses, vertices and vertex uses are linked
// in by the caller (IwBrep.h, IwTopology.h); a region is a new region of
// material; a shell goes into the region given as owner, else into the infinite
// region. An owner that is neither a B-rep nor a topology element gives null.
IwRegion* NewIwRegion(IwObject* owner);
IwShell* NewIwShell(IwObject* owner);
IwFace* NewIwFace(IwObject* owner);
IwFaceuse* NewIwFaceuse(IwObject* owner);
IwLoop* NewIwLoop(IwObject* owner);
IwLoopuse* NewIwLoopuse(IwObject* owner);
IwEdge* NewIwEdge(IwObject* owner);
IwEdgeuse* NewIwEdgeuse(IwObject* owner);
IwVertex* NewIwVertex(IwObject* owner);
IwVertexuse* NewIwVertexuse(IwObject* owner);

// The composite face of two faces of the B-rep that share one surface, listed
// by the B-rep; null for faces of another B-rep, on different surfaces, the
// same face twice, or a face already in a composite face.
IwCFace* NewIwCFace(IwBrep* brep, IwFace* first, IwFace* second);

// A copy of the source, or for null an empty polygon B-rep with the model tolerance.
IwPolyBrep* NewIwPolyBrep(IwContext* context, const IwPolyBrep* source);
IwPolyBrep* NewIwPolyBrep(const IwPolyBrep* source);
// A vertex owned by the polygon B-rep; null without one.
IwPolyVertex* NewIwPolyVertex(IwPolyBrep* polyBrep, const BasePoint3D<double>& point, double tolerance);
