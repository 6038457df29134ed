// The frame passes' drawing until the queued drawing of the display workers and the wide lines are
// installed: everything is drawn on the calling thread, lines as one-pixel GL lines in clip space.

#include "render/PassDrawingLink.h"

#include "objects/Curve.h"
#include "objects/CurveLinearize.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameState.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/VertexTypes.h"
#include "runtime/DisplayMesh.h"
#include "views/View.h"

#include <algorithm>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;
using Matrix = BaseMatrix<double>;

// Screen-space flatness of curve polylines, in pixels.
constexpr double c_CurveTolerance = 0.5;
// One request: points of a polyline run (each costs a vertex and two indices).
constexpr uint64_t c_MaxRunPoints = 10000;

struct CurveItem
{
    const Curve* curve;
    uint32_t colour;
    size_t lineData;
    const Matrix* transform;
};

struct LineItem
{
    const P3* start;
    const P3* end;
    uint32_t colour;
    size_t lineData;
    const Matrix* transform;
};

struct MeshItem
{
    const DisplayMesh* mesh;
    uint32_t colour;
    const Matrix* transforms;
};

struct CurveRender
{
    View view;
    double tolerance = c_CurveTolerance;
    bool hiddenLine = false;
    uint32_t hiddenColour = 0;
    std::vector<Matrix> lineData;
    std::vector<CurveItem> curves;
    std::vector<LineItem> lines;
} s_Curves;

struct MeshRender
{
    View view;
    const Matrix* transform = nullptr;
    std::vector<MeshItem> meshes;
} s_Meshes;

Buffer<P3> s_Points;
Buffer<uint64_t> s_Breaks;

// One polyline in pixel clip space as GL lines.
void DrawRun(AliasedLineRenderBatch& batch, const View& view, const P3* points, uint64_t count, uint32_t colour)
{
    for (uint64_t start = 0; start + 1 < count; start += c_MaxRunPoints - 1)
    {
        const uint64_t n = std::min(c_MaxRunPoints, count - start);
        void* vertexMemory = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
        if (!batch.BeginAddToBatch(n, 2 * (n - 1), vertexMemory, &indices, &base))
            continue;
        auto* vertices = static_cast<AliasedLineVertex*>(vertexMemory);
        for (uint64_t i = 0; i < n; ++i)
        {
            const P3& p = points[start + i];
            vertices[i] = {float(p.x * view.TwoOverWidth), float(p.y * view.TwoOverHeight), float(p.z), colour};
        }
        for (uint64_t i = 0; i + 1 < n; ++i)
        {
            indices[2 * i] = uint16_t(base + i);
            indices[2 * i + 1] = uint16_t(base + i + 1);
        }
        batch.EndAddToBatch(n, 2 * (n - 1));
    }
}

// Every run of the linearised buffers.
void DrawRuns(AliasedLineRenderBatch& batch, const View& view, uint32_t colour)
{
    const uint64_t total = s_Points.size();
    if (total == 0)
        return;
    if (s_Breaks.empty())
    {
        DrawRun(batch, view, s_Points.data(), total, colour);
        return;
    }
    for (size_t k = 0; k < s_Breaks.size(); ++k)
    {
        const uint64_t from = s_Breaks[k], to = k + 1 < s_Breaks.size() ? s_Breaks[k + 1] : total;
        if (to > from)
            DrawRun(batch, view, s_Points.data() + from, to - from, colour);
    }
}

// Where a homogeneous point counts as behind the eye.
constexpr double c_MinW = 1e-9;

