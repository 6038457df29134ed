/*
 * Packs both coordinate triples into points and compares them at tolerance 1e-13.
 */
#include "curves/coincide.h"

#include "numerics/geom.h"

int points_coincide(double ax, double ay, double az, double bx, double by, double bz)
{
    return points_coincide_tol(1e-13, point3_make(ax, ay, az), point3_make(bx, by, bz));
}
