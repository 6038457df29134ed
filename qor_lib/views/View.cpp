/*
 * Keeps a camera's position, axes, scale and clip planes, and derives from them the matrices and
 * frustum planes that the projection and ray methods read. A camera change rebuilds the axes, then
 * the near and far planes, then the matrices; a scale change goes through SetScreenSize to the
 * same matrix step. No matrices are built until SetScreenSize has been called once. Points are row
 * vectors, so matrices multiply from left to right: view, projection, viewport.
 */
#include "views/View.h"

#include "kernel/LinearizeScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

float g_ZBufferFront = 0.0f;

const BasePoint3D<double> TopDir{0, 0, -1}, TopUpDir{0, 1, 0};
const BasePoint3D<double> BottomDir{0, 0, 1}, BottomUpDir{0, -1, 0};
const BasePoint3D<double> LeftDir{1, 0, 0}, LeftUpDir{0, 0, 1};
const BasePoint3D<double> RightDir{-1, 0, 0}, RightUpDir{0, 0, 1};
const BasePoint3D<double> FrontDir{0, 1, 0}, FrontUpDir{0, 0, 1};
const BasePoint3D<double> BackDir{0, -1, 0}, BackUpDir{0, 0, 1};

namespace
{
struct DirPair
{
    const BasePoint3D<double>* dir;
    const BasePoint3D<double>* up;
};

// The position in this table is the view type: GetOrthoViewDirs looks entries up by it and
// IsOrthoWorldView reports it.
const DirPair c_OrthoDirs[6] = {{&TopDir, &TopUpDir},     {&BottomDir, &BottomUpDir}, {&LeftDir, &LeftUpDir},
                                {&RightDir, &RightUpDir}, {&FrontDir, &FrontUpDir},   {&BackDir, &BackUpDir}};

// Lengths under this count as zero and are left unnormalized.
constexpr double c_ZeroLength = 1e-12;
// Corresponds to an angle of about 2.6 degrees between unit vectors.
constexpr double c_ParallelUpCosine = 0.999;

BasePoint3D<double> UnitOrZero(const BasePoint3D<double>& v)
{
    const double length = v.Length();
    return length > c_ZeroLength ? v / length : v;
}

bool IsWorldPlane(const BaseParamPlane<double>& plane)
{
    return plane == BaseParamPlane<double>();
}

void ToFloats(const BaseMatrix<double>& m, float (&out)[16])
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            out[i * 4 + j] = float(m.m[i][j]);
        }
    }
}

BaseMatrix<double> ZeroMatrix()
{
    BaseMatrix<double> m;
    for (auto& row : m.m)
    {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    return m;
}

// Depth entries M[2][2] and M[3][2] of a projection for near n and far f.
void DepthEntries(bool perspective, double n, double f, double& m22, double& m32)
{
    if (perspective)
    {
        // After division by the depth, near maps to 0 and far to 1, or to -1 and 1 in OpenGL clip
        // space. For n = 1 and f = 101 the entries are 1.01 and -1.01: depth 1 gives 0 and depth
        // 101 gives 1.
        m22 = g_UseOpenGLClipSpace ? (n + f) / (f - n) : f / (f - n);
        m32 = g_UseOpenGLClipSpace ? -2 * f * n / (f - n) : -n * f / (f - n);
    }
    else
    {
        // Here depth maps linearly: n = 10 and f = 110 give 0.01 and -0.1, so depth 60 lands at
        // 0.5.
        m22 = g_UseOpenGLClipSpace ? 2 / (f - n) : 1 / (f - n);
        m32 = g_UseOpenGLClipSpace ? (n + f) / (n - f) : n / (n - f);
    }
}
} // namespace

BaseMatrix<double> LineDrawData::ToMatrix() const
{
    BaseMatrix<double> m;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            // LineDrawData holds its matrix column by column, so this transposes it back into the
            // row-vector layout.
            m.m[row][column] = Matrix[column * 4 + row];
        }
    }
    return m;
}

