/*
 * Carries curves and surfaces through a space deformer and fits B-splines to the result. Two
 * adaptors present the deformed shape to OCCT's approximation classes as if it were ordinary
 * geometry: each evaluates the undeformed shape, then passes the point and its tangents through
 * the deformer. DeformWithDerivatives supplies the deformer's local linear map for that, from the
 * deformer itself or by differences. The two Approximate functions build an adaptor, try a fixed
 * ladder of continuity and segment limits, and return the first fit within tolerance, or null. The
 * adaptors keep only a pointer to the deformer, so it must outlive them.
 */
#include "platform/kernel/occt/OcctDeformedGeometry.h"

#include "platform/kernel/IwSpaceDeformer.h"

#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Standard_NotImplemented.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <cmath>

namespace
{
IwVector3d DeformedToKernel(const gp_XYZ& p)
{
    return {p.X(), p.Y(), p.Z()};
}
gp_Vec DeformedToVec(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// The image of a vector under the local linear map given by the images of the axes.
gp_Vec ApplyLinearImages(const gp_Vec images[3], const gp_Vec& v)
{
    // The images are the columns of the map's matrix. With images (2,0,0), (0,1,0), (0,0,1) the
    // vector (3,4,0) becomes (6,4,0). Only directions go through here: the point itself is moved
    // by the deformer, which need not be linear.
    return images[0] * v.X() + images[1] * v.Y() + images[2] * v.Z();
}

// Step of the numeric second derivatives, relative to the parameter range: small enough to follow the
// shape, large enough that the deformers' own numeric derivatives do not swamp the difference.
constexpr double kDeformedSecondDerivativeStep = 1e-5;

// The curve point carried through the deformer, with its first derivative from the chain rule and the
// second from differences of the first.
class DeformedCurve : public Adaptor3d_Curve
{
public:
    DeformedCurve(const Handle(Geom_Curve) & curve, double first, double last, IwSpaceDeformer& deformer)
        : m_curve(curve, first, last), m_deformer(&deformer)
    {
    }

    Handle(Adaptor3d_Curve) ShallowCopy() const override
    {
        // The copy takes the current range, so a trimmed adaptor stays trimmed, and shares the
        // deformer with this one.
        return new DeformedCurve(m_curve.Curve(), m_curve.FirstParameter(), m_curve.LastParameter(),
                                 *m_deformer);
    }
    double FirstParameter() const override { return m_curve.FirstParameter(); }
    double LastParameter() const override { return m_curve.LastParameter(); }
    // Continuity and intervals are those of the undeformed curve. Breaks that the deformer itself
    // brings in do not show here, and the approximation meets them only through the evaluated
    // points and derivatives.
    GeomAbs_Shape Continuity() const override { return m_curve.Continuity(); }
    int NbIntervals(const GeomAbs_Shape S) const override { return m_curve.NbIntervals(S); }
    void Intervals(TColStd_Array1OfReal& T, const GeomAbs_Shape S) const override { m_curve.Intervals(T, S); }
    Handle(Adaptor3d_Curve) Trim(const double first, const double last, const double) const override
    {
        // Starts again from the underlying curve and the new range, so trims do not nest and each
        // evaluation passes through the deformer once.
        return new DeformedCurve(m_curve.Curve(), first, last, *m_deformer);
    }
    // Reported as open and not periodic whatever the source curve is, since a deformation need not
    // bring the two ends of a closed curve to the same point or keep a period.
    bool IsClosed() const override { return false; }
    bool IsPeriodic() const override { return false; }
    double Period() const override { throw Standard_NotImplemented("DeformedCurve::Period"); }
    gp_Pnt Value(const double t) const override
    {
        gp_Pnt p;
        D0(t, p);
        return p;
    }
    void D0(const double t, gp_Pnt& p) const override
    {
        p = FromKernel(m_deformer->DeformPoint(DeformedToKernel(m_curve.Value(t).XYZ())));
    }
    void D1(const double t, gp_Pnt& p, gp_Vec& v) const override
    {
        gp_Pnt point;
        gp_Vec derivative;
        m_curve.D1(t, point, derivative);
        gp_Vec images[3];
        // The map is taken at the undeformed point, where the source derivative lives. Point and
        // map come from one call, so they belong to the same position.
        DeformWithDerivatives(*m_deformer, point, p, images);
        v = ApplyLinearImages(images, derivative);
    }
    void D2(const double t, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override
    {
        D1(t, p, v1);
        // The range counts as at least 1, which keeps the step from shrinking with very short
        // ranges: a range of 200 gives 2e-3, while ranges of 1 and of 0.01 both give 1e-5.
        const double h = kDeformedSecondDerivativeStep * std::max(1.0, LastParameter() - FirstParameter());
        gp_Pnt ignored;
        gp_Vec before, after;
        D1(t - h, ignored, before);
        D1(t + h, ignored, after);
        // A central difference of first derivatives. D2 thus costs three D1 calls, which is twelve
        // deformed points where the deformer has no derivatives of its own.
        v2 = (after - before) / (2 * h);
    }
    void D3(const double, gp_Pnt&, gp_Vec&, gp_Vec&, gp_Vec&) const override
    {
        throw Standard_NotImplemented("DeformedCurve::D3");
    }
    // Orders 1 and 2 only; any other order, 0 included, throws.
    gp_Vec DN(const double t, const int n) const override
    {
        gp_Pnt p;
        gp_Vec v1, v2;
        if (n == 1)
            D1(t, p, v1);
        else if (n == 2)
            D2(t, p, v1, v2);
        else
            throw Standard_NotImplemented("DeformedCurve::DN");
        return n == 1 ? v1 : v2;
    }
    double Resolution(const double r3d) const override { return m_curve.Resolution(r3d); }
    // Named as no special kind even where the source is a line or circle, since its image in
    // general is not one and a caller must not take the closed-form route.
    GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

private:
    static gp_Pnt FromKernel(const IwVector3d& p) { return {p.x, p.y, p.z}; }

    GeomAdaptor_Curve m_curve;
    // Not owned; copies and trims point to the same deformer.
    IwSpaceDeformer* m_deformer;
};

// The surface counterpart of DeformedCurve: both tangents go through the same local map, and the
// second derivatives again come from differences of the first.
class DeformedSurface : public Adaptor3d_Surface
{
public:
    DeformedSurface(const Handle(Geom_Surface) & surface, double u0, double u1, double v0, double v1,
                    IwSpaceDeformer& deformer)
        : m_surface(surface, u0, u1, v0, v1), m_deformer(&deformer)
    {
    }

    Handle(Adaptor3d_Surface) ShallowCopy() const override
    {
        return new DeformedSurface(m_surface.Surface(), FirstUParameter(), LastUParameter(),
                                   FirstVParameter(), LastVParameter(), *m_deformer);
    }
    double FirstUParameter() const override { return m_surface.FirstUParameter(); }
    double LastUParameter() const override { return m_surface.LastUParameter(); }
    double FirstVParameter() const override { return m_surface.FirstVParameter(); }
    double LastVParameter() const override { return m_surface.LastVParameter(); }
    GeomAbs_Shape UContinuity() const override { return m_surface.UContinuity(); }
    GeomAbs_Shape VContinuity() const override { return m_surface.VContinuity(); }
    int NbUIntervals(const GeomAbs_Shape S) const override { return m_surface.NbUIntervals(S); }
    int NbVIntervals(const GeomAbs_Shape S) const override { return m_surface.NbVIntervals(S); }
    void UIntervals(TColStd_Array1OfReal& T, const GeomAbs_Shape S) const override
    {
        m_surface.UIntervals(T, S);
    }
    void VIntervals(TColStd_Array1OfReal& T, const GeomAbs_Shape S) const override
    {
        m_surface.VIntervals(T, S);
    }
    Handle(Adaptor3d_Surface) UTrim(const double first, const double last, const double) const override
    {
        // Only the u range changes; the v range is read back from the adaptor, so an earlier trim
        // in v is kept. VTrim does the reverse.
        return new DeformedSurface(m_surface.Surface(), first, last, FirstVParameter(), LastVParameter(),
                                   *m_deformer);
    }
    Handle(Adaptor3d_Surface) VTrim(const double first, const double last, const double) const override
    {
        return new DeformedSurface(m_surface.Surface(), FirstUParameter(), LastUParameter(), first, last,
                                   *m_deformer);
    }
    bool IsUClosed() const override { return false; }
    bool IsVClosed() const override { return false; }
    bool IsUPeriodic() const override { return false; }
    bool IsVPeriodic() const override { return false; }
    gp_Pnt Value(const double u, const double v) const override
    {
        gp_Pnt p;
        D0(u, v, p);
        return p;
    }
    void D0(const double u, const double v, gp_Pnt& p) const override
    {
        const IwVector3d q = m_deformer->DeformPoint(DeformedToKernel(m_surface.Value(u, v).XYZ()));
        p.SetCoord(q.x, q.y, q.z);
    }
    void D1(const double u, const double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override
    {
        gp_Pnt point;
        gp_Vec su, sv;
        m_surface.D1(u, v, point, su, sv);
        gp_Vec images[3];
        DeformWithDerivatives(*m_deformer, point, p, images);
        du = ApplyLinearImages(images, su);
        dv = ApplyLinearImages(images, sv);
    }
    void D2(const double u, const double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv) const override
    {
        D1(u, v, p, du, dv);
        // Each direction has its own step, because the u and v ranges can differ by orders of
        // magnitude.
        const double hu = kDeformedSecondDerivativeStep * std::max(1.0, LastUParameter() - FirstUParameter());
        const double hv = kDeformedSecondDerivativeStep * std::max(1.0, LastVParameter() - FirstVParameter());
        gp_Pnt ignored;
        gp_Vec uBeforeU, uBeforeV, uAfterU, uAfterV, vBeforeU, vBeforeV, vAfterU, vAfterV;
        D1(u - hu, v, ignored, uBeforeU, uBeforeV);
        D1(u + hu, v, ignored, uAfterU, uAfterV);
        D1(u, v - hv, ignored, vBeforeU, vBeforeV);
        D1(u, v + hv, ignored, vAfterU, vAfterV);
        // The four neighbouring D1 calls serve all three second derivatives: the steps in u give
        // duu and one estimate of duv, the steps in v give dvv and the other. For an undeformed z
        // = uv, both estimates have z = 1, and so does their mean.
        duu = (uAfterU - uBeforeU) / (2 * hu);
        dvv = (vAfterV - vBeforeV) / (2 * hv);
        // The mixed derivative from both directions, averaged.
        duv = ((uAfterV - uBeforeV) / (2 * hu) + (vAfterU - vBeforeU) / (2 * hv)) * 0.5;
    }
    gp_Vec DN(const double u, const double v, const int nu, const int nv) const override
    {
        gp_Pnt p;
        gp_Vec du, dv, duu, dvv, duv;
        if (nu + nv == 1)
        {
            D1(u, v, p, du, dv);
            return nu == 1 ? du : dv;
        }
        if (nu + nv != 2)
            throw Standard_NotImplemented("DeformedSurface::DN");
        D2(u, v, p, du, dv, duu, dvv, duv);
        // Reached only with a total order of 2: (2,0) gives duu, (0,2) dvv and (1,1) duv.
        return nu == 2 ? duu : (nv == 2 ? dvv : duv);
    }
    double UResolution(const double r3d) const override { return m_surface.UResolution(r3d); }
    double VResolution(const double r3d) const override { return m_surface.VResolution(r3d); }
    GeomAbs_SurfaceType GetType() const override { return GeomAbs_OtherSurface; }

private:
    GeomAdaptor_Surface m_surface;
    IwSpaceDeformer* m_deformer;
};

// Tangent-continuous pieces of moderate degree: enough for deformations that bend far, few enough
// spans for display and further modelling.  Where that fails, pieces that only meet (for deformations
// whose own derivatives are not smooth, such as a twist eased by a tabulated curve, at a surface's
// degenerate side), then both again with many more pieces.
constexpr int kDeformedMaxDegree = 9;
// One rung of the ladder: the continuity asked for between pieces and the most segments allowed.
struct DeformedAttempt
{
    GeomAbs_Shape continuity;
    int segments;
};
// Order matters, as the first fit within tolerance is taken: a light fit with 64 segments is
// preferred to a smoother one with up to 1024.
constexpr DeformedAttempt kDeformedAttempts[] = {
    {GeomAbs_C1, 64}, {GeomAbs_C0, 64}, {GeomAbs_C1, 1024}, {GeomAbs_C0, 1024}};
} // namespace

void DeformWithDerivatives(IwSpaceDeformer& deformer, const gp_Pnt& p, gp_Pnt& q, gp_Vec images[3])
{
    // The input is copied here and the output written only at the end, so p and q may be the same
    // point.
    const IwVector3d at = DeformedToKernel(p.XYZ());
    IwVector3d moved, dx, dy, dz;
    if (deformer.CanDeformPointDer())
        deformer.DeformPointDer(at, moved, dx, dy, dz);
    else
    {
        // Forward differences at a step that follows the point's size.
        moved = deformer.DeformPoint(at);
        // The largest coordinate sets the step, so that it is not lost to rounding far from the
        // origin: at (2000, -3, 5) it is 2e-4, and within 1 of the origin it stays 1e-7.
        const double h = 1e-7 * std::max(1.0, std::max({std::abs(at.x), std::abs(at.y), std::abs(at.z)}));
        dx = (deformer.DeformPoint(at + IwVector3d(h, 0, 0)) - moved) * (1 / h);
        dy = (deformer.DeformPoint(at + IwVector3d(0, h, 0)) - moved) * (1 / h);
        dz = (deformer.DeformPoint(at + IwVector3d(0, 0, h)) - moved) * (1 / h);
    }
    q.SetCoord(moved.x, moved.y, moved.z);
    images[0] = DeformedToVec(dx);
    images[1] = DeformedToVec(dy);
    images[2] = DeformedToVec(dz);
}

Handle(Geom_BSplineCurve)
    ApproximateDeformedCurve(const Handle(Geom_Curve) & curve, double first, double last,
                             IwSpaceDeformer& deformer, double tolerance, double& achieved)
{
    // Set before any return, so a null result comes with 0, which then says nothing about
    // accuracy.
    achieved = 0;
    // Written as negated comparisons so that NaN limits or tolerances are turned away too.
    if (curve.IsNull() || !(last > first) || !(tolerance > 0))
        return nullptr;
    Handle(DeformedCurve) deformed = new DeformedCurve(curve, first, last, deformer);
    for (const DeformedAttempt& attempt : kDeformedAttempts)
    {
        GeomConvert_ApproxCurve approximation(deformed, tolerance, attempt.continuity, attempt.segments,
                                              kDeformedMaxDegree);
        // A result alone is not enough: OCCT can deliver a curve that misses the tolerance, so the
        // error is tested as well.
        if (approximation.HasResult() && approximation.MaxError() <= tolerance)
        {
            achieved = approximation.MaxError();
            return approximation.Curve();
        }
    }
    return nullptr;
}

Handle(Geom_BSplineSurface)
    ApproximateDeformedSurface(const Handle(Geom_Surface) & surface, double u0, double u1, double v0,
                               double v1, IwSpaceDeformer& deformer, double tolerance)
{
    // An empty or reversed range in either direction yields null before an adaptor is built.
    if (surface.IsNull() || !(u1 > u0) || !(v1 > v0) || !(tolerance > 0))
        return nullptr;
    Handle(DeformedSurface) deformed = new DeformedSurface(surface, u0, u1, v0, v1, deformer);
    for (const DeformedAttempt& attempt : kDeformedAttempts)
    {
        // The same continuity and degree limit apply in u and v. Unlike the curve version, the
        // error reached is not handed back; the caller knows only that it is within tolerance.
        GeomConvert_ApproxSurface approximation(deformed, tolerance, attempt.continuity, attempt.continuity,
                                                kDeformedMaxDegree, kDeformedMaxDegree, attempt.segments, 1);
        if (approximation.HasResult() && approximation.MaxError() <= tolerance)
            return approximation.Surface();
    }
    return nullptr;
}
