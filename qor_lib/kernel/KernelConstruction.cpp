/*
 * Builds curves, surfaces, planes, B-reps and surface caches in a kernel context, and converts
 * frames between the system's form and the kernel's. Overloads without a context pass the one from
 * GetIwContext to their counterparts, except the plane copy, which stays in its source's context.
 * Circles, arcs and ellipses check their radii and then meet in the Ellipse helper, which takes
 * angles in degrees. Callers must test results for null, since rejected input and failed kernel
 * calls are reported that way.
 */
#include "kernel/KernelConstruction.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepData.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "platform/kernel/IwGwSurfaceRecord.h"
#include "platform/kernel/IwSurfaceCache.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/NLib.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Radii at or below this, including zero and negative ones, are refused before the kernel is
// called.
constexpr double c_MinRadius = 1e-12;

IwVector3d ToIw(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

BasePoint3D<double> FromIw(const IwVector3d& p)
{
    return {p.x, p.y, p.z};
}

// Angles reduced into [0, 360).
double ReduceDegrees(double degrees)
{
    // fmod keeps the sign of its first argument, so negative angles need a turn added: -90 stays
    // -90 and becomes 270, while 450 becomes 90 and 360 becomes 0.
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0 ? reduced + 360.0 : reduced;
}

// Builds the part of an ellipse between two angles on the frame's x and y axes. Radii are not
// checked here; the callers do that.
IwBSplineCurve* Ellipse(IwContext* context, const BaseParamPlane<double>& frame, double xRadius,
                        double yRadius, double startDegrees, double endDegrees, long dimension)
{
    IwBSplineCurve* curve = nullptr;
    const IwAxis2Placement axis = ConvertParamPlane(frame);
    const IwStatus status =
        xRadius == yRadius
            ? IwBSplineCurve::CreateArc(*context, dimension, axis, xRadius, startDegrees, endDegrees, curve)
            : IwBSplineCurve::CreateEllipse(*context, dimension, axis, xRadius, yRadius, startDegrees,
                                            endDegrees, curve);
    // The status decides, so a curve is handed out only when the kernel reports success.
    return status == IW_SUCCESS ? curve : nullptr;
}
} // namespace

IwBSplineCurve* NewIwBSplineCurve(IwContext* context, const IwBSplineCurve* source)
{
    if (source)
        return static_cast<IwBSplineCurve*>(source->Copy(*context));
    return new IwBSplineCurve(*context);
}

IwBSplineCurve* NewIwBSplineCurve(const IwBSplineCurve* source)
{
    return NewIwBSplineCurve(GetIwContext(), source);
}

IwBSplineCurve* NewIwBSplineCurve(IwContext* context, long dimension, const NLibCurve& record)
{
    auto* curve = new IwBSplineCurve(*context);
    // The record is loaded into an already allocated curve, so a refused record means the curve
    // must be deleted here before null is returned.
    if (curve->ReplaceFromRecord(record, dimension) == IW_SUCCESS)
        return curve;
    delete curve;
    return nullptr;
}

IwBSplineCurve* NewIwBSplineCurve(long dimension, const NLibCurve& record)
{
    return NewIwBSplineCurve(GetIwContext(), dimension, record);
}

IwCompositeCurve* NewIwCompositeCurve(IwContext* context, long dimension, const IwTArray<IwCurve*>& curves,
                                      bool closed, const std::vector<long>* flags,
                                      const std::vector<double>* parameters)
{
    // A null list becomes an empty one, so the constructor receives a list either way.
    return new IwCompositeCurve(*context, dimension, curves, closed, flags ? *flags : std::vector<long>(),
                                parameters ? *parameters : std::vector<double>());
}

IwCompositeCurve* NewIwCompositeCurve(long dimension, const IwTArray<IwCurve*>& curves, bool closed,
                                      const std::vector<long>* flags, const std::vector<double>* parameters)
{
    return NewIwCompositeCurve(GetIwContext(), dimension, curves, closed, flags, parameters);
}

// Needs a curve, unlike NewIwBSplineCurve, which answers null with an empty curve.
IwBSplineCurve* CopyIwBSplineCurve(IwContext* context, const IwBSplineCurve* curve)
{
    return static_cast<IwBSplineCurve*>(curve->Copy(*context));
}

IwBSplineCurve* CopyIwBSplineCurve(const IwBSplineCurve* curve)
{
    return CopyIwBSplineCurve(GetIwContext(), curve);
}

