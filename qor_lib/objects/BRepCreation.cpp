#include "objects/BRepCreation.h"

#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "runtime/BoundingBox.h"
#include "runtime/PolylineAlgorithms.h"
#include "runtime/Units.h"

#include <cmath>

namespace
{
// The kernel's acceptance of a surface for a face: it has a shape and a
// finite natural domain of positive size.
bool PassesValidityCheck(const IwSurface* surface)
{
    if (!surface || surface->IsEmpty())
        return false;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const double du = domain.u.max - domain.u.min;
    const double dv = domain.v.max - domain.v.min;
    return std::isfinite(du) && std::isfinite(dv) && du > 0 && dv > 0;
}

// Adds a face over the surface's natural domain; the surface is consumed.
bool AddFace(IwBrep& brep, IwSurface* surface)
{
    IwFace* face = nullptr;
    return brep.CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face) == IW_SUCCESS;
}

// A copy of the surface cut down to the part of its domain between a and b in the direction.
IwSurface* Patch(const IwSurface& surface, unsigned direction, double a, double b)
{
    IwSurface* copy = surface.Copy(*surface.GetContext());
    if (!copy)
        return nullptr;
    IwExtent2d domain = copy->GetNaturalUVDomain();
    IwExtent1d& side = direction == 0 ? domain.u : domain.v;
    side.min = a;
    side.max = b;
    if (copy->TrimWithDomain(domain) != IW_SUCCESS)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The interior knots of a direction where the surface is not tangent-continuous
// (multiplicity at least the degree), ascending and each once.
std::vector<double> Creases(const IwBSplineSurface& surface, int direction)
{
    std::vector<double> knots;
    GetKnots(&surface, direction, knots);
    const long degree = direction == 0 ? surface.GetDegreeU() : surface.GetDegreeV();
    std::vector<double> creases;
    if (knots.empty())
        return creases;
    const double first = knots.front(), last = knots.back();
    for (std::size_t i = 0; i < knots.size();)
    {
        std::size_t j = i;
        while (j < knots.size() && knots[j] == knots[i])
            ++j;
        if (knots[i] > first && knots[i] < last && long(j - i) >= degree)
            creases.push_back(knots[i]);
        i = j;
    }
    return creases;
}

// Collapses the rows of control points that are one point within the tolerance
// of a B-spline surface of the given box; answers whether any point moved.
bool CollapseSingularities(IwSurface* surface, const BoundingBox& box, double tolerance)
{
    if ((box.max - box.min).Length() <= 10 * tolerance)
        return false;
    std::vector<BasePoint4D<double>> homogeneous;
    long countU = 0, countV = 0;
    GetControlPoints(surface, homogeneous, &countU, &countV);
    if (countU <= 0 || countV <= 0)
        return false;
    std::vector<BasePoint3D<double>> points(homogeneous.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const BasePoint4D<double>& h = homogeneous[i];
        points[i] = {h.x / h.w, h.y / h.w, h.z / h.w};
    }
    if (!CollapseSingularPoints(points.data(), countU, countV, tolerance))
        return false;
    SetControlPoints(static_cast<IwBSplineSurface*>(surface), points);
    return true;
}

// Boxes inside and around a B-spline surface's true box, without the global
// box search: one of points on the surface, one of its control points (the
// surface lies in their hull while no weight is negative).
bool GetBoxBounds(const IwSurface* surface, BoundingBox& inner, BoundingBox& outer)
{
    if (!surface || surface->GetType() != IW_TYPE_BSPLINE_SURFACE)
        return false;
    std::vector<BasePoint4D<double>> homogeneous;
    long countU = 0, countV = 0;
    GetControlPoints(surface, homogeneous, &countU, &countV);
    if (homogeneous.empty())
        return false;
    std::vector<BasePoint3D<double>> points;
    points.reserve(homogeneous.size());
    for (const BasePoint4D<double>& h : homogeneous)
    {
        if (!(h.w > 0))
            return false;
        points.push_back({h.x / h.w, h.y / h.w, h.z / h.w});
    }
    outer.Initialize(points.data(), points.size());
    constexpr int samples = 5;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    std::vector<IwPoint2d> uvs;
    for (int i = 0; i < samples; ++i)
        for (int j = 0; j < samples; ++j)
            uvs.push_back({domain.u.min + (domain.u.max - domain.u.min) * i / (samples - 1),
                           domain.v.min + (domain.v.max - domain.v.min) * j / (samples - 1)});
    std::vector<IwPoint3d> on(uvs.size());
    if (surface->EvaluatePoints(uvs.data(), uvs.size(), on.data()) != IW_SUCCESS)
        return false;
    points.clear();
    for (const IwPoint3d& p : on)
        points.push_back({p.x, p.y, p.z});
    inner.Initialize(points.data(), points.size());
    return inner.valid && outer.valid;
}

// The size-relative tolerance of a box known only between two boxes, where
// both diagonals fall in the stretch in which the rule answers the plain
// tolerance (with a margin for the box search's own rounding); false elsewhere.
bool SettledTolerance(const BoundingBox& inner, const BoundingBox& outer, double& tolerance)
{
    const double plain = GetTolerance();
    const double top = std::max(50.0, plain * 1e5);
    if (!(inner.DiagonalLength() >= 1 + 1e-6 && outer.DiagonalLength() <= top * (1 - 1e-6)))
        return false;
    tolerance = plain;
    return true;
}

// Tunes up the surface's singularities and answers the tolerance of a face on
// it, with the bounds of its box in `inner` and `outer` (invalid where they
// do not settle the tolerance). The global box search is the costly part of
// both, so it runs only where the bounds leave the tolerance open.
double TuneUpForFace(IwSurface* surface, BoundingBox& inner, BoundingBox& outer)
{
    BoundingBox in, out;
    double tolerance = 0;
    if (GetBoxBounds(surface, in, out) && SettledTolerance(in, out, tolerance) && in.DiagonalLength() > 10 * tolerance)
    {
        if (CollapseSingularities(surface, out, tolerance) &&
            !(GetBoxBounds(surface, in, out) && SettledTolerance(in, out, tolerance)))
            in.valid = false;
    }
    else
        in.valid = false;
    if (!in.valid)
    {
        inner.valid = outer.valid = false;
        BoundingBox box;
        if (!GetBoundingBox(surface, box))
            return GetRelativeTolerance(surface);
        tolerance = GetRelativeTolerance(box);
        if (surface->GetType() == IW_TYPE_BSPLINE_SURFACE && CollapseSingularities(surface, box, tolerance))
            return GetRelativeTolerance(surface);
        return tolerance;
    }
    inner = in;
    outer = out;
    return tolerance;
}
}

