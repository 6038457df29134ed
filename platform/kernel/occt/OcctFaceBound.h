#pragma once

// A box sure to hold what BRepBndLib::AddOptimal finds for a face, found without its search: a tight box
// only needs the faces that can widen what is known, and the search of a B-spline face costs milliseconds.

#include <Bnd_Box.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <Geom_BezierSurface.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

// Whether BRepBndLib::AddOptimal takes a face's tight box on a surface of this kind as the union of its
// edges' tight boxes (degenerate edges left out) where the face has edges: every point of such a face lies
// on a straight line between two points of its boundary.
bool OcctBoxedByItsEdges(GeomAbs_SurfaceType type);

// Whether a surface of this kind has a loose box over a parameter rectangle (control points of the
// stretch, or closed forms) that holds every point of the surface there; other kinds are only sampled.
bool OcctLooseBoxHolds(GeomAbs_SurfaceType type);

class OcctFaceBound
{
public:
    // Without `pieces`, a B-spline or Bezier face is bounded by its loose box alone (as a face of other
    // kinds is), which is cheaper to find and only coarser.
    explicit OcctFaceBound(const TopoDS_Face& face, bool pieces = true);

    // False for kinds of surface whose box is not bounded so; such a face is always searched.
    bool Holds() const { return m_holds; }
    // The bound as a whole (void when it does not hold).
    const Bnd_Box& Box() const { return m_box; }
    // Whether the face's tight box cannot reach out of `box`. A B-spline or Bezier face is split where the
    // control points of its pieces reach out, so that a face lying clear of the box's sides is told
    // without its search.
    bool Inside(const Bnd_Box& box) const;

private:
    bool m_holds = false;
    Bnd_Box m_box;
    // How far the tight box may reach beyond the pieces' control points: the search's own margin and the
    // distance of the edges from the surface.
    double m_margin = 0;
    // The face's surface over the face's parameter rectangle, in Bezier pieces.
    std::vector<Handle(Geom_BezierSurface)> m_pieces;
};