IwBSplineCurve* NewLine(IwContext* context, const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                        long dimension)
{
    IwLine* line = nullptr;
    if (IwLine::CreateLineSegment(*context, dimension, ToIw(start), ToIw(end), line) != IW_SUCCESS)
        return nullptr;
    return line;
}

IwBSplineCurve* NewLine(const BasePoint3D<double>& start, const BasePoint3D<double>& end, long dimension)
{
    return NewLine(GetIwContext(), start, end, dimension);
}

IwBSplineCurve* NewCircle(IwContext* context, const BaseParamPlane<double>& frame, double radius,
                          long dimension)
{
    if (radius <= c_MinRadius)
        return nullptr;
    return Ellipse(context, frame, radius, radius, 0, 360, dimension);
}

IwBSplineCurve* NewCircle(const BaseParamPlane<double>& frame, double radius, long dimension)
{
    return NewCircle(GetIwContext(), frame, radius, dimension);
}

IwBSplineCurve* NewArc(IwContext* context, const BaseParamPlane<double>& frame, double radius,
                       double startDegrees, double endDegrees, long dimension)
{
    if (radius <= c_MinRadius)
        return nullptr;
    // Reduced angles make sweeps comparable: 350 to 370 becomes 350 and 10, and -30 to 30 becomes
    // 330 and 30. In both the start is now larger than the end, which marks an arc across the x
    // axis.
    const double start = ReduceDegrees(startDegrees);
    const double end = ReduceDegrees(endDegrees);
    // A sweep of a whole turn (0 to 360) is the full circle, which the reduced angles would lose.
    const bool fullTurn = endDegrees - startDegrees >= 360;
    // An arc such as 30 to 120 needs no turned frame. A whole turn such as 90 to 450 reduces to 90
    // and 90 and would have no sweep, so it is kept out of this branch.
    if (start <= end && !fullTurn)
        return Ellipse(context, frame, radius, radius, start, end, dimension);
    // The arc crosses the frame's x axis: start it on a frame turned to the start angle.
    const double angle = start * std::numbers::pi / 180.0;
    BaseParamPlane<double> turned = frame;
    // Rotates the x axis by the start angle within the frame's plane; for a start of 90 the new x
    // axis is the old y axis.
    turned.xaxis = frame.xaxis * std::cos(angle) + frame.yaxis * std::sin(angle);
    turned.xaxis.Normalize();
    // Taking y from z and the new x keeps the plane and the counter-clockwise sense. It relies on
    // the frame's z axis being its x axis crossed with its y axis.
    turned.yaxis = frame.zaxis.Cross(turned.xaxis);
    turned.yaxis.Normalize();
    // The arc now starts at 0, so only its sweep is left: 350 to 10 gives 360 - 350 + 10 = 20
    // degrees. A start beyond the end also lands here, so 90 to 0 runs 270 degrees forward, and
    // sweeps over 360 are cut to one turn.
    return Ellipse(context, turned, radius, radius, 0, fullTurn ? 360 : 360 - start + end, dimension);
}

IwBSplineCurve* NewArc(const BaseParamPlane<double>& frame, double radius, double startDegrees,
                       double endDegrees, long dimension)
{
    return NewArc(GetIwContext(), frame, radius, startDegrees, endDegrees, dimension);
}

IwBSplineCurve* NewEllipse(IwContext* context, const BaseParamPlane<double>& frame, double xRadius,
                           double yRadius, long dimension)
{
    // Either radius being too small refuses the ellipse. The radii may come in any order, since x
    // need not be the longer one.
    if (xRadius <= c_MinRadius || yRadius <= c_MinRadius)
        return nullptr;
    return Ellipse(context, frame, xRadius, yRadius, 0, 360, dimension);
}

IwBSplineCurve* NewEllipse(const BaseParamPlane<double>& frame, double xRadius, double yRadius,
                           long dimension)
{
    return NewEllipse(GetIwContext(), frame, xRadius, yRadius, dimension);
}

IwBSplineSurface* NewIwBSplineSurface(IwContext* context, const IwBSplineSurface* source)
{
    if (source)
        return static_cast<IwBSplineSurface*>(source->Copy(*context));
    return new IwBSplineSurface(*context);
}

IwBSplineSurface* NewIwBSplineSurface(const IwBSplineSurface* source)
{
    return NewIwBSplineSurface(GetIwContext(), source);
}

