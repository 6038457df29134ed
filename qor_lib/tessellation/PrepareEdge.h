#pragma once

// One polyline per edge of a B-rep being exported, through the points both
// faces asked for (their cell cuts), so that the faces share their vertices
// along it.

#include "tessellation/TessEdgeData.h"

// Builds the edge's shared parameters, points, the UVs and normals on each
// face, and the insertion records; split points of the two faces that are one
// point move both faces' vertices onto the curve. Angles in degrees. Edges of
// no or more than two faces, with a face missing from the map, or with fewer
// than two trim points on a face are left without a polyline. False, with a
// log line, when the edge will leave a crack: more than two faces, missing
// face data, or a cut of a face that is not among its trim points (the
// polyline then ends early); the exporter counts such edges. An edge along an
// iso-curve of a face takes only the faces' cuts, which lie on the cells'
// borders, unless fillIsoparms asks for points by the angle between them too.
bool PrepareEdge(TessEdgeData& edge, TessFaceMap& faceMap, double angleDegrees, double avoidSmallerThan,
                 double roughAngleDegrees, bool fillIsoparms = false);
