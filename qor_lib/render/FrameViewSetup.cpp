/*
 * Prepares a viewport's camera for drawing one frame. The constructor saves the camera, gathers
 * the static and then the dynamic bounds, merges them to decide whether to normalise, and last
 * moves the camera and fits its clip planes; each step reads the results of those before it, so
 * the order is fixed. The bounds and the depth bias sit in function-local statics keyed by
 * revision, shared by the setups of all viewports.
 */
#include "render/FrameViewSetup.h"

#include "database/DisplayExtras.h"
#include "database/SceneQueries.h"
#include "database/TransformProxies.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/MeshObject.h"
#include "views/BoundingBoxProviders.h"
#include "views/ScreenScaledLines.h"
#include "views/ViewDependentBounds.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;
using Matrix = BaseMatrix<double>;

// An extent up to this counts as zero, which keeps NormalizeBounds from dividing by it.
constexpr double c_NoExtent = 1e-12;

void Unite(BoundingBox& box, const BoundingBox& other)
{
    if (other.valid)
        box.Union(other);
}

// The object's box and, when it shows its points, its edit points.
void ProcessObjectBounds(BoundingBox& box, const GeomObjectBase& object)
{
    BoundingBox objectBox;
    if (object.GetBoundingBox(objectBox))
        Unite(box, objectBox);
    // Edit points can lie outside the object's own box, as the control points of a curve do, and
    // would otherwise be missed by the clip planes.
    if (object.IsShowingPoints() && object.HasEditPoints())
        for (const EditPoint& point : object.GetEditPoints())
            box.Union(&point.point, 1);
}

template <typename T> void ProcessObjectsBounds(BoundingBox& box, const std::vector<T*>& objects)
{
    for (const T* object : objects)
        ProcessObjectBounds(box, *object);
}

bool GetBounds(BoundingBox& box, const VisibleObjectCache& cache)
{
    // Starts from an empty box, so whatever the caller had in it is lost; additions from other
    // sources must come after this call.
    box = BoundingBox();
    ProcessObjectsBounds(box, cache.breps);
    ProcessObjectsBounds(box, cache.meshObjects);
    ProcessObjectsBounds<Curve>(box, cache.edges);
    ProcessObjectsBounds<Curve>(box, cache.curves);
    ProcessObjectsBounds(box, cache.annotations);
    if (box.valid)
        box.UpdateBoxPoints();
    return box.valid;
}

bool BeyondNormalizeLimit(const BoundingBox& box)
{
    // Position counts as much as size: a box from 2400 to 2600 is only 200 wide but beyond the
    // limit, while one from -2500 to 2500 is not.
    const double coordinates[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    return std::any_of(std::begin(coordinates), std::end(coordinates),
                       [](double c) { return std::abs(c) > c_NormalizeLimit; });
}

bool SameBounds(const BoundingBox& a, const BoundingBox& b)
{
    // Exact comparison is enough here, since a union that adds nothing keeps the same numbers.
    return a.min == b.min && a.max == b.max;
}

Matrix Translation(const P3& offset)
{
    Matrix m;
    // The offset goes in the last row, so points multiply from the left and Product applies its
    // first argument first.
    m.m[3][0] = offset.x, m.m[3][1] = offset.y, m.m[3][2] = offset.z;
    return m;
}

Matrix UniformScaling(double scale)
{
    Matrix m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    return m;
}

Matrix Product(const Matrix& first, const Matrix& second)
{
    Matrix out;
    Matrix::Multiply(first, second, out);
    return out;
}

template <typename T> double MaxZBias(double bias, const std::vector<T*>& objects, const Matrix* transform)
{
    // Starts from the given bias, so calls can be chained over several lists and the result never
    // drops below it.
    for (const T* object : objects)
        bias = std::max(bias, object->CalculateZBias(transform));
    return bias;
}

// Fits a camera's clip planes to the box and, for the drawing camera, the items whose size depends on it.
void SetClipPlanes(Viewport& viewport, View& view, const BoundingBox& box, double zBias, bool viewDependent,
                   const Matrix* xform)
{
    if (!box.valid)
    {
        view.SetDefaultClipPlanes();
        return;
    }
    BoundingBox fitted = box;
    // The extra bounds are asked for with the same transform, so that they are in the same space
    // as the box they are merged into.
    if (viewDependent)
    {
        BoundingBox extra;
        if (GetViewDependentBounds(viewport, extra, xform))
        {
            fitted.Union(extra);
            fitted.UpdateBoxPoints();
        }
    }
    view.SetClipPlanes(fitted, zBias, nullptr);
}
} // namespace