BasePoint4D<double> Lerp(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// A straight segment: projected at its ends, cut where it passes behind the eye; the rest of the clipping
// is the GPU's.
void DrawSegment(AliasedLineRenderBatch& batch, const View& view, const Matrix& lineData, P3 a, P3 b,
                 uint32_t colour, const Matrix* transform)
{
    if (transform)
    {
        a = transform->TransformNoW(a);
        b = transform->TransformNoW(b);
    }
    BasePoint4D<double> pa = lineData.Transform(a), pb = lineData.Transform(b);
    if (pa.w <= c_MinW && pb.w <= c_MinW)
        return;
    if (pa.w <= c_MinW)
        pa = Lerp(pa, pb, (c_MinW - pa.w) / (pb.w - pa.w));
    else if (pb.w <= c_MinW)
        pb = Lerp(pb, pa, (c_MinW - pb.w) / (pa.w - pb.w));
    const P3 ends[2] = {pa.Dehomogenize(), pb.Dehomogenize()};
    DrawRun(batch, view, ends, 2, colour);
}

Matrix LineDataMatrix(const View& view)
{
    return view.LineData.ToMatrix();
}

void SelectLineState(uint64_t state)
{
    AliasedLineRenderBatch::SetRenderState(
        state ? state
              : bgfx::state::WriteRgb | bgfx::state::DepthTestLequal | bgfx::state::BlendAlpha | bgfx::state::Msaa);
}

void InitCurveRender(const View& view, double tolerance, float, int)
{
    s_Curves.view = view;
    s_Curves.tolerance = tolerance > 0 ? tolerance : c_CurveTolerance;
    s_Curves.hiddenLine = false;
    s_Curves.hiddenColour = 0;
    s_Curves.lineData.clear();
    s_Curves.curves.clear();
    s_Curves.lines.clear();
}

void SetCurveRenderZBias(double zBias)
{
    s_Curves.view.CalculatePixelClipSpaceMatrix(zBias);
    s_Curves.lineData.push_back(LineDataMatrix(s_Curves.view));
}

size_t CurrentLineData()
{
    if (s_Curves.lineData.empty())
        SetCurveRenderZBias(0);
    return s_Curves.lineData.size() - 1;
}

void FlushCurveData()
{
    if (s_Curves.curves.empty() && s_Curves.lines.empty())
        return;
    AliasedLineRenderBatch batch;
    const View& view = s_Curves.view;
    for (const CurveItem& item : s_Curves.curves)
    {
        LinearizeCurve(*item.curve, s_Points, s_Breaks, s_Curves.tolerance, view, s_Curves.lineData[item.lineData],
                       nullptr, item.transform);
        DrawRuns(batch, view, s_Curves.hiddenLine ? s_Curves.hiddenColour : item.colour);
    }
    for (const LineItem& item : s_Curves.lines)
        DrawSegment(batch, view, s_Curves.lineData[item.lineData], *item.start, *item.end, item.colour,
                    item.transform);
}

void ResetCurveData()
{
    s_Curves.lineData.clear();
    s_Curves.curves.clear();
    s_Curves.lines.clear();
}

void DrawMesh(MeshRenderBatch& batch, const MeshItem& item, bool useColours)
{
    const DisplayMesh& mesh = *item.mesh;
    const Matrix* transform = item.transforms ? &item.transforms[0] : s_Meshes.transform;
    const Matrix* normals = item.transforms ? &item.transforms[1] : nullptr;
    if (mesh.vertexCount == 0 || mesh.indexCount == 0)
        return;
    if (mesh.bounds.valid &&
        (transform ? mesh.bounds.IsCulled(s_Meshes.view.GetViewVolume(), *transform)
                   : mesh.bounds.IsCulled(s_Meshes.view.GetViewVolume())))
        return;
    void* vertexMemory = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    if (!batch.BeginAddToBatch(mesh.vertexCount, mesh.indexCount, vertexMemory, &indices, &base))
        return;
    auto* vertices = static_cast<DisplayMeshVertex*>(vertexMemory);
    const uint32_t colour = SwapRedBlue(item.colour);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        DisplayMeshVertex v = mesh.vertices[i];
        if (transform)
        {
            const P3 p = transform->TransformNoW(P3{v.x, v.y, v.z});
            v.x = float(p.x), v.y = float(p.y), v.z = float(p.z);
        }
        if (normals)
        {
            const P3 n = normals->TransformVector(P3{v.nx, v.ny, v.nz}).Normalized();
            v.nx = float(n.x), v.ny = float(n.y), v.nz = float(n.z);
        }
        if (useColours)
            v.colour = colour;
        vertices[i] = v;
    }
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
        indices[i] = uint16_t(mesh.indices[i] + base);
    batch.EndAddToBatch(mesh.vertexCount, mesh.indexCount);
}