void GetOrthoViewDirs(const BaseParamPlane<double>& plane, int type, BasePoint3D<double>& dir,
                      BasePoint3D<double>& up)
{
    // A type outside the table falls back to the top view.
    const DirPair& pair = (type >= 0 && type < 6) ? c_OrthoDirs[type] : c_OrthoDirs[View_Top];
    dir = *pair.dir;
    up = *pair.up;
    if (!IsWorldPlane(plane))
    {
        dir = plane.EvaluateVector(dir);
        up = plane.EvaluateVector(up);
    }
}

void View::AdvanceRevision()
{
    // When the counter wraps it goes on at 1, so an advance never leaves the revision at 0.
    if (++Revision == 0)
    {
        Revision = 1;
    }
}

void View::SetToDefaultView(const BaseParamPlane<double>& plane, int type, bool resetScale,
                            bool resetProjection)
{
    double defaultScale;
    if (type == View_3D)
    {
        // The eye stands about 61 units from the world origin and Direction points straight at it.
        // The plane given isn't used for a 3D view.
        Camera = {25, -50, 25};
        Direction = {-0.40824829046386296, 0.8164965809277259, -0.40824829046386296};
        Up = {-0.18257418583505536, 0.3651483716701107, 0.9128709291752769};
        if (resetProjection)
        {
            Perspective = true;
        }
        // The scale means a lens angle in perspective and a world length in parallel projection,
        // so the default has to follow the projection in force.
        defaultScale = Perspective ? c_DefaultPerspectiveScale : c_DefaultParallelScale;
    }
    else
    {
        Camera = {0, 0, 0};
        if (resetProjection)
        {
            Perspective = false;
        }
        if (type >= 0 && type < 6)
        {
            GetOrthoViewDirs(plane, type, Direction, Up);
        }
        if (!IsWorldPlane(plane))
        {
            Camera = plane.origin;
        }
        // Puts the eye 50 units back from the plane's origin, against the viewing direction set
        // just before.
        Camera = Camera - Direction * 50.0;
        defaultScale = c_DefaultParallelScale;
    }
    CalculateViewAxes();
    SetDefaultClipPlanes();
    // Called even when the scale is kept, because it also rebuilds the matrices from the new
    // camera and axes.
    SetScale(resetScale ? defaultScale : Scale);
}

void View::CalculateViewAxes()
{
    DirectionAxis = Direction;
    NegDirectionAxis = -Direction;
    // With Up nearly along Direction their cross product almost vanishes and gives no usable right
    // axis. World Z takes over, or world Y when the view itself looks along Z.
    if (std::abs(Up.Dot(Direction)) > c_ParallelUpCosine)
    {
        Up = {0, 0, 1};
        if (std::abs(Direction.z) > c_ParallelUpCosine)
        {
            Up = {0, 1, 0};
        }
        RightAxis = UnitOrZero(Direction.Cross(Up));
        TrueUpAxis = UnitOrZero(RightAxis.Cross(Direction));
        Up = TrueUpAxis;
    }
    else
    {
        // Up stays as the caller gave it, even if not quite perpendicular, and only TrueUpAxis is
        // squared up. IsOrthoWorldView compares this unchanged Up.
        RightAxis = UnitOrZero(Direction.Cross(Up));
        TrueUpAxis = UnitOrZero(RightAxis.Cross(Direction));
    }
    NegRightAxis = -RightAxis;
    NegTrueUpAxis = -TrueUpAxis;

    // Plane 0 faces along Direction, so its value at a point is the depth in front of the eye; the
    // clip-plane and behind-eye tests rely on this.
    const BasePoint3D<double> normals[6] = {Direction, -Direction, NegRightAxis,
                                            RightAxis, TrueUpAxis, NegTrueUpAxis};
    for (int i = 0; i < 6; ++i)
    {
        EyePlanes[i] = BasePlane<double>(Camera, normals[i]);
    }
}

