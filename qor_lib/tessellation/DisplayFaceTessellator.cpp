#include "kernel/FaceOrientation.h"
#include "objects/DisplayTessellation.h"
#include "tessellation/EdgeMapRelease.h"
#include "tessellation/FaceTessellation.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace
{
// A face with fewer edge uses than this is never wide (see below): only one with many trims keeps its thread
// busy long after the others are done.
constexpr uint64_t c_WideEdgeuses = 32;

uint64_t CountEdgeuses(const IwFace& face)
{
    uint64_t count = 0;
    IwTArray<IwLoop*> loops;
    face.GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        IwTArray<IwEdgeuse*> uses;
        if (const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME))
            loopuse->GetEdgeuses(uses);
        count += uses.GetSize();
    }
    return count;
}

// Faces of one B-rep share one edge map, so that neighbours mesh their common edges alike and
// the display shows no cracks; the settings are read once so every face of the B-rep uses the same.
// A face used against its surface's normal is meshed reversed, so that its normals point out of the solid
// and its triangles turn towards the outside, as shading needs.
// The faces are meshed each on its own, spread over the thread's kernel parallelism (the 3DM loader gives its
// pool threads the pool's width, a command's checked result the machine's cores): the edge map is made for
// faces meshed on different threads. A face with more work than all the others together would keep one
// thread busy long after the others are done: it is meshed first, spread over all the threads inside
// itself, and the others are then spread face by face. Of those, a wide face, with many edge uses and a
// thread's share of all the B-rep's or more (a plate's face with its hundreds of holes), would still run on
// its one thread after the others are done: such faces are taken first, each with the threads inside itself
// too, so that the loops it spreads (its regions' clipping) take the threads that come free. Each face's
// caller is told in the face's own task, so that what it makes of the mesh is made while the mesh is fresh in
// that thread's cache and the wide faces still run, not after the last face. The edge records, filled on all
// those threads, are freed after the last face away from the caller when there are many.
void TessellateDisplayFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes,
                            const DisplayFaceMeshed& meshed)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    MeshSettings settings;
    GetMeshSettings(settings);
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(brep, reversed);
    const auto mesh = [&](size_t i)
    {
        const auto found = reversed.find(faces[i]);
        DisplayTessellateFace(faces[i], found != reversed.end() && found->second, settings, nullptr, edgeMap,
                              meshes[i], nullptr);
        meshed(i);
    };
    std::vector<uint64_t> work(count);
    for (size_t i = 0; i < count; ++i)
        work[i] = DisplayMeshingWork(faces[i]);
    const uint64_t total = std::accumulate(work.begin(), work.end(), uint64_t(0));
    std::vector<size_t> spread;
    for (size_t i = 0; i < count; ++i)
    {
        if (IwThreadParallelism() > 1 && work[i] > total - work[i])
            mesh(i);
        else
            spread.push_back(i);
    }
    // The threads take the faces in turn: the largest first, so that no large face is left to the end.
    std::stable_sort(spread.begin(), spread.end(), [&](size_t a, size_t b) { return work[a] > work[b]; });
    const int threads = IwThreadParallelism();
    size_t wide = 0;
    if (threads > 1)
    {
        std::vector<uint64_t> uses(count, 0);
        uint64_t allUses = 0;
        for (const size_t i : spread)
            allUses += uses[i] = CountEdgeuses(*faces[i]);
        wide = size_t(std::stable_partition(spread.begin(), spread.end(),
                                            [&](size_t i) {
                                                return uses[i] >= c_WideEdgeuses &&
                                                       uses[i] * uint64_t(threads) >= allUses;
                                            }) -
                      spread.begin());
    }
    IwParallelRun(static_cast<int>(spread.size()),
                  [&](int k)
                  {
                      const IwScopedThreadParallelism inside(size_t(k) < wide ? threads : IwThreadParallelism());
                      mesh(spread[size_t(k)]);
                  });
    ReleaseEdgeMap(std::move(edgeMap));
}

const bool s_Installed = []
{
    SetDisplayTessellateFaces(&TessellateDisplayFaces);
    return true;
}();
} // namespace
