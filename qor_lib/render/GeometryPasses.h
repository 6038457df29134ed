#pragma once

// The 3D geometry passes of a frame: shaded surfaces and mesh objects (static buffers first), B-rep edges
// and their hidden parts, mesh-object edges, curves and their hidden parts, objects shown as wireframe,
// construction and guide lines, screen-scaled guide lines and the control polygons of objects that show their
// points.  Each queueing function selects a batch state and program and queues its callbacks on the frame's
// renderer view; the callbacks read the frame state.  Main thread only, inside a frame.

#include "runtime/Matrix.h"

void DrawSurfaces(const BaseMatrix<double>& staticToRender);
// Visible edges, then the same edges again where surfaces cover them.
void DrawBRepsEdges();
void DrawMeshObjectsEdges();
void DrawAssistanceLines();
// Visible curves and guide lines, then the curves where surfaces cover them.
void DrawCurves();
void DrawWireframe();
void DrawControlPolygonHull();
