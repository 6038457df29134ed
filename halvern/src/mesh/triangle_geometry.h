// Angles of triangles and between triangles, for the mesh cleaning.
#pragma once

// The cosine of the angle at each corner, clamped to [-1, 1]; a corner on a
// zero-length side gets a non-finite value, which callers pass over.  When
// sides is not null it receives |p1 - p0|, |p2 - p1| and |p0 - p2|.
void triangle_angle_cosines(double cosines[3], const double p0[3], const double p1[3], const double p2[3],
                            double sides[3]);
// The smallest finite angle of the triangle, +infinity when none is finite.
double triangle_min_angle(const double p0[3], const double p1[3], const double p2[3]);
// The angle in [0, pi] between the perpendiculars dropped from r and from s
// onto the line pq: pi for two unfolded coplanar triangles on the edge pq.
// NaN when either perpendicular is shorter than 1e-13.
double edge_dihedral_angle(const double p[3], const double q[3], const double r[3], const double s[3]);
