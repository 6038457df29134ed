// Rotations in the curve code's 9-value layout: the images of the x, y and
// z axes, one after another; v maps to v.x R(x) + v.y R(y) + v.z R(z).
#pragma once

#include "numerics/geom.h"

// The right-handed rotation by angle about the unit vector axis.
void rotation_matrix_axis_angle(double out9[9], double angle, point3 axis);
// The rotation that turns the direction of u into the direction of v.
void rotation_to_axis(double out9[9], point3 u, point3 v);
point3 rotation_apply(const double r[9], point3 v);
// The rotation by angle about the x (k = 0), y (1) or z (2) axis.  An angle
// of exactly 0 gives the identity for any k; another k leaves out9 as it is.
void rotation_matrix_coord_axis(int k, double out9[9], double angle);

// Rotates the end data of a planar curve segment into the frame of its
// plane: p0 stays, p1 becomes the rotated chord, t0 and t1 (the start tangent
// and the negated end tangent) and, when given, the two extra vectors are
// rotated.  In that frame the plane is y = 0 and the chord and the tangents
// sit symmetrically about the x axis; out9 receives the rotation.
void conic_setup_frame(point3* p0, point3* p1, point3* t0, point3* t1, point3* extra, double out9[9],
                       point3 normal);
