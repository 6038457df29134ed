/*
 * Maps space around a base curve to space around a target curve, as used for flowing objects along
 * a curve. Initialize must succeed first: it makes working copies of both curves and then builds
 * their frames and arc-length tables. For each point, DeformPointDer finds the nearest place on
 * the base, carries its arc length over to the target, and moves the point from one frame to the
 * other. It also returns the derivatives of that mapping, for which EvalDerivative supplies the
 * speeds along the curves.
 */
#include "factories/deform/FlowCurveSpaceDeformer.h"

#include "factories/editing/TransformFactoryBase.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveObjectRefit.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveDerivatives.h"

#include <optional>

namespace
{
// The working copy of a curve: reversed when asked, refitted within half its own tolerance.
CRefPtr<Curve> WorkingCurve(Curve* curve, bool reverse)
{
    // Measured on the curve as passed in, before any reversal. The reversed copy is held by a
    // reference until the refit has read it.
    const double tolerance = GetRelativeTolerance(curve);
    CRefPtr<Curve> reversed;
    if (reverse)
    {
        reversed = CreateReversedCurve(curve);
        if (!reversed)
            return {};
        curve = reversed.Get();
    }
    return CRefPtr<Curve>(RefitCurve(curve, tolerance / 2));
}

// The normal of a plane that both curves lie in, or in parallel planes of.
std::optional<BasePoint3D<double>> CommonPlaneNormal(const Curve* base, const Curve* target)
{
    // Base and target in the planes z = 0 and z = 5 are not coplanar but still share a normal. The
    // parallel test is tried both ways round, since it asks one curve for its plane and the other
    // only to fit it.
    BasePoint3D<double> point, normal;
    if (AreCurvesCoplanar(base, target, point, normal))
        return normal;
    if (base->IsPlanar(point, normal) && target->IsOnParallelPlane(BasePlane<double>(point, normal)))
        return normal;
    if (target->IsPlanar(point, normal) && base->IsOnParallelPlane(BasePlane<double>(point, normal)))
        return normal;
    return std::nullopt;
}

bool BuildFrames(const Curve* curve, FrameInfo& frames, const std::optional<BasePoint3D<double>>& normal)
{
    SweepRail rail;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        rail.segments.push_back(curve->GetSegment(i)->GetCurve());
    rail.closed = curve->IsClosed();
    return BuildFreeformFrames(rail, frames, normal ? &*normal : nullptr);
}

bool PrepareTable(const Curve* curve, ArcLengthTable& table)
{
    const IwBSplineCurve* joined = curve->GetJoinedSpline();
    if (!joined)
        return false;
    PrepareArcLength(joined, table.info);
    // A curve without length is refused here, which keeps the later divisions by the total lengths
    // valid.
    return table.info.totalLength > 0;
}

BasePoint3D<double> UnitTangent(const Curve* curve, double t)
{
    return curve->EvaluateTangent(t, t >= curve->GetDomain().max).Normalized();
}

BaseParamPlane<double> Moved(BaseParamPlane<double> frame, const BasePoint3D<double>& by)
{
    frame.origin += by;
    return frame;
}
} // namespace

bool FlowCurveSpaceDeformer::Initialize(Curve* base, Curve* target, bool stretchAlong, bool reverseBase,
                                        bool reverseTarget)
{
    if (!base || !target)
        return false;
    baseCurve = WorkingCurve(base, reverseBase);
    targetCurve = WorkingCurve(target, reverseTarget);
    if (!baseCurve || !targetCurve)
        return false;
    stretch = stretchAlong;
    if (stretch)
    {
        // Gives both curves the domain 0 to 1, so their derivatives by parameter refer to equal
        // ranges. This has to precede the frames and tables, which are looked up with parameters
        // of the final curves.
        CRefPtr<Curve> unitBase(baseCurve->Reparameterize({0, 1}));
        CRefPtr<Curve> unitTarget(targetCurve->Reparameterize({0, 1}));
        if (!unitBase || !unitTarget)
            return false;
        baseCurve = unitBase;
        targetCurve = unitTarget;
    }
    // Both sets of frames get the same normal, or both get none.
    const std::optional<BasePoint3D<double>> normal = CommonPlaneNormal(baseCurve, targetCurve);
    if (!BuildFrames(baseCurve, baseFrames, normal) || !BuildFrames(targetCurve, targetFrames, normal))
        return false;
    if (!PrepareTable(baseCurve, baseArcLength) || !PrepareTable(targetCurve, targetArcLength))
        return false;
    // A base of length 10 and a target of length 20 give 2, the factor for whatever overhangs the
    // base's ends.
    if (stretch)
        stretchRatio = targetArcLength.info.totalLength / baseArcLength.info.totalLength;
    return true;
}