void NormalizeBounds(const BoundingBox& box, Matrix& xform, Matrix& inverse, double& scale, double& inverseScale,
                     BoundingBox& normalizedBox)
{
    const P3 centre = (box.min + box.max) * 0.5;
    const P3 size = box.max - box.min;
    const double extent = std::max({size.x, size.y, size.z});
    xform = Translation(-centre);
    inverse = Matrix();
    scale = inverseScale = 1;
    // For a box whose longest side runs from x 9000 to 13000, the centre is 11000, the extent 4000
    // and the scale 0.5, so x 13000 maps to 1000. The inverse scale 2 and the centre bring it back
    // to 13000.
    if (extent > c_NoExtent)
    {
        scale = c_NormalizedSize / extent;
        xform = Product(xform, UniformScaling(scale));
        inverseScale = extent / c_NormalizedSize;
        inverse = UniformScaling(inverseScale);
    }
    // The inverse undoes the steps in reverse order: scaling first, then the move back to the
    // centre.
    inverse = Product(inverse, Translation(centre));
    // The full cube is returned even for a flat or narrow box, so it encloses the scene without
    // fitting it tightly on the shorter sides.
    const double half = c_NormalizedSize / 2;
    const P3 corners[2] = {{-half, -half, -half}, {half, half, half}};
    normalizedBox = BoundingBox();
    normalizedBox.Initialize(corners, 2);
}

// m_View points at the viewport's own camera, so the viewport must outlive this object; the saved
// copy is taken before anything changes the camera.
ViewRenderSetup2::ViewRenderSetup2(Viewport* viewport)
    : m_Viewport(viewport), m_View(&viewport->GetView()), m_SavedView(viewport->GetView())
{
    if (const auto prep = GetViewDependentBoundsLinks().prepVisibleAnnotationsText)
        prep();
    ProcessStaticObjects();
    ProcessDynamicObjects();
    CalcRenderBounds();
    FitDrawingCamera();
}

ViewRenderSetup2::~ViewRenderSetup2()
{
    *m_View = m_SavedView;
}

void ViewRenderSetup2::ProcessStaticObjects()
{
    static uint64_t s_CachedRevision = 0;
    static StaticObjectsInfo s_CachedInfo;
    const uint64_t revision = GetStaticVisibleRevision();
    if (revision != s_CachedRevision)
    {
        // A fresh record is filled, so that a scene back within the limit does not inherit the
        // normalised flag or transforms of an earlier revision.
        StaticObjectsInfo info;
        if (GetBounds(info.bounds, GetStaticVisibleCache()) && BeyondNormalizeLimit(info.bounds))
        {
            info.normalized = true;
            NormalizeBounds(info.bounds, info.normalizeTransform, info.inverseTransform, info.scale,
                            info.inverseScale, info.normalizedBounds);
        }
        s_CachedInfo = info;
        s_CachedRevision = revision;
    }
    m_Static = s_CachedInfo;
}

void ViewRenderSetup2::ProcessDynamicObjects()
{
    static uint64_t s_CachedRevision = 0;
    static DynamicObjectsInfo s_CachedInfo;
    const uint64_t revision = GetDynamicVisibleRevision();
    if (revision != s_CachedRevision)
    {
        // Background images, transform proxies, screen-scaled lines and box providers are cached
        // under this revision too, so a change in one of them takes effect here only when the
        // revision changes.
        BoundingBox& box = s_CachedInfo.bounds;
        GetBounds(box, GetDynamicVisibleCache());
        if (const auto images = GetSceneServices().uniteBackgroundImageBounds)
            images(box);
        for (const std::vector<TransformProxyObject>* proxies : {&GetBRepTransformProxies(), &GetCurveTransformProxies()})
            for (const TransformProxyObject& proxy : *proxies)
            {
                BoundingBox objectBox;
                if (!proxy.object || !proxy.object->GetBoundingBox(objectBox) || !objectBox.valid)
                    continue;
                objectBox.UpdateBoxPoints();
                // All corners are moved, because min and max alone are not enough under rotation:
                // a unit square turned 45 degrees about its corner at the origin reaches x ±0.707,
                // while those two points both land on x 0.
                for (const P3& corner : objectBox.corners)
                {
                    const P3 moved = proxy.matrix.Transform(corner).Dehomogenize();
                    box.Union(&moved, 1);
                }
            }
        // Only the start is taken: the box is kept per revision, not per camera, so a length that
        // follows the zoom has no place in it.
        for (const std::shared_ptr<ScreenScaledLines>& set : GetScreenScaledLines())
            for (const ScreenScaledLines::LineInfo& line : set->lines)
                box.Union(&line.start, 1);
        UnionBoundingBoxProvider3DBounds(box);
        if (box.valid)
            box.UpdateBoxPoints();
        s_CachedRevision = revision;
    }
    m_Dynamic = s_CachedInfo;
}

