/*
 * Collects curves, lines, mesh edges, polylines, Beziers and display meshes on the main thread and
 * draws them in bulk on a thread pool. An Init call sets the shared view and settings, Queue calls
 * append small records, and a Flush runs one pool job per kind, in which each handler draws the
 * record at the index it is given. The records and settings live in two file-wide states that must
 * not change while a flush runs. Records hold the caller's pointers, so the geometry and matrices
 * must stay alive and in place until the flush is over.
 */
#include "render/QueuedDrawing.h"

#include "objects/MeshObject.h"
#include "render/DisplayMeshDrawing.h"
#include "render/LineDrawing.h"
#include "render/MeshEdgeDrawing.h"
#include "render/RenderBatchKinds.h"
#include "runtime/ThreadPool.h"
#include "views/View.h"

#include <vector>

namespace
{
struct CurveWorkItemData
{
    const Curve* curve;
    uint32_t colour;
    // An index into CurveRenderState::lineDrawData, not a pointer: that vector can move its
    // entries whenever another bias is added.
    uint64_t lineDrawData;
    const BaseMatrix<double>* transform;
};

struct LineWorkItemData
{
    // The end points are read when the line is drawn, so they must not be temporaries of the
    // queuing code.
    const BasePoint3D<double>* start;
    const BasePoint3D<double>* end;
    uint32_t colour;
    float width;
    uint64_t lineDrawData;
    const BaseMatrix<double>* transform;
};

// Carries no line-data index, unlike the other curve records: the handler works out the object's
// depth bias itself.
struct MeshObjectEdgesWorkItemData
{
    const MeshObject* object;
    uint32_t colour;
    float width;
    const View* worldView;
    const BaseMatrix<double>* transform;
};

struct PolylineWorkItemData
{
    const BasePoint3D<double>* points;
    uint64_t count;
    uint32_t colour;
    float width;
    uint64_t lineDrawData;
    const BaseMatrix<double>* transform;
};

struct BezWorkItemData
{
    const RationalBezier* pieces;
    uint64_t count;
    uint32_t colour;
    uint64_t lineDrawData;
    const BaseMatrix<double>* transform;
};

struct DisplayMeshWorkItemData
{
    const DisplayMesh* mesh;
    uint32_t colour;
    // Null, or an array of two matrices: the first for the mesh, the second for its normals.
    const BaseMatrix<double>* transforms;
};

// Written by the main thread before a flush, only read by the workers during it.
struct CurveRenderState
{
    const View* view = nullptr;
    double tolerance = 0;
    float width = 1;
    LineTextureCoordinates style;
    bool hiddenLine = false;
    uint32_t hiddenColour = 0;
    // One entry for each change of depth bias. Items refer to these by index, so entries may be
    // added but not removed while items are queued.
    std::vector<LineDrawData> lineDrawData;
    // The bias of the last entry when a SetCurveRenderZBias made it.
    bool lastIsBiased = false;
    double lastZBias = 0;
    std::vector<CurveWorkItemData> curves;
    std::vector<LineWorkItemData> lines;
    std::vector<MeshObjectEdgesWorkItemData> meshObjectEdges;
    std::vector<PolylineWorkItemData> polylines;
    std::vector<BezWorkItemData> beziers;