void View::SetDefaultClipPlanes()
{
    if (NearClip != c_DefaultNearClip || FarClip != c_DefaultFarClip)
    {
        SetClipPlanes(c_DefaultNearClip, c_DefaultFarClip);
    }
}

void View::SetScale(double scale)
{
    // Both projections divide by the scale: zero would give infinite matrices.
    if (!std::isfinite(scale) || scale <= 0)
    {
        return;
    }
    Scale = scale;
    AdvanceRevision();
    if (ScreenSizeSet)
    {
        // The projection factors and PixelSize depend on the scale, so they are computed again for
        // the same size. Before the first SetScreenSize the scale is only stored.
        SetScreenSize(int(ScreenWidth), int(ScreenHeight));
    }
}

bool View::IsOrthoWorldView(int* type) const
{
    if (Perspective)
    {
        return false;
    }
    for (int i = 0; i < 6; ++i)
    {
        // The match is exact, so a view turned ever so slightly away, or aligned to a tilted
        // construction plane, doesn't count. The type pointer may be null.
        if (Direction == *c_OrthoDirs[i].dir && Up == *c_OrthoDirs[i].up)
        {
            if (type)
            {
                *type = i;
            }
            return true;
        }
    }
    return false;
}

void View::SetScreenSize(int width, int height)
{
    // A hidden or collapsed widget can report 0; the projection divides by both.
    width = std::max(width, 1);
    height = std::max(height, 1);
    ScreenSizeSet = true;
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenCenterX = width / 2.0;
    ScreenCenterY = height / 2.0;
    const double w = width, h = height, s = Scale;
    if (Perspective)
    {
        // In perspective the scale is the full lens angle in radians across the smaller screen
        // side, and PixelSize is the world size of a pixel at unit distance from the eye.
        const double t = std::tan(s / 2);
        TanHalfLens = t;
        if (w >= h)
        {
            ProjectionScaleX = (1 / t) * h / w;
            ProjectionScaleY = 1 / t;
            PixelSize = t / (h / 2);
        }
        else
        {
            ProjectionScaleX = 1 / t;
            ProjectionScaleY = (1 / t) * w / h;
            PixelSize = t / (w / 2);
        }
    }
    else if (w >= h)
    {
        // In parallel projection the scale is the world length across the smaller side. At 800 by
        // 600 with scale 60, PixelSize is 0.1 and the X factor 0.025, so the half width of 40
        // units maps to 1.
        ProjectionScaleX = 2 * h / (s * w);
        ProjectionScaleY = 2 / s;
        PixelSize = s / h;
    }
    else
    {
        ProjectionScaleX = 2 / s;
        ProjectionScaleY = 2 * w / (s * h);
        PixelSize = s / w;
    }
    TwoOverWidth = 2 / w;
    TwoOverHeight = 2 / h;
    HalfWidth = ScreenCenterX;
    HalfHeight = ScreenCenterY;
    CalculateViewMatrix();
    AdvanceRevision();
}

void View::CalculateProjectionMatrix(double nearClip, double farClip, BaseMatrix<double>& matrix) const
{
    matrix = ZeroMatrix();
    matrix.m[0][0] = ProjectionScaleX;
    matrix.m[1][1] = ProjectionScaleY;
    DepthEntries(Perspective, nearClip, farClip, matrix.m[2][2], matrix.m[3][2]);
    // With row vectors this copies the depth into w, which makes the later division by w the
    // perspective division; a parallel projection keeps w at 1.
    matrix.m[2][3] = Perspective ? 1 : 0;
    matrix.m[3][3] = Perspective ? 0 : 1;
}

void View::CalculateClipSpaceMatrix(double zBias, BaseMatrix<double>& matrix) const
{
    BaseMatrix<double> projection;
    // Moves the far plane out by the same 5 * zBias that SetClipPlanes adds behind a box.
    CalculateProjectionMatrix(NearClip, FarClip + 5 * zBias, projection);
    BaseMatrix<double>::Multiply(ViewMatrix, projection, matrix);
}