IwBrep* CreateIwBrepFromSurface(IwSurface* surface)
{
    if (!surface)
        return nullptr;
    if (!PassesValidityCheck(surface))
    {
        delete surface;
        return nullptr;
    }
    BoundingBox inner, outer;
    const double tolerance = TuneUpForFace(surface, inner, outer);
    IwBrep* brep = NewIwBrep(nullptr);
    if (!brep)
    {
        delete surface;
        return nullptr;
    }
    brep->SetTolerance(tolerance, 0);
    if (!AddFace(*brep, surface))
    {
        delete brep;
        return nullptr;
    }
    return brep;
}

IwBrep* CreateIwBrepFromSurface(IwSurface* surface, unsigned direction, const std::vector<double>& parameters)
{
    if (parameters.empty() || !surface)
        return CreateIwBrepFromSurface(surface);
    TuneUpSingularities(surface);
    std::vector<IwSurface*> patches;
    SplitSurface(surface, parameters, direction, patches);
    delete surface;
    return CreateIwBrepFromSurfaces(patches);
}

IwBrep* CreateIwBrepFromSurfaces(std::vector<IwSurface*>& surfaces)
{
    if (surfaces.empty())
        return nullptr;
    if (surfaces.size() == 1)
    {
        IwSurface* only = surfaces[0];
        surfaces[0] = nullptr;
        return CreateIwBrepFromSurface(only);
    }
    bool any = false;
    for (IwSurface*& surface : surfaces)
    {
        if (surface && !PassesValidityCheck(surface))
        {
            delete surface;
            surface = nullptr;
        }
        any = any || surface;
    }
    if (!any)
        return nullptr;
    IwBrep* brep = NewIwBrep(nullptr);
    if (!brep)
        return nullptr;
    // The bounds of every surface's box bound the B-rep's box, which often
    // settles its tolerance without a box search over all faces.
    BoundingBox inner, outer;
    bool first = true;
    for (IwSurface*& surface : surfaces)
    {
        if (!surface)
            continue;
        BoundingBox in, out;
        brep->SetTolerance(TuneUpForFace(surface, in, out), 0);
        if (first)
        {
            inner = in;
            outer = out;
            first = false;
        }
        else if (inner.valid && outer.valid && in.valid && out.valid)
        {
            inner.Union(in);
            outer.Union(out);
        }
        else
            inner.valid = false;
        AddFace(*brep, surface);
        surface = nullptr; // consumed, whether or not the kernel made a face of it
    }
    double tolerance = 0;
    if (!(inner.valid && outer.valid && SettledTolerance(inner, outer, tolerance)))
        tolerance = GetRelativeTolerance(brep, false);
    ResetTolerances(brep, tolerance, false);
    SewBrepWithin(brep, tolerance);
    return brep;
}

