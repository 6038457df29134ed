// Writing a face's display mesh on several threads. On one thread each vertex is written by the first
// cell corner, cell centre or trim point that meets it (every cell's corners and centre, then the trim
// points), and trim points met later take its position; the triangles follow cell by cell, the
// untrimmed cells' first, then the regions'. A serial pass in that order fixes each vertex's writer;
// the vertices are then written on the workers, the later trim points take their positions, and each
// cell's and region's triangles are made on the workers into room of its own (as many as its points
// can give) and put together in that order, so the mesh is the same as on one thread.

#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwParallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr int8_t c_Centre = 4;
constexpr int8_t c_TrimPoint = 5;
// Vertices are handed to the workers in blocks, interleaved.
constexpr uint64_t c_VertexBlock = 256;

struct Writer
{
    SurfaceNode* cell = nullptr;
    const TrimPoint* point = nullptr;
    // The corner (0 to 3), c_Centre or c_TrimPoint.
    int8_t kind = -1;
};

// One piece of the triangles: an active untrimmed cell's or a region's, with its room.
struct TrianglePiece
{
    const SurfaceNode* cell;
    TrimRegion* region;
    uint64_t offset;
    uint64_t room;
    uint64_t written = 0;
};

uint64_t OuterPointCount(const TrimRegion* region)
{
    uint64_t n = 0;
    for (const TrimPoint* p = region->outer != nullptr ? region->outer->head : nullptr; p != nullptr; p = p->next)
        ++n;
    return n;
}
} // namespace

void UVKdTree::GenerateMeshInParallel()
{
    std::vector<SurfaceNode*> cells;
    cells.reserve(CellCount());
    ForEachCell([&](SurfaceNode* k) { cells.push_back(k); });

    const uint64_t vertexCount = std::min(numVertices, meshBuffer->vertexCapacity);
    std::vector<Writer> writers(vertexCount);
    std::vector<TrimPoint*> latecomers;
    uint8_t* done = meshBuffer->vertexDone;
    auto claim = [&](int64_t v, const Writer& writer)
    {
        if (v < 0 || uint64_t(v) >= vertexCount || done[v])
            return false;
        done[v] = 1;
        writers[uint64_t(v)] = writer;
        return true;
    };
    for (SurfaceNode* k : cells)
    {
        for (int8_t corner = 0; corner < 4; ++corner)
            claim(k->cornerVertex[corner], {k, nullptr, corner});
        if (k->trimRegions == nullptr && k->isActive)
            claim(k->centerVertex, {k, nullptr, c_Centre});
    }
    for (SurfaceNode* k : cells)
        for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
            ForEachMeshedContour(r,
                                 [&](TrimContour* contour)
                                 {
                                     for (TrimPoint* p = contour != nullptr ? contour->head : nullptr; p != nullptr;
                                          p = p->next)
                                         if (p->vertex < vertexCount && !claim(int64_t(p->vertex), {k, p, c_TrimPoint}))
                                             latecomers.push_back(p);
                                 });

    const int threads = IwThreadParallelism();
    const auto blocks = int((vertexCount + c_VertexBlock - 1) / c_VertexBlock);
    IwParallelRun(std::min(blocks, 4 * threads),
                  [&](int task)
                  {
                      const int tasks = std::min(blocks, 4 * threads);
                      for (uint64_t block = uint64_t(task); block < uint64_t(blocks); block += uint64_t(tasks))
                          for (uint64_t v = block * c_VertexBlock; v < std::min(vertexCount, (block + 1) * c_VertexBlock);
                               ++v)
                          {
                              const Writer& w = writers[v];
                              if (w.cell == nullptr)
                                  continue;
                              if (w.kind == c_TrimPoint)
                                  WriteTrimVertex(w.cell, w.point, v);
                              else if (w.kind == c_Centre)
                                  WriteCenterVertex(w.cell, v);
                              else
                                  WriteCornerVertex(w.cell, uint32_t(w.kind), v);
                          }
                  });
    // Ear clipping measures its triangles in space: a trim point whose vertex another wrote takes
    // that vertex's position.
    for (TrimPoint* p : latecomers)
        p->point = meshBuffer->points[p->vertex];

    // The untrimmed cells' triangles come first, as many as each makes: they go straight to their
    // places. The regions' are put together after them.
    std::vector<TrianglePiece> pieces;
    uint64_t room = 0;
    for (const SurfaceNode* k : cells)
        if (k->trimRegions == nullptr && k->isActive)
        {
            const uint64_t count = UntrimmedCellTriangleCount(k);
            const uint64_t left = meshBuffer->triangleCapacity - std::min(room, meshBuffer->triangleCapacity);
            pieces.push_back({k, nullptr, room, std::min(count, left)});
            room += count;
        }
    const uint64_t untrimmed = std::min(room, meshBuffer->triangleCapacity);
    room = 0;
    for (const SurfaceNode* k : cells)
        for (TrimRegion* r = k->trimRegions; r != nullptr; r = r->next)
        {
            // Clipping a polygon of n points gives n - 2 triangles at most.
            const uint64_t n = OuterPointCount(r);
            pieces.push_back({k, r, room, n > 2 ? n - 2 : 0});
            room += pieces.back().room;
        }
    std::vector<LTriFace>& spread = vars.spreadTriangles;
    spread.resize(room);
    const int tasks = int(std::min<size_t>(pieces.size(), size_t(4 * threads)));
    IwParallelRun(tasks,
                  [&](int task)
                  {
                      STLMemoryPool<TrimPoint*> setPool(1024);
                      for (size_t i = size_t(task); i < pieces.size(); i += size_t(tasks))
                      {
                          TrianglePiece& piece = pieces[i];
                          if (piece.region == nullptr)
                          {
                              TriangleSpan out{meshBuffer->triangles + piece.offset, piece.room, 0};
                              GenerateUntrimmedCellTriangles(piece.cell, out);
                              piece.written = out.written;
                              continue;
                          }
                          TriangleSpan out{spread.data() + piece.offset, piece.room, 0};
                          ClipRegion(piece.region, meshBuffer->normals, setPool, out);
                          piece.written = out.written;
                      }
                  });
    numTrianglesWritten = untrimmed;
    for (const TrianglePiece& piece : pieces)
    {
        if (piece.region == nullptr)
            continue;
        for (uint64_t i = 0; i < piece.written && numTrianglesWritten < meshBuffer->triangleCapacity; ++i)
        {
            LTriFace& face = meshBuffer->triangles[numTrianglesWritten++];
            face = spread[piece.offset + i];
            face.styleIndex = 0;
        }
    }
}