// The raw record is first translated into the fitting library's surface form, and the kernel
// surface is then made from that. A null record gives null, not the empty surface that a null
// source surface gives.
IwBSplineSurface* NewIwBSplineSurface(IwContext* context, const IwGwSurfaceHeader* record)
{
    if (!record)
        return nullptr;
    NLibSurface surface;
    GwSurfaceToNLib(*record, surface);
    return IwBSplineSurface::CreateFromRecord(*context, surface);
}

IwBSplineSurface* NewIwBSplineSurface(const IwGwSurfaceHeader* record)
{
    return NewIwBSplineSurface(GetIwContext(), record);
}

IwBSplineSurface* NewIwBSplineSurface(IwContext* context, IwGwSurfaceHeader* record, long)
{
    return NewIwBSplineSurface(context, static_cast<const IwGwSurfaceHeader*>(record));
}

IwBSplineSurface* NewIwBSplineSurface(IwGwSurfaceHeader* record, long flag)
{
    return NewIwBSplineSurface(GetIwContext(), record, flag);
}

IwPlane* NewPlane(IwContext* context, const BaseParamPlane<double>& frame, double width, double height,
                  const IwExtent2d& domain)
{
    // The status of CreatePlane is not consulted: the pointer starts as null, so null is returned
    // unless the call stores a plane.
    IwPlane* plane = nullptr;
    IwPlane::CreatePlane(*context, ConvertParamPlane(frame), {width, height}, domain, plane);
    return plane;
}

IwPlane* NewPlane(const BaseParamPlane<double>& frame, double width, double height, const IwExtent2d& domain)
{
    return NewPlane(GetIwContext(), frame, width, height, domain);
}

// Needs a plane, and uses that plane's context, so the copy does not depend on the calling thread.
IwPlane* NewPlane(const IwPlane* plane)
{
    return static_cast<IwPlane*>(plane->Copy(*plane->GetContext()));
}

IwBrep* NewIwBrep(IwContext* context, const IwBrep* source)
{
    if (source)
        return source->Copy(*context);
    // The tolerance is read at the time of the call, and only for a new, empty B-rep.
    return new IwBrep(*context, GetTolerance());
}

IwBrep* NewIwBrep(const IwBrep* source)
{
    return NewIwBrep(GetIwContext(), source);
}

IwBrepData* NewIwBrepData(IwContext* context)
{
    return new IwBrepData(*context);
}

IwBrepData* NewIwBrepData()
{
    return NewIwBrepData(GetIwContext());
}

IwSurfaceCache* NewIwSurfaceCache(IwContext* context, const IwSurface* surface, const IwExtent2d& extent,
                                  const std::array<double, 6>& values)
{
    // Checked first, because the natural domain is asked of the surface next.
    if (!surface || surface->IsEmpty())
        return nullptr;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    // Tests one direction of the extent. The strict comparison of min and max refuses empty and
    // reversed ranges.
    const auto inside = [](const IwExtent1d& part, const IwExtent1d& whole)
    {
        // The slack absorbs rounding at the borders and grows with the domain: a length of 1000
        // allows about 1e-9, while lengths below 1 still allow 1e-12.
        const double slack = 1e-12 * std::max(1.0, whole.GetLength());
        return part.min < part.max && part.min >= whole.min - slack && part.max <= whole.max + slack;
    };
    if (!inside(extent.u, domain.u) || !inside(extent.v, domain.v))
        return nullptr;
    // The extent is passed on as given, not clamped, so it may reach past the domain by up to the
    // slack.
    return new IwSurfaceCache(*context, *surface, extent, values);
}

IwSurfaceCache* NewIwSurfaceCache(const IwSurface* surface, const IwExtent2d& extent,
                                  const std::array<double, 6>& values)
{
    return NewIwSurfaceCache(GetIwContext(), surface, extent, values);
}

// Only the origin and the x and y axes are handed over; the frame's z axis is ignored.
IwAxis2Placement ConvertParamPlane(const BaseParamPlane<double>& frame)
{
    IwAxis2Placement placement;
    placement.SetCanonical(ToIw(frame.origin), ToIw(frame.xaxis), ToIw(frame.yaxis));
    return placement;
}

BaseParamPlane<double> ConvertIwAxis2Placement(const IwAxis2Placement& placement)
{
    IwPoint3d origin;
    IwVector3d x, y;
    placement.GetCanonical(origin, x, y);
    // The z axis is computed as x cross y, so the result is right-handed: x (1,0,0) and y (0,1,0)
    // give z (0,0,1). A frame whose z axis pointed the other way does not survive a round trip
    // through ConvertParamPlane unchanged.
    return {FromIw(origin), FromIw(x), FromIw(y), FromIw(x.Cross(y))};
}
