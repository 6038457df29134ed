#pragma once

// What the corner fills of blends share (IwBlendCorner.cpp, IwBlendCornerPatches.cpp): the limits their
// checks hold them to, and how a new surface is turned to face as the patch it replaces did.

#include "platform/kernel/IwTopology.h"

#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <optional>

namespace IwBlendCorners
{
// Normals across a patch's boundary agree within 0.1 degrees; curvatures within 1 % of the largest
// curvature around it (of its size's inverse where the faces around are flat).
constexpr double c_NormalRadians = 0.1 * M_PI / 180;
constexpr double c_CurvatureShare = 0.01;

inline const IwFace* FaceOf(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use->GetLoopuse();
    return loopuse && loopuse->GetFaceuse() ? loopuse->GetFaceuse()->GetFace() : nullptr;
}

// Where the face's own trim of the edge lies at the fraction of the way from the vertex; none without a trim.
std::optional<gp_Pnt2d> TrimPoint(const IwEdge& edge, const IwFace& face, const IwVertex* from, double fraction);

// The surface's normal (not unit) at (u, v).
gp_Vec NormalAt(const Handle(Geom_Surface)& surface, double u, double v);

// The new surface turned, where it must be, to face the way the patch's old surface did at a point on both:
// the face's uses and its loops' sense rely on that. The point's feet on each are sought from `nearMade` and
// `nearBefore` first where the caller knows about where they lie. Null when the point cannot be projected
// onto them.
Handle(Geom_Surface) FacingAsBefore(const Handle(Geom_Surface)& made, const Handle(Geom_Surface)& before,
                                    const gp_Pnt& point, const std::optional<gp_Pnt2d>& nearMade = std::nullopt,
                                    const std::optional<gp_Pnt2d>& nearBefore = std::nullopt);
// The same for the new surface's own point at `onMade`, which needs no projection onto it.
Handle(Geom_Surface) FacingAsBeforeAt(const Handle(Geom_Surface)& made, const gp_Pnt2d& onMade,
                                      const Handle(Geom_Surface)& before,
                                      const std::optional<gp_Pnt2d>& nearBefore = std::nullopt);
} // namespace IwBlendCorners