void SplitSurface(IwSurface* surface, const std::vector<double>& parameters, unsigned direction,
                  std::vector<IwSurface*>& patches)
{
    if (!surface || surface->IsEmpty())
        return;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwExtent1d side = direction == 0 ? domain.u : domain.v;
    double start = side.min;
    for (double parameter : parameters)
    {
        if (!(parameter > start && parameter < side.max))
            break;
        IwSurface* left = Patch(*surface, direction, start, parameter);
        if (!left)
            break;
        patches.push_back(left);
        start = parameter;
    }
    if (IwSurface* last = Patch(*surface, direction, start, side.max))
        patches.push_back(last);
}

void SplitSurfaceAtCreases(IwSurface* surface, std::vector<IwSurface*>& patches)
{
    patches.clear();
    if (!surface)
        return;
    if (surface->GetType() != IW_TYPE_BSPLINE_SURFACE)
    {
        patches.push_back(surface);
        return;
    }
    const auto& bspline = static_cast<const IwBSplineSurface&>(*surface);
    const std::vector<double> inU = Creases(bspline, 0), inV = Creases(bspline, 1);
    std::vector<IwSurface*> columns;
    if (inU.empty())
        columns.push_back(surface);
    else
    {
        SplitSurface(surface, inU, 0, columns);
        delete surface;
    }
    if (inV.empty())
    {
        patches = std::move(columns);
        return;
    }
    for (IwSurface* column : columns)
    {
        SplitSurface(column, inV, 1, patches);
        delete column;
    }
}

void TuneUpSingularities(IwSurface* surface)
{
    if (!surface || surface->GetType() != IW_TYPE_BSPLINE_SURFACE)
        return;
    BoundingBox box;
    if (GetBoundingBox(surface, box))
        CollapseSingularities(surface, box, GetRelativeTolerance(box));
}

bool GetBoundingBox(IwSurface* surface, BoundingBox& box)
{
    box.valid = false;
    IwExtent3d extent;
    if (!surface || surface->CalcBoundingBox(extent) != IW_SUCCESS || !extent.valid)
        return false;
    const BasePoint3D<double> corners[2] = {{extent.min.x, extent.min.y, extent.min.z},
                                            {extent.max.x, extent.max.y, extent.max.z}};
    box.Initialize(corners, 2);
    return true;
}

IwBrep* CreateIwPlane(const BaseParamPlane<double>& frame, double width, double height)
{
    BaseParamPlane<double> placed = frame;
    if (width < 0)
    {
        placed.origin = placed.origin + placed.xaxis * width;
        width = -width;
    }
    if (height < 0)
    {
        placed.origin = placed.origin + placed.yaxis * height;
        height = -height;
    }
    IwSurface* plane = NewPlane(placed, width, height, IwExtent2d{{0, 1}, {0, 1}});
    if (!plane)
        return nullptr;
    IwBrep* brep = NewIwBrep(nullptr);
    if (!brep)
    {
        delete plane;
        return nullptr;
    }
    const BasePoint3D<double> corners[2] = {{0, 0, 0}, {width, height, 0}};
    BoundingBox box;
    box.Initialize(corners, 2);
    brep->SetTolerance(GetRelativeTolerance(box), 0);
    if (!AddFace(*brep, plane))
    {
        delete brep;
        return nullptr;
    }
    return brep;
}

BRep* CreateBRep(IwBrep* brep, const BRep* properties)
{
    BRep::CreateOptions options;
    options.propertiesSource = properties;
    return BRep::Create(brep, options);
}

BRep* CreateBRep(IwSurface* surface)
{
    return BRep::Create(CreateIwBrepFromSurface(surface), {});
}

BRep* CreateBRep(std::vector<IwSurface*>& surfaces)
{
    return BRep::Create(CreateIwBrepFromSurfaces(surfaces), {});
}

CRefPtr<BRep> CreateCappedBRep(IwBrep* brep, bool cap)
{
    BRep::CreateOptions options;
    // Meshes wait until it is known which object is kept.
    options.noMeshes = cap;
    CRefPtr<BRep> object(BRep::Create(brep, options));
    if (!object || !cap)
        return object;
    const std::vector<CRefPtr<Face>>& faces = object->GetFaces();
    if (!(faces.size() == 1 && IsPlanar(faces[0]->GetIwFace())))
    {
        if (BRep* capped = ObjectService::CreatePlanarEndCappedBRep(object))
            return CRefPtr<BRep>(capped);
    }
    object->Update(nullptr);
    return object;
}
