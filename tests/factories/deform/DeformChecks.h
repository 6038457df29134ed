#pragma once

// How far a deformation command's result strays from the exact deformation of its original: a dense
// sample of the original's faces and edges (or curve segments), carried through the exact map, measured
// against the result by OCCT's closest points.

#include "factories/deform/SpaceDeformer.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace deform_checks
{
using PointMap = std::function<BasePoint3D<double>(const BasePoint3D<double>&)>;

inline gp_Pnt Mapped(const PointMap& map, const gp_Pnt& p)
{
    const BasePoint3D<double> q = map({p.X(), p.Y(), p.Z()});
    return {q.x, q.y, q.z};
}

// The distance to each face's surface within its parameter box, by one projector per face made on its
// first use: the projector's sampling grid, most of a projection's cost, then serves every point.
class SurfaceDistances
{
public:
    explicit SurfaceDistances(const TopTools_IndexedMapOfShape& faces)
        : m_faces(faces), m_projectors(static_cast<size_t>(faces.Extent()))
    {
    }
    double operator()(int index, const gp_Pnt& p)
    {
        std::unique_ptr<GeomAPI_ProjectPointOnSurf>& projector = m_projectors[static_cast<size_t>(index - 1)];
        if (!projector)
        {
            const TopoDS_Face face = TopoDS::Face(m_faces(index));
            double u0, u1, v0, v1;
            BRepTools::UVBounds(face, u0, u1, v0, v1);
            projector = std::make_unique<GeomAPI_ProjectPointOnSurf>();
            projector->Init(BRep_Tool::Surface(face), u0, u1, v0, v1);
        }
        projector->Perform(p);
        return projector->NbPoints() > 0 ? projector->LowerDistance() : std::numeric_limits<double>::infinity();
    }

private:
    const TopTools_IndexedMapOfShape& m_faces;
    std::vector<std::unique_ptr<GeomAPI_ProjectPointOnSurf>> m_projectors;
};

inline double DistanceToCurveOf(const TopoDS_Edge& edge, const gp_Pnt& p)
{
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return std::numeric_limits<double>::infinity();
    GeomAPI_ProjectPointOnCurve projection(p, curve, first, last);
    double distance = std::min(p.Distance(curve->Value(first)), p.Distance(curve->Value(last)));
    if (projection.NbPoints() > 0)
        distance = std::min(distance, projection.LowerDistance());
    return distance;
}

// The distance to the element of the result at the same index (deformation keeps the topology), or to
// the nearest of all when that one is farther (so that a different order costs time, not truth);
// `distance` takes an element's index in the result.
template <class Distance>
double DistanceToMatching(const TopTools_IndexedMapOfShape& result, int index, const gp_Pnt& p,
                          Distance&& distance, double tolerance)
{
    double best = index <= result.Extent() ? distance(index, p) : std::numeric_limits<double>::infinity();
    for (int k = 1; k <= result.Extent() && best > tolerance; ++k)
        best = std::min(best, distance(k, p));
    return best;
}

// The largest distance from the original's faces (an n by n grid over each face's parameter box) and edges
// (n + 1 points each), mapped, to the result.
inline double LargestDeviation(const TopoDS_Shape& original, const TopoDS_Shape& result, const PointMap& map,
                               double tolerance, int n = 8)
{
    TopTools_IndexedMapOfShape originalFaces, resultFaces, originalEdges, resultEdges;
    TopExp::MapShapes(original, TopAbs_FACE, originalFaces);
    TopExp::MapShapes(result, TopAbs_FACE, resultFaces);
    TopExp::MapShapes(original, TopAbs_EDGE, originalEdges);
    TopExp::MapShapes(result, TopAbs_EDGE, resultEdges);
    SurfaceDistances toFaces(resultFaces);
    const auto toEdges = [&resultEdges](int k, const gp_Pnt& p)
    { return DistanceToCurveOf(TopoDS::Edge(resultEdges(k)), p); };
    double largest = 0;
    for (int i = 1; i <= originalFaces.Extent(); ++i)
    {
        const TopoDS_Face face = TopoDS::Face(originalFaces(i));
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
            {
                const gp_Pnt p =
                    surface->Value(u0 + (u1 - u0) * (a + 0.5) / n, v0 + (v1 - v0) * (b + 0.5) / n);
                largest = std::max(largest, DistanceToMatching(resultFaces, i, Mapped(map, p), toFaces, tolerance));
            }
    }
    for (int i = 1; i <= originalEdges.Extent(); ++i)
    {
        const TopoDS_Edge edge = TopoDS::Edge(originalEdges(i));
        double first, last;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull())
            continue;
        for (int k = 0; k <= n; ++k)
        {
            const gp_Pnt p = curve->Value(first + (last - first) * k / n);
            largest = std::max(largest, DistanceToMatching(resultEdges, i, Mapped(map, p), toEdges, tolerance));
        }
    }
    return largest;
}

// The same for curves, segment by segment (the result must keep the segment count).
inline double LargestDeviation(const Curve& original, const Curve& result, const PointMap& map, int n = 32)
{
    double largest = 0;
    for (size_t s = 0; s < original.GetSegmentCount() && s < result.GetSegmentCount(); ++s)
    {
        const IwCurveGeometry& from = OcctGeometry(*original.GetSegment(s)->GetCurve());
        const IwCurveGeometry& to = OcctGeometry(*result.GetSegment(s)->GetCurve());
        for (int k = 0; k <= n; ++k)
        {
            const double t = from.interval.min + from.interval.GetLength() * k / n;
            const gp_Pnt q = Mapped(map, from.curve3d->Value(t));
            GeomAPI_ProjectPointOnCurve projection(q, to.curve3d, to.interval.min, to.interval.max);
            double distance = std::min(q.Distance(to.curve3d->Value(to.interval.min)),
                                       q.Distance(to.curve3d->Value(to.interval.max)));
            if (projection.NbPoints() > 0)
                distance = std::min(distance, projection.LowerDistance());
            largest = std::max(largest, distance);
        }
    }
    return largest;
}
// The deformer's local map at p against central differences of its positions, within the tolerance
// relative to each difference's size (at least 1); the map's rows are returned.
inline void ExpectDerivativesFollowPositions(IwSpaceDeformer& deformer, const BasePoint3D<double>& p,
                                             double tolerance, const std::string& what,
                                             BasePoint3D<double> rows[3] = nullptr)
{
    IwVector3d q, d[3];
    deformer.DeformPointDer(ToIwVector(p), q, d[0], d[1], d[2]);
    const double h = 1e-5;
    for (int axis = 0; axis < 3; ++axis)
    {
        BasePoint3D<double> step{0, 0, 0};
        (axis == 0 ? step.x : axis == 1 ? step.y : step.z) = h;
        const BasePoint3D<double> difference = (ToPoint(deformer.DeformPoint(ToIwVector(p + step))) -
                                                ToPoint(deformer.DeformPoint(ToIwVector(p - step)))) /
                                               (2 * h);
        EXPECT_LT((ToPoint(d[axis]) - difference).Length(), tolerance * std::max(1.0, difference.Length()))
            << what << ": axis " << axis << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
        if (rows)
            rows[axis] = ToPoint(d[axis]);
    }
}
} // namespace deform_checks
