#pragma once

// Points, or a point and its first derivative, of an OCCT curve. B-splines are evaluated from the
// polynomial form of the span that holds the parameter, kept per thread for the
// few curves a thread evaluated last (an edge and its trims in turn), so that a
// run of evaluations along one curve builds each span's form once instead of
// running de Boor's scheme over the poles at every call. The kept forms are
// dropped whenever any kernel geometry changes in place.

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <cstddef>

// All throw Standard_Failure where OCCT's own evaluation does. Points alone cost
// less than points with derivatives, and a run of parameters along one curve
// finds the curve's kept form once.
void CurveD0(const Handle(Geom_Curve) & curve, const double* ts, std::size_t count, gp_Pnt* points);
void CurveD0(const Handle(Geom2d_Curve) & curve, const double* ts, std::size_t count, gp_Pnt2d* points);
void CurveD1(const Handle(Geom_Curve) & curve, double t, gp_Pnt& point, gp_Vec& derivative);
void CurveD1(const Handle(Geom2d_Curve) & curve, double t, gp_Pnt2d& point, gp_Vec2d& derivative);

// Drops the forms this thread keeps, and with them the curves they hold, which would otherwise stay
// alive after everyone else let them go (at the end of a thread's work).
void ReleaseThreadCurveForms();