void View::CalculatePixelClipSpaceMatrix(double zBias)
{
    const double farClip = FarClip + 5 * zBias;
    BaseMatrix<double> projection;
    CalculateProjectionMatrix(NearClip, farClip, projection);
    BaseMatrix<double> scale;
    // Scaling by half the screen size turns clip units into pixels measured from the screen
    // centre, with y still pointing up.
    scale.m[0][0] = ScreenWidth / 2;
    scale.m[1][1] = ScreenHeight / 2;
    BaseMatrix<double> p;
    BaseMatrix<double>::Multiply(ViewMatrix, projection, p);
    BaseMatrix<double>::Multiply(p, scale, p);
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            LineData.Matrix[column * 4 + row] = p.m[row][column];
        }
    }
    // Both pairs are stored whatever the current projection, so CameraSpaceDepthToClipSpace only
    // has to choose one.
    DepthEntries(true, NearClip, farClip, LineData.PerspectiveDepthScale, LineData.PerspectiveDepthOffset);
    DepthEntries(false, NearClip, farClip, LineData.ParallelDepthScale, LineData.ParallelDepthOffset);
}

void View::CalculateViewMatrix()
{
    // Every camera or clip change ends here, even before the widget's size is known; SetScreenSize
    // calls this again once it is.
    if (!ScreenSizeSet)
    {
        return;
    }
    const BasePoint3D<double>&r = RightAxis, &u = TrueUpAxis, &d = Direction;
    ViewMatrix = ZeroMatrix();
    // The axes fill the columns and the eye's offset the last row. A point 5 units straight ahead
    // of the eye becomes (0, 0, 5).
    ViewMatrix.m[0][0] = r.x, ViewMatrix.m[0][1] = u.x, ViewMatrix.m[0][2] = d.x;
    ViewMatrix.m[1][0] = r.y, ViewMatrix.m[1][1] = u.y, ViewMatrix.m[1][2] = d.y;
    ViewMatrix.m[2][0] = r.z, ViewMatrix.m[2][1] = u.z, ViewMatrix.m[2][2] = d.z;
    ViewMatrix.m[3][0] = -r.Dot(Camera), ViewMatrix.m[3][1] = -u.Dot(Camera),
    ViewMatrix.m[3][2] = -d.Dot(Camera);
    ViewMatrix.m[3][3] = 1;

    CalculateProjectionMatrix(NearClip, FarClip, ProjectionMatrix);

    const double w = ScreenWidth, h = ScreenHeight;
    ViewportMatrix = ZeroMatrix();
    ViewportMatrix.m[0][0] = w / 2;
    // Negative because screen y runs downwards: clip point (1, 1) lands at (w, 0), the top right
    // corner.
    ViewportMatrix.m[1][1] = -h / 2;
    ViewportMatrix.m[2][2] = 1;
    ViewportMatrix.m[3][3] = 1;
    ViewportMatrix.m[3][0] = w / 2;
    ViewportMatrix.m[3][1] = h / 2;

    BaseMatrix<double>::Multiply(ViewMatrix, ProjectionMatrix, ClipMatrix);
    BaseMatrix<double>::Multiply(ClipMatrix, ViewportMatrix, ScreenMatrix);
    ToFloats(ViewMatrix, ViewMatrixF);
    ToFloats(ProjectionMatrix, ProjectionMatrixF);
    ToFloats(ViewportMatrix, ViewportMatrixF);
    ToFloats(ClipMatrix, ClipMatrixF);
    ToFloats(ScreenMatrix, ScreenMatrixF);

    // Each rebuild puts the line matrix back to bias 0, so a caller that needs a bias must set it
    // after the last view change.
    CalculatePixelClipSpaceMatrix(0);

    if (Perspective)
    {
        double hx, hy;
        // Half extents of the view at unit distance from the eye, the smaller side taking the lens
        // angle. At 800 by 600 with a tangent of 0.3 they are 0.4 and 0.3.
        if (w < h)
        {
            hx = TanHalfLens;
            hy = TanHalfLens * h / w;
        }
        else
        {
            hx = TanHalfLens * w / h;
            hy = TanHalfLens;
        }
        const BasePoint3D<double> tl = d - r * hx + u * hy, tr = d + r * hx + u * hy;
        const BasePoint3D<double> bl = d - r * hx - u * hy, br = d + r * hx - u * hy;
        // The order of the corner rays in each cross product makes the normal point into the
        // frustum; swapping two would turn its plane inside out.
        FrustumPlanes[c_LeftPlane] = BasePlane<double>(Camera, UnitOrZero(bl.Cross(tl)));
        FrustumPlanes[c_RightPlane] = BasePlane<double>(Camera, UnitOrZero(tr.Cross(br)));
        FrustumPlanes[c_TopPlane] = BasePlane<double>(Camera, UnitOrZero(tl.Cross(tr)));
        FrustumPlanes[c_BottomPlane] = BasePlane<double>(Camera, UnitOrZero(br.Cross(bl)));
    }
    else
    {
        const double smaller = std::min(w, h), larger = std::max(w, h);
        const double halfSmall = Scale / 2, halfLarge = Scale / 2 * (larger / smaller);
        const double hx = w < h ? halfSmall : halfLarge;
        const double hy = w < h ? halfLarge : halfSmall;
        FrustumPlanes[c_LeftPlane] = BasePlane<double>(Camera - r * hx, r);
        FrustumPlanes[c_RightPlane] = BasePlane<double>(Camera + r * hx, -r);
        FrustumPlanes[c_TopPlane] = BasePlane<double>(Camera + u * hy, -u);
        FrustumPlanes[c_BottomPlane] = BasePlane<double>(Camera - u * hy, u);
    }
    // Has to come last, as it copies the side planes just written along with the near and far
    // planes.
    UpdateFrustumCorners();
}