void FlushDisplayMeshData(bool useColours)
{
    if (s_Meshes.meshes.empty())
        return;
    {
        MeshRenderBatch batch(-1);
        for (const MeshItem& item : s_Meshes.meshes)
            DrawMesh(batch, item, useColours);
    }
    s_Meshes.meshes.clear();
}

void DrawLines(uint64_t count, const BaseLine3D<double>* lines, float, uint32_t colour, int, const View& view,
               const Matrix* transform)
{
    AliasedLineRenderBatch batch;
    const Matrix lineData = LineDataMatrix(view);
    for (uint64_t i = 0; i < count; ++i)
        DrawSegment(batch, view, lineData, lines[i].start, lines[i].end, colour, transform);
}

void DrawInfiniteLines(uint64_t count, const BaseLine3D<double>* lines, float width, uint32_t colour, int style,
                       const View& view, const Matrix* transform)
{
    std::vector<BaseLine3D<double>> fitted;
    for (uint64_t i = 0; i < count; ++i)
    {
        BaseLine3D<double> line = lines[i];
        if (transform)
            line = {transform->TransformNoW(line.start), transform->TransformNoW(line.end)};
        view.FitLineToViewVolume(line);
        fitted.push_back(line);
    }
    DrawLines(fitted.size(), fitted.data(), width, colour, style, view, nullptr);
}

const bool s_Installed = []
{
    PassDrawingLink& link = GetPassDrawingLink();
    link.selectLineState = &SelectLineState;
    link.lineProgram = &GetSolidColorProgram;
    link.initCurveRender = &InitCurveRender;
    link.setCurveRenderHiddenLine = [](int, uint32_t colour)
    {
        s_Curves.hiddenLine = true;
        s_Curves.hiddenColour = colour;
    };
    link.setCurveRenderZBias = &SetCurveRenderZBias;
    link.queueCurve = [](const Curve* curve, uint32_t colour, const Matrix* transform)
    { s_Curves.curves.push_back({curve, colour, CurrentLineData(), transform}); };
    link.queueLine = [](const P3* start, const P3* end, uint32_t colour, float, const Matrix* transform)
    { s_Curves.lines.push_back({start, end, colour, CurrentLineData(), transform}); };
    link.flushCurveData = &FlushCurveData;
    link.resetCurveData = &ResetCurveData;
    link.initDisplayMeshRender = [](const View& view, const Matrix* transform)
    {
        s_Meshes.view = view;
        s_Meshes.transform = transform;
        s_Meshes.meshes.clear();
    };
    link.queueDisplayMesh = [](const DisplayMesh* mesh, uint32_t colour, const Matrix* transforms)
    { s_Meshes.meshes.push_back({mesh, colour, transforms}); };
    link.flushDisplayMeshData = &FlushDisplayMeshData;
    link.drawLines = &DrawLines;
    link.drawProjectedLines = [](uint64_t count, const BaseLine3D<double>* lines, double, float width, uint32_t colour,
                                 int style, const View& view, const Matrix* transform)
    { DrawLines(count, lines, width, colour, style, view, transform); };
    link.drawInfiniteLines = &DrawInfiniteLines;
    return true;
}();
} // namespace

PassDrawingLink& GetPassDrawingLink()
{
    static PassDrawingLink link;
    return link;
}
