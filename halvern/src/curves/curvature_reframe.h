// A vertex's curvature tensor carried into a new tangent frame.
#pragma once

// tensor = (r, s, t), the symmetric form [[r, s], [s, t]] in the old tangent
// frame; change = (c1x, c1y, c2x, c2y), the images of the old first and
// second tangent axes written in the new frame.  out may alias tensor.
void curvature_reframe(double out[3], const double change[4], const double tensor[3]);
