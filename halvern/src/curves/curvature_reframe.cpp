#include "curves/curvature_reframe.h"

void curvature_reframe(double out[3], const double change[4], const double tensor[3])
{
    // H' = C H C^T with C = [c1 c2] (columns).
    const double r = tensor[0], s = tensor[1], t = tensor[2];
    const double a = change[0], b = change[2]; // first row of C
    const double c = change[1], d = change[3]; // second row
    const double hr0 = r * a + s * b, hr1 = s * a + t * b; // H times the first row
    const double hs0 = r * c + s * d, hs1 = s * c + t * d; // H times the second row
    out[0] = a * hr0 + b * hr1;
    out[1] = c * hr0 + d * hr1;
    out[2] = c * hs0 + d * hs1;
}
