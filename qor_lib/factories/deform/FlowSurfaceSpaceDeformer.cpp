/*
 * Deforms points from a base surface to a target surface by matching local frames.
 * InitializeSurface gives each face a trimmed B-spline copy on the unit square, and the parameter
 * mapping, the click alignment and the edge tests all rely on that range. DeformPointDer projects
 * a point onto the base, measures its height, maps the parameters, builds a frame on each side and
 * returns the product of the two as the local map. Points beyond the base's edge use a separate
 * copy of the target that grows on demand, so the deformer changes state while it is evaluated.
 * One of the initializers must succeed first.
 */
#include "factories/deform/FlowSurfaceSpaceDeformer.h"

#include "factories/editing/TransformFactoryBase.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibShaping.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/CurveEvaluation.h"
#include "objects/FaceClosestPoint.h"
#include "objects/SurfaceSides.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "platform/kernel/IwSurfaceProjector.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/Matrix.h"
#include "runtime/StringUtils.h"
#include "runtime/Units.h"

#include <cmath>

namespace
{
constexpr IwExtent2d c_UnitSquare{{0, 1}, {0, 1}};

BasePoint3D<double> FromIw(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// The derivatives up to second order: point, Su, Sv, Suu, Suv, Svv.
bool Derivatives(const IwBSplineSurface* surface, const BasePoint2D<double>& uv, BasePoint3D<double> out[6])
{
    // The kernel fills the five derivatives in the order Su, Sv, Suu, Suv, Svv, which become
    // out[1] to out[5].
    IwPoint3d point;
    IwVector3d d[5];
    if (surface->EvaluateDerivatives({uv.x, uv.y}, point, d) != IW_SUCCESS)
        return false;
    out[0] = FromIw(point);
    for (int i = 0; i < 5; ++i)
        out[i + 1] = FromIw(d[i]);
    return true;
}

BasePoint3D<double> UnitNormal(const IwBSplineSurface* surface, const BasePoint2D<double>& uv)
{
    IwVector3d normal;
    if (surface->EvaluateNormal({uv.x, uv.y}, normal) != IW_SUCCESS)
        return {0, 0, 0};
    return FromIw(normal).Normalized();
}

// The matrix with rows a, b, c and d (as a point): local (x, y, z) goes to d + x a + y b + z c.
BaseMatrix<double> FrameRows(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                             const BasePoint3D<double>& c, const BasePoint3D<double>& d)
{
    BaseMatrix<double> m;
    const BasePoint3D<double> rows[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
    {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
        m.m[i][3] = i == 3 ? 1 : 0;
    }
    return m;
}

// The outgoing and incoming sides of each corner, walking round the square.
constexpr SurfaceEdge_Type c_Outgoing[4] = {SurfaceEdge_UMin, SurfaceEdge_VMax, SurfaceEdge_UMax,
                                            SurfaceEdge_VMin};
// Each corner's incoming side is the outgoing side of the corner before it. The corners are
// numbered (0, 0), (0, 1), (1, 1), (1, 0), and CalculateUVAlign counts its steps in that order, so
// both tables depend on it.
constexpr SurfaceEdge_Type c_Incoming[4] = {SurfaceEdge_VMin, SurfaceEdge_UMin, SurfaceEdge_VMax,
                                            SurfaceEdge_UMax};

// Alignment flags by steps from the base corner to the target corner (rows) and by whether the clicks lie
// near the same side (column 0), or not with the target corner at (0, 0) or (1, 1) (column 1), or not
// otherwise (column 2).  Bit 0 swaps u and v, bit 1 flips u, bit 2 flips v.
constexpr int c_UVAlign[4][3] = {{0, 1, 7}, {5, 2, 4}, {6, 7, 1}, {3, 4, 2}};

// The parameter extension that the side's extension must reach, in steps of half the unit side, at least
// 0.05 past the parameter asked for.
double SnappedBeyond(double value, bool below)
{
    // Upwards, 1.2 gives 1.5, while 1.48 first gives 1.5, which is less than 0.05 away, and so
    // ends at 2. Downwards, -0.2 gives -0.5. The coarse steps let nearby points share one
    // extension.
    double s = SnapValue(value, 0.5);
    if (below)
    {
        if (s > value)
            s -= 0.5;
        if (std::abs(s - value) < 0.05)
            s -= 0.5;
    }
    else
    {
        if (s < value)
            s += 0.5;
        if (std::abs(s - value) < 0.05)
            s += 0.5;
    }
    return s;
}

// The mean speed of the surface across the side, per unit of the parameter that leaves it.
double SpeedAcross(const IwBSplineSurface* surface, SurfaceEdge_Type side)
{
    const IwExtent2d d = surface->GetNaturalUVDomain();
    double sum = 0;
    constexpr int c_Samples = 5;
    for (int k = 0; k < c_Samples; ++k)
    {
        // Samples at 0.1, 0.3, 0.5, 0.7 and 0.9 of the side stay clear of its corners, where a
        // surface may degenerate.
        const double s = (k + 0.5) / c_Samples;
        const bool acrossU = side == SurfaceEdge_UMin || side == SurfaceEdge_UMax;
        const double u =
            acrossU ? (side == SurfaceEdge_UMin ? d.u.min : d.u.max) : d.u.min + s * d.u.GetLength();
        const double v =
            acrossU ? d.v.min + s * d.v.GetLength() : (side == SurfaceEdge_VMin ? d.v.min : d.v.max);
        BasePoint3D<double> values[6];
        if (Derivatives(surface, {u, v}, values))
            sum += (acrossU ? values[1] : values[2]).Length();
    }
    return sum / c_Samples;
}

// Extends the surface past the side until its domain reaches the parameter (a few growing tries, since the
// extension is asked for by length).
void ExtendToParameter(IwBSplineSurface* surface, SurfaceEdge_Type side, double parameter)
{
    // Reads the domain anew on each call, because every extension changes it.
    auto reached = [&]
    {
        const IwExtent2d d = surface->GetNaturalUVDomain();
        switch (side)
        {
        case SurfaceEdge_UMin:
            return d.u.min <= parameter;
        case SurfaceEdge_UMax:
            return d.u.max >= parameter;
        case SurfaceEdge_VMin:
            return d.v.min <= parameter;
        default:
            return d.v.max >= parameter;
        }
    };
    for (int attempt = 0; attempt < 4 && !reached(); ++attempt)
    {
        const IwExtent2d d = surface->GetNaturalUVDomain();
        const double edge = side == SurfaceEdge_UMin   ? d.u.min
                            : side == SurfaceEdge_UMax ? d.u.max
                            : side == SurfaceEdge_VMin ? d.v.min
                                                       : d.v.max;
        // Turns the missing parameter range into a length and adds a tenth: from edge 1 to
        // parameter 1.5 at speed 20 this is 0.5 * 20 * 1.1 = 11. Later tries start from the new
        // edge and its own speed.
        const double length = std::abs(parameter - edge) * SpeedAcross(surface, side) * 1.1;
        // Written this way round so that a NaN also ends the loop.
        if (!(length > 0))
            return;
        NLibExtendSurface(surface, static_cast<int>(side), length);
    }
}
} // namespace

FlowSurfaceSpaceDeformer::FlowSurfaceSpaceDeformer() = default;
FlowSurfaceSpaceDeformer::~FlowSurfaceSpaceDeformer() = default;

// Returns a new surface that the caller owns, or null when the face has no B-spline surface or a
// step fails. The face's own surface is never changed, since all the work is done on the copy.
IwBSplineSurface* FlowSurfaceSpaceDeformer::InitializeSurface(Face* face)
{
    if (!face || !face->GetIwFace())
        return nullptr;
    const auto* surface = dynamic_cast<const IwBSplineSurface*>(face->GetIwFace()->GetSurface());
    if (!surface || surface->IsEmpty())
        return nullptr;
    std::unique_ptr<IwBSplineSurface> copy(NewIwBSplineSurface(surface));
    if (!copy)
        return nullptr;
    const IwExtent2d natural = copy->GetNaturalUVDomain();
    IwExtent2d trims;
    // Trimming comes before the reparameterization, so that 0 and 1 stand for the limits of the
    // face and not of a larger surface beneath it. If the face's domain cannot be read, the full
    // surface is kept.
    if (GetFaceDomain(face->GetIwFace(), trims) && !(trims == natural) &&
        copy->TrimWithDomain(trims) != IW_SUCCESS)
        return nullptr;
    if (copy->Reparameterize(c_UnitSquare) != IW_SUCCESS)
        return nullptr;
    return copy.release();
}

bool FlowSurfaceSpaceDeformer::Initialize(Face* base, Face* target)
{
    if (!base || !target)
        return false;
    baseFace = base;
    targetFace = target;
    SetBaseSurface(InitializeSurface(base));
    targetSurface.reset(InitializeSurface(target));
    extendedTarget.reset();
    if (!baseSurface || !targetSurface)
        return false;
    std::vector<BasePoint3D<double>> points;
    long countU = 0, countV = 0;
    GetControlPoints(targetSurface.get(), points, false, &countU, &countV);
    // Sides that IsSingular reports at this tolerance are remembered by index, so that
    // ExtendTargetSurface leaves them alone. The tolerance scales with the size of the control
    // net.
    const double tolerance = GetRelativeTolerance(points) / 100;
    for (int side = 0; side < 4; ++side)
        singularSide[side] = IsSingular(targetSurface.get(), &points, side, tolerance);
    projective = false;
    return true;
}

// Takes ownership of the surface, which may be null. The projector is dropped first, so that it
// never outlives the surface it was built from, and a null surface leaves none.
void FlowSurfaceSpaceDeformer::SetBaseSurface(IwBSplineSurface* surface)
{
    baseProjector.reset();
    baseSurface.reset(surface);
    if (baseSurface)
        baseProjector =
            std::make_unique<IwSurfaceProjector>(*baseSurface, baseSurface->GetNaturalUVDomain(), 1e-5);
}

bool FlowSurfaceSpaceDeformer::GetClickCorner(Face* face, IwBSplineSurface* surface,
                                              SurfaceCorner_Type& corner, bool& nearOutgoing)
{
    BasePoint3D<double> click;
    IwPoint2d uv;
    BasePoint3D<double> closest;
    if (!face || !surface || !face->GetClickSelectionPoint(&click) ||
        !GetClosestPoint(surface, click, &uv, &closest))
        return false;
    // The square is cut at 0.5 both ways, and a value of exactly 0.5 goes to the upper half. A
    // click at (0.2, 0.7) picks the corner at u = 0 and v = 1.
    if (uv.x < 0.5)
        corner = uv.y < 0.5 ? SurfaceCorner_UMinVMin : SurfaceCorner_UMinVMax;
    else
        corner = uv.y >= 0.5 ? SurfaceCorner_UMaxVMax : SurfaceCorner_UMaxVMin;
    // Compares distances in space, not in parameters, so uneven parameter speeds do not sway the
    // choice. A tie counts as the incoming side.
    nearOutgoing = DistanceToEdge(surface, c_Outgoing[corner], click) <
                   DistanceToEdge(surface, c_Incoming[corner], click);
    return true;
}

// Measures to the nearest point of the side's curve, taken as an isoparametric curve of the
// surface. A step that fails gives 0.
double FlowSurfaceSpaceDeformer::DistanceToEdge(IwBSplineSurface* surface, SurfaceEdge_Type side,
                                                const BasePoint3D<double>& p)
{
    IwContext* context = GetIwContext();
    if (!context || !surface)
        return 0;
    // Sides of constant u are curves along v.
    const bool constantU = side == SurfaceEdge_UMin || side == SurfaceEdge_UMax;
    const double value = (side == SurfaceEdge_UMin || side == SurfaceEdge_VMin) ? 0 : 1;
    std::unique_ptr<IwCurve> edge(IwCreateIsoParametricCurve(*context, *surface, constantU ? 1 : 0, value));
    if (!edge)
        return 0;
    IwPoint3d closest;
    if (edge->EvaluatePoint(GetClosestPoint(edge.get(), p), closest) != IW_SUCCESS)
        return 0;
    return (FromIw(closest) - p).Length();
}

void FlowSurfaceSpaceDeformer::CalculateUVAlign()
{
    // Cleared first, so that without a usable click on both faces the parameters map straight
    // across.
    swapUV = flipU = flipV = false;
    SurfaceCorner_Type baseCorner, targetCorner;
    bool baseOutgoing = false, targetOutgoing = false;
    if (!GetClickCorner(baseFace, baseSurface.get(), baseCorner, baseOutgoing) ||
        !GetClickCorner(targetFace, targetSurface.get(), targetCorner, targetOutgoing))
        return;
    // Adding 4 keeps the remainder from going negative: from corner 3 to corner 0 this is (0 - 3 +
    // 4) % 4 = 1.
    const int steps = (static_cast<int>(targetCorner) - static_cast<int>(baseCorner) + 4) % 4;
    const bool even = targetCorner == SurfaceCorner_UMinVMin || targetCorner == SurfaceCorner_UMaxVMax;
    const int column = baseOutgoing == targetOutgoing ? 0 : (even ? 1 : 2);
    // For example, one step with the clicks near matching sides gives 5, so swap and flip v: the
    // base corner (0, 0) goes to (0, 1), and the base side u = 0 goes to the target side v = 1.
    const int flags = c_UVAlign[steps][column];
    swapUV = flags & 1;
    flipU = flags & 2;
    flipV = flags & 4;
}

BasePoint2D<double> FlowSurfaceSpaceDeformer::MapParameters(const BasePoint2D<double>& uv) const
{
    // The swap comes first, so the flips act on the target's parameters. With swapUV and flipU,
    // (0.2, 0.7) becomes (0.7, 0.2) and then (0.3, 0.2). DeformPointDer undoes the same order on
    // the derivatives, so the two must change together.
    BasePoint2D<double> mapped = swapUV ? BasePoint2D<double>{uv.y, uv.x} : uv;
    if (flipU)
        mapped.x = 1 - mapped.x;
    if (flipV)
        mapped.y = 1 - mapped.y;
    return mapped;
}

// Differentiates S(u, v) + h n / |n| with h held fixed. Where the surface cannot be evaluated or
// its normal vanishes, both results stay zero, and a frame built from them cannot be inverted.
void EvaluateOffsetSurfaceDerivatives(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                                      double h, BasePoint3D<double>& du, BasePoint3D<double>& dv)
{
    du = dv = {0, 0, 0};
    BasePoint3D<double> d[6];
    if (!Derivatives(surface, uv, d))
        return;
    const BasePoint3D<double>&su = d[1], &sv = d[2], &suu = d[3], &suv = d[4], &svv = d[5];
    const BasePoint3D<double> n = su.Cross(sv);
    const double length = n.Length();
    if (length < 1e-12)
        return;
    // The product rule applied to n = Su x Sv, before it is scaled to unit length.
    const BasePoint3D<double> nu = suu.Cross(sv) + su.Cross(suv);
    const BasePoint3D<double> nv = suv.Cross(sv) + su.Cross(svv);
    // The bracket divided by the squared length is the derivative of the unit normal: the part of
    // nu along n drops out, since a unit vector can only turn.
    du = su + h * (length * nu - n * (n.Dot(nu) / length)) / (length * length);
    dv = sv + h * (length * nv - n * (n.Dot(nv) / length)) / (length * length);
}

void FlowSurfaceSpaceDeformer::TargetFrame(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                                           const BasePoint3D<double>& baseNormal, double h,
                                           BasePoint3D<double>& point, BasePoint3D<double>& normal,
                                           BasePoint3D<double>& du, BasePoint3D<double>& dv) const
{
    // In straight mode the height is laid off along the base normal, and the derivatives are those
    // of the target itself, with no term for a turning normal.
    if (straight)
    {
        normal = baseNormal;
        BasePoint3D<double> d[6];
        if (Derivatives(surface, uv, d))
            du = d[1], dv = d[2];
        else
            du = dv = {0, 0, 0};
    }
    else
    {
        normal = UnitNormal(surface, uv);
        EvaluateOffsetSurfaceDerivatives(surface, uv, h, du, dv);
    }
    IwPoint3d on;
    surface->EvaluatePoint({uv.x, uv.y}, on);
    point = FromIw(on) + h * normal;
}

void FlowSurfaceSpaceDeformer::ExtendTargetSurface(const BasePoint2D<double>& uv)
{
    if (!targetSurface)
        return;
    // The copy is made at the first point that needs it and then only grows. targetSurface itself
    // stays as it was, so points over the base never depend on how far others lie outside.
    if (!extendedTarget)
        extendedTarget.reset(NewIwBSplineSurface(targetSurface.get()));
    if (!extendedTarget)
        return;
    const IwExtent2d d = extendedTarget->GetNaturalUVDomain();
    // At most one side in u and one in v is extended per call. A singular side is skipped, because
    // it has shrunk to a point and has no edge to carry the surface across.
    if (uv.x < d.u.min && !singularSide[SurfaceEdge_UMin])
        ExtendToParameter(extendedTarget.get(), SurfaceEdge_UMin, SnappedBeyond(uv.x, true));
    else if (uv.x > d.u.max && !singularSide[SurfaceEdge_UMax])
        ExtendToParameter(extendedTarget.get(), SurfaceEdge_UMax, SnappedBeyond(uv.x, false));
    if (uv.y < d.v.min && !singularSide[SurfaceEdge_VMin])
        ExtendToParameter(extendedTarget.get(), SurfaceEdge_VMin, SnappedBeyond(uv.y, true));
    else if (uv.y > d.v.max && !singularSide[SurfaceEdge_VMax])
        ExtendToParameter(extendedTarget.get(), SurfaceEdge_VMax, SnappedBeyond(uv.y, false));
}

void FlowSurfaceSpaceDeformer::DeformPointDer(const IwVector3d& at, IwVector3d& q, IwVector3d& dx,
                                              IwVector3d& dy, IwVector3d& dz)
{
    // Filled in first, because every early return below leaves these values as the result.
    StartWithIdentity(at, q, dx, dy, dz);
    if (!baseSurface || !targetSurface)
        return;
    const BasePoint3D<double> p = ToPoint(at);
    IwPoint2d closest;
    IwPoint3d onBase;
    if (!baseProjector || baseProjector->Project(ToIwVector(p), closest) != IW_SUCCESS ||
        baseSurface->EvaluatePoint(closest, onBase) != IW_SUCCESS)
        return;
    const BasePoint2D<double> uv{closest.x, closest.y};
    BasePoint3D<double> S = FromIw(onBase);
    BasePoint3D<double> N = UnitNormal(baseSurface.get(), uv);
    const double h = (p - S).Dot(N);
    BasePoint3D<double> Du, Dv;
    EvaluateOffsetSurfaceDerivatives(baseSurface.get(), uv, h, Du, Dv);
    // S is now the point on the offset surface through p. When p lies straight above its closest
    // point, S equals p.
    S += h * N;

    const bool baseReversed = !projective && baseFace && baseFace->IsReversed();
    const bool targetReversed = !projective && targetFace && targetFace->IsReversed();
    // Each reversal turns the height to the other side, and two cancel out: h = 2 with a reversed
    // base and flipNormal is 2 again. The normals themselves are turned only after TargetFrame,
    // which needs them unturned to go with this sign.
    double targetHeight = h;
    if (baseReversed)
        targetHeight = -targetHeight;
    if (targetReversed)
        targetHeight = -targetHeight;
    if (flipNormal)
        targetHeight = -targetHeight;

    BasePoint2D<double> mapped = MapParameters(uv);
    BasePoint3D<double> T, Nt, Dut, Dvt;
    TargetFrame(targetSurface.get(), mapped, N, targetHeight, T, Nt, Dut, Dvt);

    // Beyond the base's edge the closest point sits on it: the rest of the way is carried past the
    // matching edge of the target.
    if (uv.x == 0 || uv.x == 1 || uv.y == 0 || uv.y == 1)
    {
        // Du and Dv are lengths per unit of parameter, so local coordinates along them are
        // parameter distances. A point 0.3 Du beyond the closest parameters (1, 0.4) gives abc.x =
        // 0.3, hence (1.3, 0.4) before swaps and flips.
        BaseMatrix<double> local = FrameRows(Du, Dv, N, S);
        if (local.Invert())
        {
            const BasePoint3D<double> abc = local.TransformNoW(p);
            if (std::abs(abc.x) > 1e-12 || std::abs(abc.y) > 1e-12)
            {
                // Moves the base frame's origin out by the same step, so that p sits at that
                // origin again and lands on the new T.
                S += abc.x * Du + abc.y * Dv;
                mapped = MapParameters({uv.x + abc.x, uv.y + abc.y});
                ExtendTargetSurface(mapped);
                if (extendedTarget)
                    TargetFrame(extendedTarget.get(), mapped, N, targetHeight, T, Nt, Dut, Dvt);
            }
        }
    }

    // The chain rule for MapParameters, taken backwards: first the flips, then the swap. With
    // swapUV and flipU the target is evaluated at (1 - v, u), so its derivative in the base's u is
    // Dvt and in v is -Dut.
    if (flipU)
        Dut = -Dut;
    if (flipV)
        Dvt = -Dvt;
    if (swapUV)
        std::swap(Dut, Dvt);
    // T already contains the signed height, so these signs affect only the derivative along the
    // normal.
    if (baseReversed)
        N = -N;
    if (targetReversed)
        Nt = -Nt;
    if (flipNormal)
        Nt = -Nt;

    // Inverted, the base frame takes a point to local coordinates; frames with vanishing or
    // parallel derivatives cannot be inverted and keep the starting values.
    BaseMatrix<double> A = FrameRows(Du, Dv, N, S);
    if (!A.Invert())
        return;
    // Row vectors again: a point goes through the inverse base frame first and then through the
    // target frame. A point at S has local coordinates (0, 0, 0) and goes to T.
    const BaseMatrix<double> M = Multiplied(A, FrameRows(Dut, Dvt, Nt, T));
    q = ToIwVector(M.TransformNoW(p));
    // The first three rows are the images of the x, y and z axes, which makes them the derivatives
    // of the local map.
    dx = {M.m[0][0], M.m[0][1], M.m[0][2]};
    dy = {M.m[1][0], M.m[1][1], M.m[1][2]};
    dz = {M.m[2][0], M.m[2][1], M.m[2][2]};
}
