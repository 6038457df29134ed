// The snap points in the hit-test map: every object-snap point of the document drawn as one pixel in the
// colour of its index, over the depth the surfaces left, so that reading the pixels back tells which points
// can be seen.  The order of the points is the one the snap search reads its visibility mask in: curves
// (end, mid and centre lists, then each hit-testable segment's quadrant points), then each B-rep's edge
// curves likewise and its faces' centre points.

#include "render/HitTestMap.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "render/AliasedLineDrawing.h"
#include "render/FrameBuffer.h"
#include "render/FrameSettings.h"
#include "render/HitTestFrame.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "views/QuadPoints.h"
#include "views/Viewport.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;
using Matrix = BaseMatrix<double>;

// Points this close (squared) share one place.
constexpr double c_TiedDistanceSquared = 1e-12;

HitTestFrame& Frame()
{
    return GetHitTestFrame();
}

// Objects that offer no snap points: hidden, not hit-testable, or locked while locked objects cannot be
// snapped to.
bool Offers(const GeomObjectBase* object)
{
    return !object->HasFlag(ObjectFlags::Hidden | ObjectFlags::NotHitTestable) &&
           (GetFrameSettings().snapToLockedObjects || !object->IsLocked());
}

// The transform from world to clip space with the depth bias, after the frame's normalising transform.
Matrix ClipTransform(double zBias)
{
    Matrix clip;
    Frame().renderView.CalculateClipSpaceMatrix(zBias, clip);
    if (!Frame().normalizeXFormPointer)
        return clip;
    Matrix both;
    Matrix::Multiply(*Frame().normalizeXFormPointer, clip, both);
    return both;
}

void DrawPoint(const P3& point, const Curve* curve, const Matrix& transform, RenderBatch& batch)
{
    std::vector<HitTestFrame::OsnapPoint>& points = Frame().osnapPoints;
    DrawSolidColorPointPrimitive(point, transform, uint32_t(points.size()), batch);
    points.push_back({point, curve});
}

void DrawCurveOsnapPoints(const Curve* curve, const Viewport& viewport, const Matrix& transform, RenderBatch& batch)
{
    if (!Offers(curve))
        return;
    for (const std::vector<WeakCurveOsnapPoint>* list : {&curve->GetEndSnaps(), &curve->GetMidSnaps(), &curve->GetCenterSnaps()})
        for (const WeakCurveOsnapPoint& snap : *list)
            DrawPoint(snap.point, curve, transform, batch);
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = curve->GetSegment(i);
        if (segment->HasFlag(ObjectFlags::NotHitTestable))
            continue;
        P3 quadrants[4];
        const int count = CalculateQuadPoints(segment, &viewport, quadrants);
        for (int k = 0; k < count; ++k)
            DrawPoint(quadrants[k], curve, transform, batch);
    }
}

// A pixel's value as an index into the points, or the count when it is none.
uint32_t IndexOf(uint32_t value, uint32_t count)
{
    if (g_TextureReadbackSwapRB)
        value = (value & 0xFF00FF00u) | (value >> 16 & 0xFFu) | (value & 0xFFu) << 16;
    return value < count ? value : count;
}

uint32_t IndexAt(const HitTestPixels& pixels, int64_t x, int64_t y, uint32_t count)
{
    return IndexOf(pixels.Row(uint32_t(y))[x], count);
}
} // namespace

void HitTestMap::DrawOsnapPoints()
{
    HitTestFrame& frame = Frame();
    frame.osnapPoints.clear();
    frame.osnapPoints.reserve(5000);
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || !frame.viewport)
        return;
    SolidColorPointRenderBatch batch;
    Matrix transform = ClipTransform(frame.maxEdgeCurveZBias);
    for (const GeomObjectBase* curve : database->GetCurves())
        DrawCurveOsnapPoints(static_cast<const Curve*>(curve), *frame.viewport, transform, batch);
    for (GeomObjectBase* object : database->GetBReps())
    {
        auto* brep = static_cast<BRep*>(object);
        if (!Offers(brep))
            continue;
        // The B-rep's own bias lets the points on its edges survive its faces' depth.
        transform = ClipTransform(brep->CalculateZBias(frame.normalizeXFormPointer));
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            DrawCurveOsnapPoints(edge.Get(), *frame.viewport, transform, batch);
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            if (!Offers(face.Get()))
                continue;
            if (face->GetOsnapPoints().empty())
                face->CreateOsnapPoints();
            for (const WeakCurveOsnapPoint& snap : face->GetOsnapPoints())
                DrawPoint(snap.point, nullptr, transform, batch);
        }
    }
}

bool HitTestMap::GetVisibleOsnapPoints()
{
    HitTestFrame& frame = Frame();
    const std::vector<HitTestFrame::OsnapPoint>& points = frame.osnapPoints;
    const uint32_t count = uint32_t(points.size());
    osnapVisible.assign(count, 0);
    const HitTestPixels pixels = frameBuffer && frameBuffer->width == width && frameBuffer->height == height
                                     ? ReadHitTestColourTarget(*frameBuffer)
                                     : HitTestPixels();
    if (pixels.data)
    {
        for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
            if (const uint32_t index = IndexOf(pixels.data[i], count); index < count)
                osnapVisible[index] = 1;
        // Points sharing a place draw into one pixel and only the last keeps it: the others count as
        // visible when a pixel next to theirs holds a point at the same place.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (osnapVisible[i])
                continue;
            P3 drawn = points[i].point;
            if (frame.normalizeXFormPointer)
                drawn = frame.normalizeXFormPointer->Transform(drawn).Dehomogenize();
            BasePoint2D<double> screen;
            if (!frame.renderView.ProjectPointToScreenCheckPerspective(drawn, screen))
                continue;
            // The two columns and rows whose pixel centres lie either side of the place: a point on a pixel
            // edge or corner may light any pixel touching it.
            const int64_t x0 = int64_t(std::floor(screen.x - 0.5)), y0 = int64_t(std::floor(screen.y - 0.5));
            const int64_t xs[2] = {x0, x0 + 1}, ys[2] = {y0, y0 + 1};
            for (int k = 0; k < 4 && !osnapVisible[i]; ++k)
            {
                const int64_t x = xs[k / 2], y = ys[k % 2];
                if (x < 0 || y < 0 || x >= int64_t(width) || y >= int64_t(height))
                    continue;
                const uint32_t index = IndexAt(pixels, x, y, count);
                if (index == count)
                    continue;
                const P3 d = points[index].point - points[i].point;
                if (d.Dot(d) <= c_TiedDistanceSquared)
                    osnapVisible[i] = 1;
            }
        }
    }
    // Every point of a selected curve can be snapped to, seen or not.
    for (uint32_t i = 0; i < count; ++i)
        if (points[i].curve && points[i].curve->IsSelected())
            osnapVisible[i] = 1;
    return true;
}