void ViewRenderSetup2::CalcRenderBounds()
{
    RenderBoundsInfo& render = m_Render;
    render.bounds = m_Static.bounds;
    if (m_Dynamic.bounds.valid)
    {
        render.bounds.Union(m_Dynamic.bounds);
        render.bounds.UpdateBoxPoints();
    }
    render.normalizedBounds = render.bounds;
    if (render.bounds.valid && (m_Static.normalized || BeyondNormalizeLimit(render.bounds)))
    {
        render.didNormalize = true;
        NormalizeBounds(render.bounds, render.normalizeTransform, render.inverseTransform, render.scale,
                        render.inverseScale, render.normalizedBounds);
    }
    // Static buffers hold world coordinates unless the static bounds were normalised. In that case
    // identical bounds need no further transform, and otherwise the old normalisation is undone
    // before the new one is applied. With static x 0 to 4000 and a union of 0 to 8000 as the
    // longest sides, world 4000 is stored as 1000, goes back to 4000 and is drawn at 0.
    if (render.didNormalize && m_Static.bounds.valid)
    {
        if (!m_Static.normalized)
            render.staticToRenderTransform = render.normalizeTransform;
        else if (!SameBounds(render.bounds, m_Static.bounds))
            render.staticToRenderTransform = Product(m_Static.inverseTransform, render.normalizeTransform);
    }

    static double s_CachedZBias = 0;
    static uint64_t s_CachedStaticRevision = 0, s_CachedDynamicRevision = 0;
    const uint64_t staticRevision = GetStaticVisibleRevision(), dynamicRevision = GetDynamicVisibleRevision();
    // The transform used for the bias follows from the bounds, which follow from the same two
    // revisions, so these suffice as the cache key.
    if (staticRevision != s_CachedStaticRevision || dynamicRevision != s_CachedDynamicRevision)
    {
        const Matrix* t = render.didNormalize ? &render.normalizeTransform : nullptr;
        const VisibleObjectCache &fixed = GetStaticVisibleCache(), &moving = GetDynamicVisibleCache();
        double bias = MaxZBias(0.0, fixed.breps, t);
        bias = MaxZBias(bias, moving.breps, t);
        bias = MaxZBias(bias, fixed.meshObjects, t);
        s_CachedZBias = MaxZBias(bias, moving.meshObjects, t);
        s_CachedStaticRevision = staticRevision;
        s_CachedDynamicRevision = dynamicRevision;
    }
    render.maxEdgeCurveZBias = s_CachedZBias;
}

void ViewRenderSetup2::FitDrawingCamera()
{
    View& camera = *m_View;
    const Matrix* xform = m_Render.didNormalize ? &m_Render.normalizeTransform : nullptr;
    if (xform)
    {
        // A temporary move, which must not count as a change of the camera.
        const uint64_t revision = camera.Revision;
        camera.SetCamera(xform->TransformNoW(camera.Camera), true);
        // A parallel view takes its visible size from the scale, not from the camera's distance,
        // so it must shrink with the scene: at a factor of 0.5, a scale of 100 becomes 50.
        if (!camera.Perspective)
            camera.SetScale(camera.Scale * m_Render.scale);
        camera.Revision = revision;
    }
    // Must follow the move, since the box and the view-dependent items are measured in the space
    // the camera is now in.
    SetClipPlanes(*m_Viewport, camera, m_Render.normalizedBounds, m_Render.maxEdgeCurveZBias, true, xform);
    if (xform)
    {
        // Starts from the saved camera, as the current one is already in normalised space. Without
        // normalising, both views share one space and the fitted camera is copied, clip planes
        // included.
        m_WorldView = m_SavedView;
        SetClipPlanes(*m_Viewport, m_WorldView, m_Render.bounds, 0, false, nullptr);
    }
    else
        m_WorldView = camera;
}
