#include "tessellation/TessVars.h"

#include "runtime/EmergencyMemory.h"

#include <memory>
#include <mutex>

TessVars::TessVars()
{
    alignedPoints.resize(500);
    alignedPoints2.resize(500);
    trimPoints3D.reserve(200);
    trimPoints3D2.reserve(200);
    trimParams.reserve(200);
    trimParams2.reserve(200);
    edgeSampleParams.reserve(200);
    edgeSampleUVs.reserve(200);
    splitParamsU.reserve(200);
    splitParamsV.reserve(200);
    newKnots.reserve(200);
    subSurfacePoints.reserve(128);
}

TessVars& GetTessVars()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddTlsBufferCompactor(&CompactTessellateBuffers); });
    thread_local std::unique_ptr<TessVars> s_Vars;
    if (!s_Vars)
    {
        s_Vars = std::make_unique<TessVars>();
    }
    return *s_Vars;
}

void CompactTessellateBuffers()
{
    TessVars& vars = GetTessVars();
    vars.splitNodePool.Reset();
    vars.neighborPool.Reset();
    vars.trimRegionPool.Reset();
    vars.trimContourPool.Reset();
    vars.trimSegmentPool.Reset();
    vars.trimPointPool.Reset();
    vars.bezierNodePool.Reset();
    vars.controlPointPool.Reset();
    vars.surfaceBlockPool.Reset();
    vars.floodFillCells = {};
    vars.meshBuffer.Destroy();
    vars.alignedPoints.clear();
    vars.alignedPoints2.clear();
    vars.knotInsertBlockU.clear();
    vars.knotInsertBlockV.clear();
    vars.trimPoints3D = {};
    vars.trimPoints3D2 = {};
    vars.trimParams = {};
    vars.trimParams2 = {};
    vars.edgeSampleParams = {};
    vars.edgeSampleUVs = {};
    vars.splitParamsU.clear();
    vars.splitParamsV.clear();
    vars.newKnots.clear();
    vars.subSurfacePoints = {};
    // Each patch owns its control points; each span frees its own only when it owns them.
    vars.bezierPatches.clear();
    vars.trimBeziers.clear();
    vars.meshPoints = {};
    vars.meshNormals = {};
    vars.meshUVs = {};
    vars.meshFaces = {};
    vars.meshIndices = {};
    vars.meshFlags = {};
    vars.meshRemap = {};
    vars.meshTriangles = {};
    vars.polygonTriangles = {};
    vars.polygonPoints = {};
    vars.polygonUVs = {};
    vars.earQueue = {};
}
