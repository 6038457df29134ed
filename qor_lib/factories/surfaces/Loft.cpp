/*
 * Builds a surface over a row of section curves and turns it into a B-rep. CreateLoft first aligns
 * the sections to a common structure, then adds a section shrunk to a point at either end if
 * asked, and only then makes the surface. Loose lofts use the sections' control points directly as
 * the surface's net, while the other styles go through NLibLoftSurface. Straight lofts are also
 * split at their creases before the B-rep is made. The alignment has to come first, because the
 * loose loft refuses sections whose control point count or degree differ.
 */
#include "factories/surfaces/Loft.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LoftSurface.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/NLib.h"

#include <algorithm>
#include <memory>

namespace
{
// A copy of the section with every control point on the point, so that the loft keeps the sections'
// structure while it narrows to the point.
IwBSplineCurve* CollapsedCopy(const IwBSplineCurve* section, const BasePoint3D<double>& point)
{
    IwBSplineCurve* copy = NewIwBSplineCurve(section);
    // Both failures end as null, which CreateLoft checks once for all sections.
    if (copy && !SetControlPoints(copy, point))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Takes over the surface. With no split parameters the surface is itself the only piece and must
// not be deleted; otherwise the pieces replace it.
IwBrep* BRepFromStraightSurface(IwBSplineSurface* surface, const std::vector<double>& splitParams)
{
    TuneUpSingularities(surface);
    std::vector<IwSurface*> pieces;
    if (splitParams.empty())
        pieces.push_back(surface);
    else
    {
        SplitSurface(surface, splitParams, 1, pieces);
        delete surface;
    }
    std::vector<IwSurface*> parts;
    for (IwSurface* piece : pieces)
    {
        std::vector<IwSurface*> creased;
        SplitSurfaceAtCreases(piece, creased);
        parts.insert(parts.end(), creased.begin(), creased.end());
    }
    return CreateIwBrepFromSurfaces(parts);
}
} // namespace

// Each section becomes one row of control points, so with three or more sections the surface is
// drawn towards the inner ones and need not pass through them.
IwBSplineSurface* CreateLooseLoft(const std::vector<IwBSplineCurve*>& input, bool closed)
{
    std::vector<IwBSplineCurve*> sections(input);
    if (sections.size() < 2 || std::find(sections.begin(), sections.end(), nullptr) != sections.end())
        return nullptr;
    // Wrapping needs three sections to repeat; with fewer the loft is made open.
    closed = closed && sections.size() > 2;
    if (closed)
    {
        // Turned by one and wrapped by three, so that the periodic cubic net closes on itself.
        std::rotate(sections.rbegin(), sections.rbegin() + 1, sections.rend());
        sections.insert(sections.end(), sections.begin(), sections.begin() + 3);
    }
    const long count = long(sections.size());
    // Two sections give degree 1, three give 2, and four or more give 3.
    const long degree = std::min(count - 1, 3L);

    NLibWorkspace workspace;
    const NLibCurve* first = my_create_nlib_curve(sections.front(), workspace);
    if (!first)
        return nullptr;
    NLibSurface net;
    net.countU = count;
    net.countV = first->controlCount;
    net.degreeU = degree;
    net.degreeV = first->degree;
    net.rational = first->rational;
    net.knotsV = first->knots;
    if (closed)
        CreateUniformPeriodicKnotVector(count, degree, net.knotsU);
    else
        CreateUniformKnotVector(count, degree, net.knotsU);
    // Four numbers per control point: three coordinates and the weight.
    net.points.resize(size_t(4 * count * net.countV));
    for (long i = 0; i < count; ++i)
    {
        // The alignment gave every section the first one's structure; one that lacks it is refused.
        const NLibCurve* section = my_create_nlib_curve(sections[size_t(i)], workspace);
        if (!section || section->controlCount != net.countV || section->degree != net.degreeV)
            return nullptr;
        // The section index runs fastest. With four sections, point 2 of section 1 is entry 1 + 4
        // · 2 = 9 and starts at number 36.
        for (long j = 0; j < net.countV; ++j)
            std::copy_n(&section->points[size_t(4 * j)], 4, &net.points[size_t(4 * (i + count * j))]);
    }
    IwBSplineSurface* surface = IwBSplineSurface::CreateFromRecord(*GetIwContext(), net);
    // Only the closed net has periodic knots to clamp. A surface that cannot be clamped is
    // dropped.
    if (surface && closed && !ClampSurface(surface))
    {
        delete surface;
        return nullptr;
    }
    return surface;
}

IwBrep* CreateLoft(const std::vector<Curve*>& sections, const std::vector<CurveOrientationData>& orientations,
                   const BasePoint3D<double>* startPoint, const BasePoint3D<double>* endPoint, LoftStyle_Type style,
                   bool closed, MakeCompatible_Type synch, unsigned long numPoints)
{
    const bool withPoint = startPoint || endPoint;
    // A single section is enough when there is a point to narrow to.
    if (sections.size() < (withPoint ? 1u : 2u) || std::find(sections.begin(), sections.end(), nullptr) != sections.end())
        return nullptr;
    // A loft that ends in a point cannot also close on itself, so the request is ignored then.
    closed = closed && sections.size() >= 3 && !withPoint;

    std::vector<IwBSplineCurve*> splines;
    for (const Curve* section : sections)
        splines.push_back(section->GetJoinedSpline());
    const double tolerance = GetRelativeTolerance(splines, true);

    OwnedCurves aligned;
    std::vector<double> splitParams;
    if (!CreateAlignedCrossSections(std::vector<const Curve*>(sections.begin(), sections.end()), orientations,
                                    tolerance, synch, int(numPoints), aligned.curves, splitParams) ||
        aligned.curves.empty())
        return nullptr;
    // Copied from the aligned neighbour, so the new section matches the rest. A single section A
    // with both points gives three: start point, A, end point.
    if (startPoint)
        aligned.curves.insert(aligned.curves.begin(), CollapsedCopy(aligned.curves.front(), *startPoint));
    if (endPoint)
        aligned.curves.push_back(CollapsedCopy(aligned.curves.back(), *endPoint));
    if (std::find(aligned.curves.begin(), aligned.curves.end(), nullptr) != aligned.curves.end())
        return nullptr;

    IwBSplineSurface* surface = nullptr;
    if (style == LoftStyle_Loose)
        surface = CreateLooseLoft(aligned.curves, closed);
    else
    {
        // Sections A, B, C are passed as A, B, C, A. CreateLooseLoft does its own wrapping, so the
        // repeat belongs to this branch alone.
        if (closed)
            aligned.curves.push_back(NewIwBSplineCurve(aligned.curves.front()));
        surface = NLibLoftSurface(aligned.curves, style == LoftStyle_Straight ? 1 : 3, closed, IW_SP_U, nullptr);
    }
    if (!surface)
        return nullptr;
    // Straight spans can meet at an angle along each inner section, hence the separate route that
    // cuts at creases.
    if (style == LoftStyle_Straight)
        return BRepFromStraightSurface(surface, splitParams);
    return CreateIwBrepFromSurface(surface, 1, splitParams);
}
