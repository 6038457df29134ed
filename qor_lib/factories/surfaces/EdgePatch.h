#pragma once

// The N-sided fill of a loop of naked edges: a transfinite surface over a regular n-gon in a parameter
// plane, each point a weighted blend of the side curves pushed off their edges away from their faces (by
// the bulge), then fitted as n bicubic patches, one per side, with tangent constraints along the boundary
// and the seams between them.  Any thread; kernel objects in the calling thread's context.

#include "kernel/NLibFitting.h"
#include "runtime/Point.h"

#include <vector>

class IwBSplineCurve;
class IwCurve;
class IwEdge;
class IwSurface;
struct CurveCluster;

using Point2 = BasePoint2D<double>;
using Point3 = BasePoint3D<double>;

class EdgePatch
{
public:
    // The side curves from the edges (one per side, in loop order; reversed where flagged), the polygon
    // and the cross-boundary scale.
    EdgePatch(const std::vector<const IwEdge*>& edges, const std::vector<bool>& reversedFlags,
              const std::vector<const IwBSplineCurve*>& edgeCurves, double bulge);
    ~EdgePatch();
    EdgePatch(const EdgePatch&) = delete;
    EdgePatch& operator=(const EdgePatch&) = delete;

    size_t GetSideCount() const { return m_Sides.size(); }
    bool IsValid() const;
    const Point2& GetCorner(size_t i) const { return m_Corners[i]; }
    double GetWidth() const { return m_Width; }
    double GetCrossBoundaryScale() const { return m_Scale; }

    double GetDistParam(size_t i, const Point2& uv) const;
    double GetBoundaryParam(size_t i, const Point2& uv) const;
    Point3 EvaluateEdgePoint(size_t i, double t) const;
    Point3 EvaluateEdgeTangent(size_t i, double t) const;
    Point3 EvaluateEdgeCrossBoundary(size_t i, double t) const;
    Point3 EvaluateEdgeInterpolant(size_t i, double t, double d) const;
    double GetBlendFactor(size_t i, const Point2& uv) const;
    Point3 EvaluatePoint(const Point2& uv) const;
    bool IsInsidePolygon(const Point2& uv) const;

    Point2 GetPolygonalUVTriangular(size_t i, const Point2& sv) const;
    Point2 GetPolygonalUVParallelogram(size_t i, const Point2& st) const;
    // Whether the faces beyond the edges meet at every corner within 10 degrees.
    bool CalcAreEdgeSurfacesG1() const;
    // The unit normal of the face beyond side i's edge at the edge's point nearest to the point.
    Point3 GetSurfaceNormal(size_t i, const Point3& point) const;

private:
    void Initialize();
    size_t Previous(size_t i) const { return (i + m_Sides.size() - 1) % m_Sides.size(); }
    size_t Next(size_t i) const { return (i + 1) % m_Sides.size(); }

    struct Side
    {
        const IwEdge* edge = nullptr;
        const IwBSplineCurve* edgeCurve = nullptr; // the edge in 3D, running with the edge
        IwBSplineCurve* curve = nullptr;           // owned, over [0, 1], running along the polygon's side
        const IwSurface* surface = nullptr;        // of the edge's face
        const IwCurve* uvCurve = nullptr;          // the edge in the face's parameter plane, when known
        double direction = 1;                      // +1 when the face's same-side use runs with the edge
        std::vector<Point3> binormals;             // unit, into the face, at equal steps of the side's t
    };
    Point3 BinormalFromKernel(const Side& side, double t) const;
    static Point3 NormalOnEdge(const Side& side, const Point3& point);
    std::vector<Side> m_Sides;
    std::vector<Point2> m_Corners;
    double m_Bulge = 1;
    double m_Width = 2;
    double m_Scale = 0;
};

// Row parameter j of m: 0, a quarter and a half of the first regular step, then regular steps to 1.
double GetVParam(size_t j, size_t m);
// The tangent with its component along the normal removed, made unit (a zero vector stays zero).
Point3 AlignTangentToNormal(const Point3& tangent, const Point3& normal);
// One bicubic surface per side of the patch (appended to `surfaces`, the caller's), nU points along each
// side and nV + 2 rows towards the centre.  Nothing for fewer than 3 sides.
void BuildEdgePatch(const EdgePatch& patch, size_t nU, size_t nV, std::vector<IwSurface*>& surfaces);
