#pragma once

// The cross sections of a blend surface between two B-rep edges: each one runs from a point on the first
// edge to the matching point on the second, leaving and entering the faces across the edges along their
// tangent planes (G1), with their normal curvature there (G2) and its rate of change (G3).  The blend
// sweeper hands them to the kernel's rail sweeper, which skins them into the blend surface.

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwSurfaceSweeper.h"
#include "runtime/Point.h"

#include <optional>
#include <vector>

class IwBSplineCurve;
class IwCurve;
class IwEdge;
class IwFace;
class IwSurface;

using Vector3 = BasePoint3D<double>;

// The curvature vector of the surface along the direction at a point, from its first and second
// derivatives (Su, Sv, Suu, Suv, Svv): the normal curvature II(D, D) / I(D, D) along the unit normal.
// Zero when the direction does not lie in the tangent plane or the derivatives span none.
Vector3 NormalCurvature(const IwVector3d derivatives[5], const Vector3& direction);

// The third derivative of the surface's normal section along the direction at the point (parameters uv,
// first and second derivatives given), run at unit speed: k' N - k^2 D, with k its curvature and D the unit
// direction. The surface's third derivatives come from differences of its second ones. None where the
// derivatives span no plane or the surface cannot be evaluated around the point.
std::optional<Vector3> NormalSectionThirdDerivative(const IwSurface& surface, const IwPoint2d& uv,
                                                    const IwVector3d derivatives[5], const Vector3& direction);

// The section from P1 to P2: a Bezier curve whose end tangents point along D1 and D2 with the length
// bulge x |P2 - P1|; with two derivative vectors, the end curvature vectors K1 and K2 (degree 5); with four,
// also the third derivatives J1 and J2 at unit speed (degree 7); else degree 3. Null for coincident points,
// a zero direction or another count of vectors.
IwBSplineCurve* CreateBlend(double bulge, const Vector3& p1, const Vector3& p2, Vector3 d1, Vector3 d2,
                            const std::vector<Vector3>& derivatives);

// One side of a blend: an edge, the face it is taken on, and how the blend's rail runs along it.
struct BlendSide
{
    const IwEdge* edge = nullptr;
    // The face's surface and the edge's curve in its parameter plane, running with the edge.
    const IwSurface* surface = nullptr;
    const IwCurve* trim = nullptr;
    // +1 when the face lies to the left of the edge's direction about the surface normal, −1 to the right.
    double interiorSide = 1;
    // The rail runs against the edge.
    bool reversed = false;
    // The stretch of the edge the rail covers, as fractions of its interval in the rail's direction.
    double from = 0, to = 1;
};

// The side of a blend on the edge's first face (or the given one); false for an edge without a face or
// without its curve in the face's parameter plane.
bool GetBlendSide(const IwEdge* edge, bool reversed, BlendSide& side, const IwFace* face = nullptr);

// Sections between two edges at rail parameters running over [0, 1] along both stretches: G1 (1), G2 (2)
// or G3 (3).
// With a direction, each section leaves and enters the faces within the plane through its two ends that
// holds the direction, so that G1 sections are planar.
class BlendSweeper : public IwSurfaceSweeper
{
public:
    BlendSweeper(const BlendSide& first, const BlendSide& second, int continuity, double bulge,
                 const std::optional<Vector3>& direction)
        : m_Sides{first, second}, m_Continuity(continuity), m_Bulge(bulge), m_Direction(direction)
    {
    }
    IwStatus SweepProfile(IwContext& context, const std::vector<double>& parameters,
                          std::vector<IwBSplineCurve*>& sections) override;

private:
    BlendSide m_Sides[2];
    int m_Continuity;
    double m_Bulge;
    std::optional<Vector3> m_Direction;
};
