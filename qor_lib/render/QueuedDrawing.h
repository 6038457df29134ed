#pragma once

// Queued drawing: a pass collects its curves, lines, polylines, Bezier runs and
// display meshes during a draw callback, then a flush draws them all on the
// display pool. Each pool thread gets a handler with a batch of its own and takes
// items by index until none are left, while the main thread draws the buffers
// the workers hand over.
//
// Main thread only. Items hold pointers: the geometry, meshes and matrices must
// stay alive and unchanged until the flush has run. Workers only read them, so
// one mesh or curve may be queued any number of times in one flush.
//
// A queued pass of curves: InitCurveRender, one or more SetCurveRenderZBias
// (items use the bias set last), optionally SetCurveRenderHiddenLine, the queue
// calls, FlushCurveData, then ResetCurveData or the next InitCurveRender. Of
// meshes: InitDisplayMeshRender, QueueDisplayMesh calls, FlushDisplayMeshData.

#include "kernel/Bezier.h"
#include "render/LineStyles.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Matrix.h"

#include <cstdint>

class Curve;
class MeshObject;
class RealtimeThreadHandler;
class View;

// Curves and Bezier runs take the width given here; lines and polylines their own.
void InitCurveRender(const View* view, double tolerance, float width, const LineTextureCoordinates& style);
// Curves, polylines and Bezier runs in the hidden colour from here on, and every
// item in the hidden style.
void SetCurveRenderHiddenLine(const LineTextureCoordinates& style, uint32_t colour);
// The view's pixel clip-space data with this depth bias, for the items queued next.
void SetCurveRenderZBias(double zBias);

void QueueCurve(const Curve* curve, uint32_t colour, const BaseMatrix<double>* transform);
void QueueLine(const BasePoint3D<double>* start, const BasePoint3D<double>* end, uint32_t colour, float width,
               const BaseMatrix<double>* transform);
// The edges of a mesh object as a frame draws them, each edge a line of its own
// (DrawMeshEdges): on the display workers, the object is skipped unless it shows
// its edges in the world view (ShowsMeshEdges), its edges get the object's own
// depth bias (CalculateZBias with the transform), and those facing away from the
// world view's eye are left out for a shaded mesh made from a solid. The world
// view must stay alive until the flush has run.
void QueueMeshObjectEdges(const MeshObject* object, uint32_t colour, float width, const View* worldView,
                          const BaseMatrix<double>* transform);
void QueuePolyline(const BasePoint3D<double>* points, uint64_t count, uint32_t colour, float width,
                   const BaseMatrix<double>* transform);
void QueueBeziers(const RationalBezier* pieces, uint64_t count, uint32_t colour, const BaseMatrix<double>* transform);

// Draws the queues in the order curves, lines, mesh edges, polylines, Bezier
// runs; they stay filled.
void FlushCurveData();
void ResetCurveData();

// transform (may be null) applies to items queued without transforms of their own.
void InitDisplayMeshRender(const View* view, const BaseMatrix<double>* transform);
// colour is 0xAARRGGBB. transforms, when given, points to two matrices: the point
// transform, then the normal transform.
void QueueDisplayMesh(const DisplayMesh* mesh, uint32_t colour, const BaseMatrix<double>* transforms);
void QueueDisplayMesh(const DisplayMeshList* meshes, uint32_t colour, const BaseMatrix<double>* transforms);
// Draws the queued meshes, each in its colour when useColours is set, else in its
// own vertex colours; then empties the queue.
void FlushDisplayMeshData(bool useColours);

// The handlers of the flushes, for the pool thread of the index (−1: the calling
// main thread).
RealtimeThreadHandler* CreateCurveHandler(int threadIndex);
RealtimeThreadHandler* CreateLineHandler(int threadIndex);
RealtimeThreadHandler* CreateMeshObjectEdgesHandler(int threadIndex);
RealtimeThreadHandler* CreatePolylineHandler(int threadIndex);
RealtimeThreadHandler* CreateBezHandler(int threadIndex);
RealtimeThreadHandler* CreateDisplayMeshHandler(int threadIndex);