void View::UpdateFrustumCorners()
{
    for (int i = 0; i < c_FrustumPlaneCount; ++i)
    {
        const BasePlane<double>& plane = FrustumPlanes[i];
        // One bit for the sign of each normal component. The second index has the opposite bits,
        // so the two add up to 7: a normal of (1, -1, 0) gives 2 and 5.
        CornerIndices[2 * i] = (plane.a < 0 ? 4 : 0) | (plane.b < 0 ? 2 : 0) | (plane.c < 0 ? 1 : 0);
        CornerIndices[2 * i + 1] = (plane.a >= 0 ? 4 : 0) | (plane.b >= 0 ? 2 : 0) | (plane.c >= 0 ? 1 : 0);
    }
    const BasePlane<double> volumePlanes[ViewVolume::c_PlaneCount] = {
        FrustumPlanes[c_LeftPlane],   FrustumPlanes[c_RightPlane], FrustumPlanes[c_TopPlane],
        FrustumPlanes[c_BottomPlane], FrustumPlanes[c_NearPlane],  FrustumPlanes[c_FarPlane]};
    Volume.SetClipPlanes(volumePlanes);
    Volume.perspective = Perspective;
}

void View::SetCamera(const BasePoint3D<double>& point, bool keepRevision)
{
    if (!point.IsFinite())
    {
        return;
    }
    Camera = point;
    CalculateViewAxes();
    // The distances stay the same, but the near and far planes move with the eye, and this call
    // also rebuilds the matrices.
    SetClipPlanes(NearClip, FarClip);
    if (!keepRevision)
    {
        AdvanceRevision();
    }
}

void View::SetCameraAndDir(const BasePoint3D<double>& camera, const BasePoint3D<double>& direction,
                           const BasePoint3D<double>& up)
{
    // One bad component rejects the whole change, so the view never holds a mix of old and new
    // vectors. Direction and Up are stored as given; the parallel test in CalculateViewAxes
    // expects unit length.
    if (!camera.IsFinite() || !direction.IsFinite() || !up.IsFinite())
    {
        return;
    }
    Camera = camera;
    Direction = direction;
    Up = up;
    CalculateViewAxes();
    SetClipPlanes(NearClip, FarClip);
    AdvanceRevision();
}