    // Used for curves, polylines and Beziers. The mode is looked up at draw time, so it also
    // covers items queued before it was switched on.
    uint32_t ItemColour(uint32_t colour) const { return hiddenLine ? hiddenColour : colour; }
    // The bias set last; queuing before any is a caller's error, drawn unbiased.
    uint64_t CurrentLineDrawData()
    {
        // The view's own data becomes entry 0 and is used until a bias is set. Setting one then
        // adds entry 1, and only items queued from there on refer to it. Callers check the view
        // first: with no view and no entries, size() - 1 would wrap round to a huge index.
        if (lineDrawData.empty() && view)
            lineDrawData.push_back(view->LineData);
        return lineDrawData.size() - 1;
    }
};

struct DisplayMeshRenderState
{
    const View* view = nullptr;
    const BaseMatrix<double>* transform = nullptr;
    bool useColours = false;
    std::vector<DisplayMeshWorkItemData> meshes;
};

// File-wide because a handler factory is a plain function that receives a thread index and nothing
// else; handlers find their work here.
CurveRenderState s_Curves;
DisplayMeshRenderState s_Meshes;

// A handler with a line batch and the scratch buffers of the linearization.
class LinearizingHandler : public RealtimeThreadHandler
{
public:
    explicit LinearizingHandler(int threadIndex) : m_Batch(threadIndex)
    {
        // The buffers are kept from one item to the next, so this room is set aside once per
        // handler and not once per curve.
        m_Points.reserve(1000);
        m_Starts.reserve(100);
    }

protected:
    LineRenderBatch m_Batch;
    Buffer<BasePoint3D<double>> m_Points;
    Buffer<uint64_t> m_Starts;
};

class CurveHandler : public LinearizingHandler
{
public:
    using LinearizingHandler::LinearizingHandler;
    void Exec(unsigned long index) override
    {
        const CurveRenderState& s = s_Curves;
        if (index >= s.curves.size())
            return;
        const CurveWorkItemData& item = s.curves[index];
        // Curves have no width of their own and take the one given to InitCurveRender, as Beziers
        // do; lines and polylines bring theirs with the item.
        DrawCurve(*item.curve, m_Points, m_Starts, s.tolerance, s.width, s.ItemColour(item.colour), s.style, *s.view,
                  s.lineDrawData[item.lineDrawData], m_Batch, item.transform);
    }
};

class LineHandler : public RealtimeThreadHandler
{
public:
    explicit LineHandler(int threadIndex) : m_Batch(threadIndex) {}
    void Exec(unsigned long index) override
    {
        const CurveRenderState& s = s_Curves;
        if (index >= s.lines.size())
            return;
        const LineWorkItemData& item = s.lines[index];
        // Lines keep their colour in hidden-line mode; only the style follows it.
        const BaseLine3D<double> line{*item.start, *item.end};
        DrawLines(1, &line, item.width, item.colour, s.style, *s.view, s.lineDrawData[item.lineDrawData], m_Batch,
                  item.transform);
    }

private:
    LineRenderBatch m_Batch;
};

class MeshObjectEdgesHandler : public RealtimeThreadHandler
{
public:
    // Copies the view, so s_Curves.view must be set when the handler is made. It is, because
    // nothing enters the queue without a view and the factory runs only for a queue that is not
    // empty.
    explicit MeshObjectEdgesHandler(int threadIndex) : m_Batch(threadIndex), m_View(*s_Curves.view) {}
    void Exec(unsigned long index) override
    {
        const CurveRenderState& s = s_Curves;
        if (index >= s.meshObjectEdges.size())
            return;
        const MeshObjectEdgesWorkItemData& item = s.meshObjectEdges[index];
        const MeshObject& object = *item.object;
        if (!ShowsMeshEdges(object, *item.worldView))
            return;
        // The object's own depth bias, on this thread's copy of the view; objects of one size share it.
        const double zBias = object.CalculateZBias(item.transform);
        // The flag forces the calculation for the first object: a bias of 0 would otherwise equal
        // the initial m_ZBias, and the copied view would keep the line data it came with.
        if (!m_Biased || zBias != m_ZBias)
        {
            m_View.CalculatePixelClipSpaceMatrix(zBias);
            m_Biased = true;
            m_ZBias = zBias;
        }
        // Like lines, mesh edges keep their colour in hidden-line mode.
        const bool cullBack = object.showShading && object.fromSolid;
        // The world view is passed only for shaded objects made from a solid, and null for all
        // others. The line data comes from the biased copy, not from the shared list.
        DrawMeshEdges(object, cullBack ? item.worldView : nullptr, item.width, item.colour, s.style, m_View,
                      m_View.LineData, m_Batch, item.transform, m_Scratch);
    }

private:
    LineRenderBatch m_Batch;
    View m_View;
    bool m_Biased = false;
    double m_ZBias = 0;
    MeshEdgeScratch m_Scratch;
};

class PolylineHandler : public LinearizingHandler
{
public:
    using LinearizingHandler::LinearizingHandler;
    void Exec(unsigned long index) override
    {
        const CurveRenderState& s = s_Curves;
        if (index >= s.polylines.size())
            return;
        const PolylineWorkItemData& item = s.polylines[index];
        DrawPolyline(item.count, item.points, m_Points, m_Starts, s.tolerance, item.width, s.ItemColour(item.colour),
                     s.style, *s.view, s.lineDrawData[item.lineDrawData], m_Batch, item.transform);
    }
};

class BezHandler : public LinearizingHandler
{
public:
    using LinearizingHandler::LinearizingHandler;
    void Exec(unsigned long index) override
    {
        const CurveRenderState& s = s_Curves;
        if (index >= s.beziers.size())
            return;
        const BezWorkItemData& item = s.beziers[index];
        DrawBeziers(item.count, item.pieces, m_Points, m_Starts, s.tolerance, s.width, s.ItemColour(item.colour),
                    s.style, *s.view, s.lineDrawData[item.lineDrawData], m_Batch, item.transform);
    }
};

class DisplayMeshHandler : public RealtimeThreadHandler
{
public:
    explicit DisplayMeshHandler(int threadIndex) : m_Batch(threadIndex) {}
    void Exec(unsigned long index) override
    {
        const DisplayMeshRenderState& s = s_Meshes;
        if (index >= s.meshes.size())
            return;
        const DisplayMeshWorkItemData& item = s.meshes[index];
        // Without matrices of its own a mesh uses the transform given to InitDisplayMeshRender and
        // passes no normal matrix.
        const BaseMatrix<double>* transform = item.transforms ? &item.transforms[0] : s.transform;
        const BaseMatrix<double>* normalTransform = item.transforms ? &item.transforms[1] : nullptr;
        DrawDisplayMesh(*item.mesh, *s.view, s.useColours, s.useColours ? item.colour : 0, transform, m_Batch,
                        normalTransform);
    }

private:
    MeshRenderBatch m_Batch;
};

void RunQueue(size_t count, RealtimeThreadHandler* (*factory)(int))
{
    // Returning early saves starting the pool for a kind with nothing queued. It also means no
    // handler is built for an empty queue, which the mesh-edge handler relies on for its view.
    if (count == 0)
        return;
    RenderBatch::InitMultiBufferDraw();
    ExecRealtimeThreadPool(factory, uint32_t(count));
}
} // namespace