BaseParamPlane<double> FlowCurveSpaceDeformer::GetFrame(const Curve* curve, double t, const FrameInfo& frames)
{
    const int index = curve->FindSegmentIndex(t);
    // No segment holds this parameter: the world axes at the origin stand in.
    if (index < 0)
        return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return ::GetFrame(*curve->GetSegment(index)->GetCurve(), t, static_cast<size_t>(index), frames);
}

// Gives the velocity, as t advances, of a point carried along at its offset from the curve, not
// that of the curve point itself. On a circle of radius 10 run by angle, a point 2 outside moves
// at 12 and one 2 inside at 8. It falls back to the curve's own velocity where the offset has no
// usable direction, and to zero where evaluation fails, which the caller checks.
BasePoint3D<double> FlowCurveSpaceDeformer::EvalDerivative(const Curve* curve, double t,
                                                           const BaseParamPlane<double>& frame,
                                                           const BasePoint3D<double>& p)
{
    const IwBSplineCurve* joined = curve->GetJoinedSpline();
    if (!joined)
        return {0, 0, 0};
    IwPoint3d point;
    IwVector3d first, second;
    if (IwEvaluateSecondDerivative(*joined, t, point, first, second) != IW_SUCCESS)
        return {0, 0, 0};
    const BasePoint3D<double> d1 = ToPoint(first);
    const BasePoint3D<double> r0 = frame.ProjectZ(p);
    const IwExtent1d domain = curve->GetDomain();
    // Beyond an end the point travels with the end itself.
    if (!(t > domain.min && t < domain.max) && !((r0 - p).Length() < 1e-12))
        return d1;
    const BasePoint3D<double> r = r0 - frame.origin;
    if (r.LengthSq() < c_ZeroLengthSq)
        return d1;
    // n is normal to the plane of the offset and the tangent; an offset parallel to the tangent
    // leaves it undefined.
    BasePoint3D<double> n = r.Cross(d1);
    if (n.LengthSq() < c_ZeroLengthSq)
        return d1;
    n.Normalize();
    // m lies in that plane at right angles to the tangent, on the offset's side, so its unit
    // vector gives the direction in which the offset is carried.
    const BasePoint3D<double> m = d1.Cross(n);
    if (m.LengthSq() < c_ZeroLengthSq)
        return d1;
    const BasePoint3D<double> dm = ToPoint(second).Cross(n);
    const double length = m.Length();
    // The curve's velocity plus |r| times the rate of change of the unit vector m / |m|, n held fixed.
    return d1 + r.Length() * (length * dm - m * (m.Dot(dm) / length)) / (length * length);
}

