#pragma once

// The mesh export's stages run one after another on the calling thread, as
// the pool runs them on its threads: every face into polygons, every edge's
// shared polyline, every face aligned and triangulated.

#include "tessellation/AlignedVertices.h"
#include "tessellation/BoundaryCrossings.h"
#include "tessellation/FaceTessellation.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/PrepareEdge.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <cstdint>
#include <vector>

// Each face's triangle mesh goes into faceMap. The faces are taken in their
// order in the B-rep, or in reverse, and so claim their edges' slots in that
// order. Returns the number of edges that got no shared polyline.
inline uint64_t ExportOnThisThread(IwBrep* brep, const ExportTessParams& params, bool reverseFaces,
                                   TessFaceMap& faceMap)
{
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(brep, faces, params, reversed, planar);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    for (size_t k = 0; k < faces.GetSize(); ++k)
    {
        const size_t i = reverseFaces ? faces.GetSize() - 1 - k : k;
        TessFaceData& data = faceMap[faces[i]];
        data = {faces[i], bool(reversed[i]), bool(planar[i]), i, {}, {}};
        ExportTessellateFace(faces[i], reversed[i], planar[i], params, edgeMap, data.mesh, &data.meshDomain);
    }
    uint64_t failedEdges = 0;
    for (auto& [edge, record] : edgeMap)
    {
        if (!PrepareEdge(record, faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                         params.avoidSmallerThanRoughAngle))
            ++failedEdges;
    }
    RefineCrossingEdges(edgeMap, faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                        params.avoidSmallerThanRoughAngle);
    for (auto& [face, data] : faceMap)
    {
        CreateAlignedVertices(face, data.reversed, data.planar, edgeMap, data.mesh, data.meshDomain, false);
        ConvertToTriangles(face, data.mesh, data.reversed, false, false, params.centroidTriangulation);
    }
    return failedEdges;
}