// Must come first in a round: it drops whatever is still queued and turns hidden-line mode off, so
// SetCurveRenderHiddenLine has an effect only when called after it.
void InitCurveRender(const View* view, double tolerance, float width, const LineTextureCoordinates& style)
{
    s_Curves.view = view;
    s_Curves.tolerance = tolerance;
    s_Curves.width = width;
    s_Curves.style = style;
    s_Curves.hiddenLine = false;
    s_Curves.hiddenColour = 0;
    ResetCurveData();
}

void SetCurveRenderHiddenLine(const LineTextureCoordinates& style, uint32_t colour)
{
    s_Curves.hiddenLine = true;
    // Replaces the style for all kinds, lines and mesh edges included, though those two keep their
    // own colours.
    s_Curves.style = style;
    s_Curves.hiddenColour = colour;
}

// Applies to items queued after the call; earlier ones keep the index they were given. Mesh edges
// are not affected.
void SetCurveRenderZBias(double zBias)
{
    if (!s_Curves.view)
        return;
    // Objects of one size share their bias: the entry is the same.
    if (s_Curves.lastIsBiased && zBias == s_Curves.lastZBias)
        return;
    // On a copy: the frame's view keeps its own line-drawing data.
    View biased = *s_Curves.view;
    biased.CalculatePixelClipSpaceMatrix(zBias);
    s_Curves.lineDrawData.push_back(biased.LineData);
    s_Curves.lastIsBiased = true;
    s_Curves.lastZBias = zBias;
}

void QueueCurve(const Curve* curve, uint32_t colour, const BaseMatrix<double>* transform)
{
    if (curve && s_Curves.view)
        s_Curves.curves.push_back({curve, colour, s_Curves.CurrentLineDrawData(), transform});
}

void QueueLine(const BasePoint3D<double>* start, const BasePoint3D<double>* end, uint32_t colour, float width,
               const BaseMatrix<double>* transform)
{
    if (start && end && s_Curves.view)
        s_Curves.lines.push_back({start, end, colour, width, s_Curves.CurrentLineDrawData(), transform});
}