void FlowCurveSpaceDeformer::DeformPointDer(const IwVector3d& at, IwVector3d& q, IwVector3d& dx,
                                            IwVector3d& dy, IwVector3d& dz)
{
    // The early returns below rely on this: until they are overwritten, the outputs hold what is
    // set here.
    StartWithIdentity(at, q, dx, dy, dz);
    if (!baseCurve || !targetCurve)
        return;
    const BasePoint3D<double> p = ToPoint(at);
    const double t0 = baseCurve->GetClosestPoint(p);
    const IwExtent1d baseDomain = baseCurve->GetDomain();
    const BaseParamPlane<double> B = GetFrame(baseCurve, t0, baseFrames);
    BaseParamPlane<double> shiftedBase = B;
    const BasePoint3D<double> T0 = UnitTangent(baseCurve, t0);
    // A fraction of the base's length, not a distance. With lengths 10 and 20 and f = 0.5,
    // stretching lands at half the target, while without it h = 5 and the fraction is 0.25.
    double f = 0;
    if (!GetArcLengthFromParam(baseArcLength.info, t0, f))
        return;

    const double targetLength = targetArcLength.info.totalLength;
    double t1 = 0;
    BaseParamPlane<double> G, shiftedTarget;
    if (stretch)
    {
        if (!GetArcLengthParam(targetArcLength.info, f, t1))
            return;
        G = shiftedTarget = GetFrame(targetCurve, t1, targetFrames);
        // Beyond either end the overhang is stretched like the rest.
        if (t0 == baseDomain.min || t0 == baseDomain.max)
        {
            const BasePoint3D<double> Tt = UnitTangent(targetCurve, t1);
            // Signed distance past the end along the tangent, negative before the start. With a
            // ratio of 2, a point 3 beyond the base's end lands 6 beyond the target's. Moving the
            // base frame by e takes the overhang out of the local coordinates, so it is not
            // counted twice.
            const double e = (p - B.origin).Dot(T0);
            shiftedBase = Moved(B, e * T0);
            shiftedTarget = Moved(G, stretchRatio * e * Tt);
        }
    }
    else
    {
        double h = f * baseArcLength.info.totalLength;
        if (t0 == baseDomain.max)
        {
            // Only the far end needs this, as the overhang there may still find room on a longer
            // target. From a base of 10, a point 3 past the end gives h = 13: on a target of 20
            // that is the fraction 0.65, on one of 12 it ends 1 past the end.
            const double e = (p - B.origin).Dot(T0);
            shiftedBase = Moved(B, e * T0);
            h += e;
        }
        if (h < targetLength)
        {
            if (!GetArcLengthParam(targetArcLength.info, h / targetLength, t1))
                return;
            G = shiftedTarget = GetFrame(targetCurve, t1, targetFrames);
        }
        else
        {
            // Past the target's end the objects go on straight along its end tangent.
            t1 = targetCurve->GetDomain().max;
            G = GetFrame(targetCurve, t1, targetFrames);
            shiftedTarget = Moved(G, (h - targetLength) * UnitTangent(targetCurve, t1));
        }
    }

    // The coordinates in the base frame are reused unchanged in the target frame; this is the
    // whole move of the point.
    const BasePoint3D<double> local = shiftedBase.ConvertCoordinateBasis(p);
    const BasePoint3D<double> moved = shiftedTarget.Evaluate(local.x, local.y, local.z);
    q = ToIwVector(moved);

    const BasePoint3D<double> vb = EvalDerivative(baseCurve, t0, B, p);
    const BasePoint3D<double> vt = EvalDerivative(targetCurve, t1, G, moved);
    // The speeds are divided below, so without them only the position is updated and the
    // derivatives keep their starting values.
    if (vb.LengthSq() < c_ZeroLengthSq || vt.LengthSq() < c_ZeroLengthSq)
        return;
    BaseMatrix<double> frameToFrame;
    frameToFrame.FrameToFrame(shiftedBase, shiftedTarget);
    BaseMatrix<double> alongCurve;
    // Only the third axis is scaled, so distances across the curve are kept. Speeds of 2 on the
    // base and 3 on the target stretch by 1.5.
    alongCurve.Scaling(shiftedTarget, 1, 1, vt.Length() / vb.Length());
    const BaseMatrix<double> M = Multiplied(frameToFrame, alongCurve);
    // Row vectors: each row is the image of one world axis, so the rows are the derivatives in x,
    // y and z.
    dx = {M.m[0][0], M.m[0][1], M.m[0][2]};
    dy = {M.m[1][0], M.m[1][1], M.m[1][2]};
    dz = {M.m[2][0], M.m[2][1], M.m[2][2]};
}
