#include "tessellation/TessVars.h"

#include "runtime/EmergencyMemory.h"
#include "tessellation/SpareChunks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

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

namespace
{
// The records of threads that have ended, for the next threads to take over: the file loader starts its
// pool's threads anew for every load, and a fresh record would fault in its pools' chunks and arrays
// again. As many are kept as the machine has cores, the latest to end; the next thread takes the last.
class SpareRecords
{
public:
    std::unique_ptr<TessVars> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Spare.empty())
        {
            return nullptr;
        }
        std::unique_ptr<TessVars> vars = std::move(m_Spare.back());
        m_Spare.pop_back();
        return vars;
    }

    void Give(std::unique_ptr<TessVars> vars)
    {
        std::unique_ptr<TessVars> oldest;
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Spare.size() >= std::max(1u, std::thread::hardware_concurrency()))
        {
            oldest = std::move(m_Spare.front());
            m_Spare.erase(m_Spare.begin());
        }
        m_Spare.push_back(std::move(vars));
    }

    // Frees them all, on the calling thread.
    void Clear()
    {
        std::vector<std::unique_ptr<TessVars>> spare;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            spare.swap(m_Spare);
        }
    }

private:
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<TessVars>> m_Spare;
};

// Never destroyed: threads may end after the program's statics are gone.
SpareRecords& Spares()
{
    static SpareRecords* spares = new SpareRecords;
    return *spares;
}

// The calling thread's record, handed to the spares when the thread ends.
struct ThreadRecord
{
    ~ThreadRecord()
    {
        if (vars)
        {
            Spares().Give(std::move(vars));
        }
    }

    std::unique_ptr<TessVars> vars;
};
} // namespace

TessVars& GetTessVars()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddTlsBufferCompactor(&CompactTessellateBuffers); });
    thread_local ThreadRecord s_Record;
    if (!s_Record.vars)
    {
        s_Record.vars = Spares().Take();
        if (!s_Record.vars)
        {
            s_Record.vars = std::make_unique<TessVars>();
        }
    }
    return *s_Record.vars;
}

void CompactTessellateBuffers()
{
    // What threads that ended left, and the chunks large faces let go of, is memory that can be made again.
    Spares().Clear();
    FreeSpareChunks();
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
    vars.earScratch = {};
}