void QueueMeshObjectEdges(const MeshObject* object, uint32_t colour, float width, const View* worldView,
                          const BaseMatrix<double>* transform)
{
    if (object && worldView && s_Curves.view)
        s_Curves.meshObjectEdges.push_back({object, colour, width, worldView, transform});
}

void QueuePolyline(const BasePoint3D<double>* points, uint64_t count, uint32_t colour, float width,
                   const BaseMatrix<double>* transform)
{
    // A polyline needs two points to have a segment; shorter ones are dropped without a report.
    if (points && count >= 2 && s_Curves.view)
        s_Curves.polylines.push_back({points, count, colour, width, s_Curves.CurrentLineDrawData(), transform});
}

void QueueBeziers(const RationalBezier* pieces, uint64_t count, uint32_t colour, const BaseMatrix<double>* transform)
{
    if (pieces && count > 0 && s_Curves.view)
        s_Curves.beziers.push_back({pieces, count, colour, s_Curves.CurrentLineDrawData(), transform});
}

// Draws kind by kind, so the order of queuing does not carry over between kinds. The queues are
// kept: a second flush draws the same items again until ResetCurveData or InitCurveRender empties
// them.
void FlushCurveData()
{
    RunQueue(s_Curves.curves.size(), &CreateCurveHandler);
    RunQueue(s_Curves.lines.size(), &CreateLineHandler);
    RunQueue(s_Curves.meshObjectEdges.size(), &CreateMeshObjectEdgesHandler);
    RunQueue(s_Curves.polylines.size(), &CreatePolylineHandler);
    RunQueue(s_Curves.beziers.size(), &CreateBezHandler);
}

void ResetCurveData()
{
    // Cleared together with the items, whose indices point into it. The view, style and widths
    // stay, so queuing can go on without another Init.
    s_Curves.lineDrawData.clear();
    s_Curves.lastIsBiased = false;
    s_Curves.curves.clear();
    s_Curves.lines.clear();
    s_Curves.meshObjectEdges.clear();
    s_Curves.polylines.clear();
    s_Curves.beziers.clear();
}

void InitDisplayMeshRender(const View* view, const BaseMatrix<double>* transform)
{
    s_Meshes.view = view;
    s_Meshes.transform = transform;
    s_Meshes.meshes.clear();
}

void QueueDisplayMesh(const DisplayMesh* mesh, uint32_t colour, const BaseMatrix<double>* transforms)
{
    if (mesh && s_Meshes.view)
        s_Meshes.meshes.push_back({mesh, colour, transforms});
}

void QueueDisplayMesh(const DisplayMeshList* meshes, uint32_t colour, const BaseMatrix<double>* transforms)
{
    if (!meshes)
        return;
    // Queues the address of each mesh inside the list, so the list must not grow, shrink or go
    // away before the flush.
    for (const DisplayMesh& mesh : *meshes)
        QueueDisplayMesh(&mesh, colour, transforms);
}

void FlushDisplayMeshData(bool useColours)
{
    if (s_Meshes.meshes.empty())
        return;
    // Set before the pool starts, because the handlers read it. When it is false the queued
    // colours are ignored and 0 is passed.
    s_Meshes.useColours = useColours;
    RunQueue(s_Meshes.meshes.size(), &CreateDisplayMeshHandler);
    // Unlike the curve queues this one is emptied at once, which requires the pool to have
    // finished with the items by the time RunQueue returns.
    s_Meshes.meshes.clear();
}

// This factory and those below run once the shared state is complete. The handler is made with new
// and not deleted here, so it passes to the caller.
RealtimeThreadHandler* CreateCurveHandler(int threadIndex)
{
    return new CurveHandler(threadIndex);
}

RealtimeThreadHandler* CreateLineHandler(int threadIndex)
{
    return new LineHandler(threadIndex);
}

RealtimeThreadHandler* CreateMeshObjectEdgesHandler(int threadIndex)
{
    return new MeshObjectEdgesHandler(threadIndex);
}

RealtimeThreadHandler* CreatePolylineHandler(int threadIndex)
{
    return new PolylineHandler(threadIndex);
}

RealtimeThreadHandler* CreateBezHandler(int threadIndex)
{
    return new BezHandler(threadIndex);
}

RealtimeThreadHandler* CreateDisplayMeshHandler(int threadIndex)
{
    return new DisplayMeshHandler(threadIndex);
}