void View::SetClipPlanes(double nearClip, double farClip)
{
    if (!std::isfinite(nearClip) || !std::isfinite(farClip))
    {
        return;
    }
    NearClip = nearClip;
    FarClip = farClip;
    FrustumPlanes[c_NearPlane] = BasePlane<double>(Camera + Direction * nearClip, Direction);
    FrustumPlanes[c_FarPlane] = BasePlane<double>(Camera + Direction * farClip, -Direction);
    CalculateViewMatrix();
}

// Fits the near and far planes closely around a box. A parallel view may also move its eye along
// the viewing direction, which leaves the picture the same; cameraMoved, which may be null,
// reports that.
void View::SetClipPlanes(const BoundingBox& box, double zBias, bool* cameraMoved)
{
    if (cameraMoved)
    {
        *cameraMoved = false;
    }
    box.UpdateBoxPoints();
    double dmin = std::numeric_limits<double>::max(), dmax = std::numeric_limits<double>::lowest();
    for (const BasePoint3D<double>& corner : box.corners)
    {
        const double distance = EyePlanes[0].Value(corner);
        dmin = std::min(dmin, distance);
        dmax = std::max(dmax, distance);
    }
    dmax += 5 * zBias;
    dmin -= (Perspective ? 5 : 20) * zBias;
    // Widens the range by a thousandth on each side so that faces on the box's surface aren't cut
    // off. Depths 10 to 110 become 9.9 to 110.1, and the lower limit serves flat boxes.
    const double margin = std::max(1e-5, (dmax - dmin) * 0.001);
    double farClip = dmax + margin;
    double nearClip = dmin - margin;
    if (!Perspective)
    {
        // The eye is placed so that near equals a fifth of the depth range. For 9.9 to 110.1 that
        // is 20.04, so the eye backs off by 10.14 and far becomes 120.24.
        const double target = 0.2 * (farClip - nearClip);
        if (nearClip != target)
        {
            const double back = target - nearClip;
            // The revision is kept because a shift along the viewing direction doesn't change what
            // a parallel view shows.
            SetCamera(Camera - Direction * back, true);
            if (cameraMoved)
            {
                *cameraMoved = true;
            }
            nearClip += back;
            farClip += back;
        }
    }
    else if (farClip < 1e-7)
    {
        // The whole box lies behind a perspective eye, so no range would fit and the old planes
        // stay.
        return;
    }
    // Near must stay above zero, as perspective depth has no use for a plane at or behind the eye.
    // A range from -100 to 100 gets a near distance of 0.02.
    const double floor = (farClip - nearClip) * 1e-4;
    if (nearClip < floor)
    {
        nearClip = floor;
        if (floor > farClip - 1e-5)
        {
            // Keeps far beyond near; the depth entries divide by their difference.
            farClip = floor + 1e-5;
        }
    }
    if (nearClip != NearClip || farClip != FarClip)
    {
        SetClipPlanes(nearClip, farClip);
    }
}

void View::SwitchToPerspective()
{
    if (!Perspective)
    {
        Perspective = true;
        // The old scale was a world length and makes no sense as a lens angle, so it is replaced
        // by the default; SwitchToParallel does the reverse. A view already in the wanted
        // projection keeps its scale.
        SetScale(c_DefaultPerspectiveScale);
    }
}

void View::SwitchToParallel()
{
    if (Perspective)
    {
        Perspective = false;
        SetScale(c_DefaultParallelScale);
    }
}

void View::ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                 BasePoint2D<double>* out) const
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const BasePoint4D<double> p = ScreenMatrix.Transform(points[i]);
        // There is no check for points at or behind the eye, where w is zero or negative. Callers
        // that may have such points use ProjectPointToScreenCheckPerspective.
        out[i] = Perspective ? BasePoint2D<double>{p.x / p.w, p.y / p.w} : BasePoint2D<double>{p.x, p.y};
    }
}

