// The degree-1 surface over [0, 1]^2 through four corners, corners[i][j] at (u, v) = (i, j): the plane
// or twisted quad that the B-rep tests build their faces on.
#pragma once

#include "platform/opennurbs/opennurbs.h"

inline ON_NurbsSurface* BilinearPatch(const ON_3dPoint (&corners)[2][2]) {
  auto* s = new ON_NurbsSurface;
  s->Create(3, false, 2, 2, 2, 2);
  s->m_knot[0] = {0, 1};
  s->m_knot[1] = {0, 1};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      double* cv = s->CV(i, j);
      cv[0] = corners[i][j].x, cv[1] = corners[i][j].y, cv[2] = corners[i][j].z;
    }
  return s;
}
