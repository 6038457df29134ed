#pragma once
// Circular arcs and straight lines as plain values: the arc of an angular
// dimension, and what it is intersected with.
#include "platform/opennurbs/ON_Base.h"

class ON_NurbsCurve;

struct ON_Line {
  ON_3dPoint from, to;
  ON_Line() = default;
  ON_Line(const ON_3dPoint& a, const ON_3dPoint& b) : from(a), to(b) {}
  // from at 0, to at 1.
  ON_3dPoint PointAt(double t) const { return from + t * (to - from); }
};

// The part of a circle in a plane, centred at the plane's origin, from the
// angle m_angle[0] to m_angle[1] (radians, counter-clockwise about the
// plane's z axis from its x axis).  Its parameter is the angle.
class ON_Arc {
public:
  ON_Arc() = default;
  // The arc from angle 0 to the given angle.
  ON_Arc(const ON_Plane& plane, double radius, double angle_radians);

  bool IsValid() const;
  ON_3dPoint Center() const { return plane.origin; }
  double Radius() const { return radius; }
  ON_Interval Domain() const { return m_angle; }
  ON_3dPoint PointAt(double t) const;
  ON_3dPoint StartPoint() const { return PointAt(m_angle[0]); }
  ON_3dPoint EndPoint() const { return PointAt(m_angle[1]); }
  ON_3dPoint MidPoint() const { return PointAt(m_angle.ParameterAt(0.5)); }
  // The angle of the arc's point nearest to p; false for an invalid arc.
  bool ClosestPointTo(const ON_3dPoint& p, double* t) const;
  // Rational quadratic NURBS form over the arc's angle interval: 2 on
  // success, 0 for an invalid arc.
  int GetNurbForm(ON_NurbsCurve& nurbs) const;

  ON_Plane plane;
  double radius = 1.0;
  ON_Interval m_angle{0.0, 6.283185307179586};
};

// Points where a plane meets an arc: 0, 1 or 2 (each on the arc), or 3 when
// the arc lies in the plane (no points given).
int ON_Intersect(const ON_Plane& plane, const ON_Arc& arc, ON_3dPoint& point0, ON_3dPoint& point1);

// Points where the infinite line through the segment meets an arc: 0, 1 or
// 2, with the points' parameters on the line (0 at from, 1 at to).  A line
// that leaves the arc's plane meets it at most at its crossing point.
int ON_Intersect(const ON_Line& line, const ON_Arc& arc, double* line_t0, ON_3dPoint& arc_point0, double* line_t1,
                 ON_3dPoint& arc_point1);