void View::ProjectPointToScreen(const BasePoint3D<double>& point, BasePoint2D<double>& out) const
{
    ProjectPointsToScreen(1, &point, &out);
}

void View::ProjectPointToScreen(const BasePoint3D<double>& point, int& x, int& y) const
{
    BasePoint2D<double> p;
    ProjectPointToScreen(point, p);
    RoundProjectedPoint(p, x, y);
}

void View::RoundProjectedPoint(const BasePoint2D<double>& p, int& x, int& y)
{
    // The small offset turns exact halves up under round-half-to-even.
    x = int(std::nearbyint(p.x + 1e-6));
    y = int(std::nearbyint(p.y + 1e-6));
}

bool View::IsPerspectiveBehindEye(const BasePoint3D<double>& point) const
{
    return Perspective && EyePlanes[0].Value(point) <= 1e-12;
}

bool View::ProjectPointToScreenCheckPerspective(const BasePoint3D<double>& point,
                                                BasePoint2D<double>& out) const
{
    if (IsPerspectiveBehindEye(point))
    {
        return false;
    }
    ProjectPointToScreen(point, out);
    return true;
}

void View::ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                         BasePoint3D<double>* out, const LineDrawData& lineDrawData) const
{
    const double* m = lineDrawData.Matrix;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BasePoint3D<double>& p = points[i];
        // The same product as with a row-vector matrix, written out because LineDrawData stores
        // columns one after the other: entries 0 to 3 yield x, 4 to 7 y.
        const double x = p.x * m[0] + p.y * m[1] + p.z * m[2] + m[3];
        const double y = p.x * m[4] + p.y * m[5] + p.z * m[6] + m[7];
        const double z = p.x * m[8] + p.y * m[9] + p.z * m[10] + m[11];
        if (Perspective)
        {
            const double w = p.x * m[12] + p.y * m[13] + p.z * m[14] + m[15];
            out[i] = {x / w, y / w, z / w};
        }
        else
        {
            out[i] = {x, y, z};
        }
    }
}

void View::ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                         BasePoint3D<double>* out) const
{
    ProjectPointsToPixelClipSpace(points, count, out, LineData);
}

void View::ProjectPointsToPixelClipSpace(const BasePoint4D<double>* points, uint32_t count,
                                         BasePoint4D<double>* out, const LineDrawData& lineDrawData)
{
    lineDrawData.ToMatrix().Transform(count, points, out);
}

double View::CameraSpaceDepthToClipSpace(double depth) const
{
    // Gives the z that the pixel clip-space projection gives for a point at this depth. In
    // perspective the depth must not be zero.
    return Perspective ? LineData.PerspectiveDepthScale + LineData.PerspectiveDepthOffset / depth
                       : depth * LineData.ParallelDepthScale + LineData.ParallelDepthOffset;
}

void View::ScreenPointsToPixelClipSpace(uint32_t count, const BasePoint2D<double>* in,
                                        BasePoint3D<double>* out) const
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Moves the origin to the screen centre and turns y upwards: on an 800 by 600 screen,
        // pixel (500, 200) becomes (100, 100).
        out[i] = {in[i].x - ScreenCenterX, ScreenCenterY - in[i].y, g_ZBufferFront};
    }
}

void View::PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* in,
                                        BasePoint2D<double>* out) const
{
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i] = {ScreenCenterX + in[i].x, ScreenCenterY - in[i].y};
    }
}

void View::ScreenPointsToClipSpace(uint32_t count, const BasePoint2D<double>* in,
                                   BasePoint3D<float>* out) const
{
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i] = {float((in[i].x - ScreenCenterX) * TwoOverWidth),
                  float(-(in[i].y - ScreenCenterY) * TwoOverHeight), g_ZBufferFront};
    }
}

bool View::ProjectVectorToScreen(const BasePoint3D<double>& point, const BasePoint3D<double>& vector,
                                 BasePoint2D<double>& screenPoint, BasePoint2D<double>& screenDir) const
{
    // Sampling on the far side of the point keeps both samples in front of the eye.
    const bool ahead = Direction.Dot(vector) > 0;
    const BasePoint3D<double> samples[2] = {ahead ? point : point - vector, ahead ? point + vector : point};
    BasePoint2D<double> projected[2];
    ProjectPointsToScreen(2, samples, projected);
    screenDir = projected[1] - projected[0];
    // The vector points along the line of sight and shrinks to a dot, so it has no direction on
    // the screen.
    if (screenDir.LengthSq() < 1e-13)
    {
        return false;
    }
    screenDir = screenDir * (1 / screenDir.Length());
    ProjectPointToScreen(point, screenPoint);
    return true;
}

bool View::ProjectExtendedLineToScreen(const BaseLine3D<double>& line3d, BaseLine2D<double>& line2d) const
{
    const BasePoint3D<double> v = line3d.end - line3d.start;
    BasePoint3D<double> base = line3d.start;
    // A point behind the eye would project mirrored, so the line is then anchored where it crosses
    // the near plane. If it runs parallel to that plane, there is no such point and the call
    // fails.
    if (Perspective && (EyePlanes[0].Value(line3d.start) <= 0 || EyePlanes[0].Value(line3d.end) <= 0))
    {
        if (!FrustumPlanes[c_NearPlane].IntersectLine(line3d, base))
        {
            return false;
        }
    }
    BasePoint2D<double> step;
    if (!ProjectVectorToScreen(base, v, line2d.start, step))
    {
        return false;
    }
    // The end lies just one pixel from the start: the result carries the line's direction, not its
    // projected length.
    line2d.end = line2d.start + step;
    return true;
}

void View::CreateScreenRay(double x, double y, BaseLine3D<double>& line) const
{
    // Offsets from the screen centre in world units, which in perspective hold at unit distance
    // from the eye; that is where the ray's end is placed.
    const double a = (x - ScreenCenterX) * PixelSize;
    const double b = (y - ScreenCenterY) * PixelSize;
    if (Perspective)
    {
        line.start = Camera;
        line.end = Camera + Direction + RightAxis * a - TrueUpAxis * b;
    }
    else
    {
        line.start = Camera + RightAxis * a - TrueUpAxis * b;
        line.end = line.start + Direction;
    }
}

void View::CreateScreenRay(double x, double y, BasePoint3D<double>& start,
                           BasePoint3D<double>& direction) const
{
    BaseLine3D<double> line;
    CreateScreenRay(x, y, line);
    start = line.start;
    // In perspective the end is further than one unit away for every pixel off the centre, hence
    // the normalizing.
    direction = UnitOrZero(line.end - line.start);
}

void View::FitLineToViewVolume(BaseLine3D<double>& line) const
{
    double tmin = std::numeric_limits<double>::max(), tmax = std::numeric_limits<double>::lowest();
    bool crossed = false;
    // Takes the outermost crossings of the unbounded line with all six planes. The result can
    // reach beyond the view volume, but covers whatever part of the line lies inside.
    for (const BasePlane<double>& plane : FrustumPlanes)
    {
        double t;
        if (plane.IntersectLine(line, t))
        {
            crossed = true;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
    }
    // Without a crossing there are no limits to apply, and the line is left as it was.
    if (!crossed)
    {
        return;
    }
    const BasePoint3D<double> start = line.start, delta = line.end - line.start;
    line.start = start + delta * tmin;
    line.end = start + delta * tmax;
}

bool View::ViewingPlaneDegenerateOrtho(const BasePoint3D<double>& normal) const
{
    // True when a parallel view sees the plane edge-on to within about 0.06 degrees, for a unit
    // normal. A perspective view never counts as degenerate here.
    return !Perspective && std::abs(Direction.Dot(normal)) < 0.001;
}

bool View::ViewingPlaneDegenerateOrtho(const BaseParamPlane<double>& frame) const
{
    return ViewingPlaneDegenerateOrtho(frame.zaxis);
}
