// Building B-reps element by element, and the one-face B-rep of a surface.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/opennurbs/ON_Brep.h"

namespace {

// Points this close, relative to their size, are one point.
bool samePoint(const ON_3dPoint& a, const ON_3dPoint& b) {
  // The allowance grows with the coordinates of a: about 1e-9 for a point near (1000, 0, 0). The
  // added 1 keeps it from shrinking to zero at the origin.
  return a.DistanceTo(b) <= 1e-12 * (1 + std::abs(a.x) + std::abs(a.y) + std::abs(a.z));
}

// Curve along one side of a surface's domain, running with the increasing
// parameter: sides 0 south (v = v0), 1 east (u = u1), 2 north (v = v1),
// 3 west (u = u0).  Null for surface classes without exact side curves.
std::unique_ptr<ON_Curve> sideCurve(const ON_Surface& surface, int side) {
  const int dir = side % 2 == 0 ? 0 : 1;  // direction the side runs along
  // East and north lie at the upper end of the parameter that stays fixed along the side, south
  // and west at the lower end.
  const bool high = side == 1 || side == 2;
  if (const ON_NurbsSurface* s = ON_NurbsSurface::Cast(&surface)) {
    const int n = s->m_cv_count[dir];
    auto c = std::make_unique<ON_NurbsCurve>(s->m_dim, s->m_is_rat, s->m_order[dir], n);
    // The outermost row of control points is the side curve only when the surface is clamped
    // across it, which Create checks before it calls this.
    const int fixed = high ? s->m_cv_count[1 - dir] - 1 : 0;
    for (int k = 0; k < n; ++k) {
      const double* cv = dir == 0 ? s->CV(k, fixed) : s->CV(fixed, k);
      // Copies the weight along with the coordinates, so a rational side keeps its exact shape.
      std::copy(cv, cv + s->CVSize(), c->CV(k));
    }
    // With the surface's own knots, a parameter on the side curve is the same parameter on the
    // surface.
    c->m_knot = s->m_knot[dir];
    return c;
  }
  if (ON_PlaneSurface::Cast(&surface)) {
    const ON_Interval u = surface.Domain(0), v = surface.Domain(1);
    const double fixed = high ? (dir == 0 ? v[1] : u[1]) : (dir == 0 ? v[0] : u[0]);
    auto c = dir == 0 ? std::make_unique<ON_LineCurve>(surface.PointAt(u[0], fixed), surface.PointAt(u[1], fixed))
                      : std::make_unique<ON_LineCurve>(surface.PointAt(fixed, v[0]), surface.PointAt(fixed, v[1]));
    const ON_Interval d = surface.Domain(dir);
    // Gives the line the surface's parameter range, as the NURBS sides have through their knots.
    c->SetDomain(d[0], d[1]);
    return c;
  }
  if (const ON_SumSurface* s = ON_SumSurface::Cast(&surface)) {
    // The NURBS form of the curve along the side, the form the surface's own is made of, moved by the base
    // point and the other curve's end. Where the other curve is closed both its ends move the side alike:
    // the two sides are one seam.
    auto c = std::make_unique<ON_NurbsCurve>();
    ON_NurbsCurve across;
    ON_3dPoint start, end;
    // The other curve is clamped so that its first and last control points are its end points,
    // which the shift below relies on.
    if (!s->IsValid() || !s->m_curve[dir]->GetNurbForm(*c) || c->Dimension() != 3 ||
        !s->m_curve[1 - dir]->GetNurbForm(across) || !across.ClampEnd(2) || !across.GetCV(0, start) ||
        !across.GetCV(across.CVCount() - 1, end))
      return nullptr;
    // Using start for both sides of a closed curve makes the two results equal to the last bit.
    // sameCurve compares exactly, so a rounding difference between start and end would otherwise
    // split the seam into two edges.
    const ON_3dPoint shift = s->m_basepoint + (high && !samePoint(start, end) ? end : start);
    for (int k = 0; k < c->CVCount(); ++k) {
      double* cv = c->CV(k);
      // Control points are stored multiplied by their weight, so the shift must be too: x = 4 with
      // weight 0.5 is stored as 2, a shift of 3 adds 1.5, and 3.5 / 0.5 gives 7.
      for (int i = 0; i < 3; ++i) cv[i] += c->Weight(k) * shift[i];
    }
    return c;
  }
  return nullptr;
}

bool isClamped(const ON_NurbsSurface& s) {
  for (int dir = 0; dir < 2; ++dir) {
    const std::vector<double>& k = s.m_knot[dir];
    // A clamped end repeats its knot order - 1 times. Knots do not decrease, so comparing the
    // outer two of that run is enough: for order 4, k[0] with k[2], and the same at the far end.
    const size_t d = static_cast<size_t>(s.m_order[dir] - 2);
    if (k.size() < 2 * (d + 1) || k[0] != k[d] || k[k.size() - 1] != k[k.size() - 1 - d]) return false;
  }
  return true;
}

// A side curve whose control points all coincide is a collapsed side.
bool isPoint(const ON_Curve& c) {
  const ON_NurbsCurve* n = ON_NurbsCurve::Cast(&c);
  // Line curves are never taken as collapsed, so the sides of a plane surface always become edges.
  if (!n) return false;
  ON_3dPoint first, p;
  n->GetCV(0, first);
  // Each point is compared with the first, not with its neighbour, so small steps cannot add up
  // unnoticed.
  for (int i = 1; i < n->CVCount(); ++i)
    if (!n->GetCV(i, p) || !samePoint(first, p)) return false;
  return true;
}

// Same control points and knots: the two sides are one edge (a seam).
bool sameCurve(const ON_Curve& a, const ON_Curve& b) {
  const ON_NurbsCurve* x = ON_NurbsCurve::Cast(&a);
  const ON_NurbsCurve* y = ON_NurbsCurve::Cast(&b);
  // There is no tolerance here: sides that differ by rounding stay two edges. Other curve classes
  // never match, so a plane's opposite sides are never joined.
  return x && y && x->m_cv == y->m_cv && x->m_knot == y->m_knot;
}

// The domain always increases, even when the line runs backwards. On a north side from u = 10 to u
// = 0 with domain 0 to 10, parameter 2 lies at u = 8.
ON_Curve* line2d(double x0, double y0, double x1, double y1, const ON_Interval& domain) {
  auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
  c->ChangeDimension(2);
  c->SetDomain(domain[0], domain[1]);
  return c;
}

}  // namespace

int ON_Brep::AddSurface(ON_Surface* surface) {
  // A refused surface is not stored and stays with the caller.
  if (!surface || surface->Dimension() != 3) return -1;
  m_S.push_back(surface);
  return static_cast<int>(m_S.size()) - 1;
}

int ON_Brep::AddEdgeCurve(ON_Curve* curve) {
  if (!curve || !curve->ChangeDimension(3)) return -1;
  m_C3.push_back(curve);
  return static_cast<int>(m_C3.size()) - 1;
}

int ON_Brep::AddTrimCurve(ON_Curve* curve) {
  if (!curve || !curve->ChangeDimension(2)) return -1;
  m_C2.push_back(curve);
  return static_cast<int>(m_C2.size()) - 1;
}

ON_BrepVertex& ON_Brep::NewVertex(const ON_3dPoint& point, double tolerance) {
  ON_BrepVertex& v = m_V.emplace_back();
  v.m_vertex_index = static_cast<int>(m_V.size()) - 1;
  v.point = point;
  v.m_tolerance = tolerance;
  return v;
}

ON_BrepEdge& ON_Brep::NewEdge(ON_BrepVertex& start, ON_BrepVertex& end, int c3i, const ON_Interval* sub_domain,
                              double tolerance) {
  ON_BrepEdge& e = m_E.emplace_back();
  e.m_edge_index = static_cast<int>(m_E.size()) - 1;
  e.m_c3i = c3i;
  // A bad index or a null curve does not stop the edge from being made; without a sub_domain it
  // then gets a default interval.
  const ON_Curve* curve = c3i >= 0 && static_cast<size_t>(c3i) < m_C3.size() ? m_C3[static_cast<size_t>(c3i)] : nullptr;
  e.m_proxy_domain = sub_domain ? *sub_domain : curve ? curve->Domain() : ON_Interval();
  e.m_domain = e.m_proxy_domain;
  e.m_vi[0] = start.m_vertex_index;
  e.m_vi[1] = end.m_vertex_index;
  e.m_tolerance = tolerance;
  // Only m_E has grown, so both references into m_V still hold. A closed edge, with start and end
  // the same vertex, is listed there twice, once for each end.
  start.m_ei.push_back(e.m_edge_index);
  end.m_ei.push_back(e.m_edge_index);
  return e;
}

ON_BrepFace& ON_Brep::NewFace(int si) {
  ON_BrepFace& f = m_F.emplace_back();
  f.m_face_index = static_cast<int>(m_F.size()) - 1;
  f.m_si = si;
  ON_CreateUuid(f.m_face_uuid);
  return f;
}

ON_BrepLoop& ON_Brep::NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face) {
  ON_BrepLoop& l = m_L.emplace_back();
  l.m_loop_index = static_cast<int>(m_L.size()) - 1;
  l.m_type = type;
  l.m_fi = face.m_face_index;
  if (type == ON_BrepLoop::outer)
    face.m_li.insert(face.m_li.begin(), l.m_loop_index);
  else
    face.m_li.push_back(l.m_loop_index);
  return l;
}

ON_BrepTrim& ON_Brep::NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i) {
  ON_BrepTrim& t = m_T.emplace_back();
  t.m_trim_index = static_cast<int>(m_T.size()) - 1;
  t.m_c2i = c2i;
  if (c2i >= 0 && static_cast<size_t>(c2i) < m_C2.size() && m_C2[static_cast<size_t>(c2i)])
    t.m_proxy_domain = m_C2[static_cast<size_t>(c2i)]->Domain();
  t.m_ei = edge.m_edge_index;
  // The trim's vertices follow its own direction: on an edge from vertex 4 to vertex 7, a reversed
  // trim runs from 7 to 4.
  t.m_vi[0] = edge.m_vi[bRev3d ? 1 : 0];
  t.m_vi[1] = edge.m_vi[bRev3d ? 0 : 1];
  t.m_bRev3d = bRev3d ? 1 : 0;
  t.m_li = loop.m_loop_index;
  edge.m_ti.push_back(t.m_trim_index);
  loop.m_ti.push_back(t.m_trim_index);
  // Must come after the trim has its loop and is in the edge's list, since both are read to find
  // the types. It can also change trims made earlier.
  SetTrimTypes(edge);
  return t;
}

ON_BrepTrim& ON_Brep::NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_Surface::ISO iso, int c2i) {
  ON_BrepTrim& t = m_T.emplace_back();
  t.m_trim_index = static_cast<int>(m_T.size()) - 1;
  t.m_c2i = c2i;
  if (c2i >= 0 && static_cast<size_t>(c2i) < m_C2.size() && m_C2[static_cast<size_t>(c2i)])
    t.m_proxy_domain = m_C2[static_cast<size_t>(c2i)]->Domain();
  // m_ei stays -1, as no edge belongs to a collapsed side; the trim starts and ends at the same
  // vertex.
  t.m_vi[0] = t.m_vi[1] = vertex.m_vertex_index;
  t.m_type = ON_BrepTrim::singular;
  t.m_iso = iso;
  t.m_li = loop.m_loop_index;
  t.m_tolerance[0] = t.m_tolerance[1] = 0;
  loop.m_ti.push_back(t.m_trim_index);
  return t;
}

// One trim of an edge is a boundary; two are mated, or a seam when both lie
// in one face; more make the edge non-manifold, each trim mated.
void ON_Brep::SetTrimTypes(const ON_BrepEdge& edge) {
  auto faceOf = [&](int ti) {
    const int li = m_T[static_cast<size_t>(ti)].m_li;
    return li >= 0 && static_cast<size_t>(li) < m_L.size() ? m_L[static_cast<size_t>(li)].m_fi : -1;
  };
  int type = ON_BrepTrim::mated;
  if (edge.m_ti.size() == 1) type = ON_BrepTrim::boundary;
  if (edge.m_ti.size() == 2 && faceOf(edge.m_ti[0]) == faceOf(edge.m_ti[1])) type = ON_BrepTrim::seam;
  // All trims are set again because a new one changes the others: the first is a boundary when
  // alone, and turns mated once a trim from another face joins it.
  for (int ti : edge.m_ti) m_T[static_cast<size_t>(ti)].m_type = type;
}

bool ON_Brep::Create(ON_Surface*& surface) {
  if (!surface || surface->Dimension() != 3) return false;
  const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(surface);
  if (nurbs && !isClamped(*nurbs)) return false;
  std::array<std::unique_ptr<ON_Curve>, 4> sides;
  // All four curves are made before anything is changed, so a surface without side curves can
  // still be refused with this B-rep intact.
  for (int i = 0; i < 4; ++i)
    if (!(sides[static_cast<size_t>(i)] = sideCurve(*surface, i))) return false;

  // Nothing after this point returns false, so the old contents may go.
  Destroy();
  const ON_Interval u = surface->Domain(0), v = surface->Domain(1);
  const int si = AddSurface(surface);
  surface = nullptr;
  ON_BrepFace& face = NewFace(si);
  const int li = NewLoop(ON_BrepLoop::outer, face).m_loop_index;

  // Corners counter-clockwise from (u0, v0); corners at one point (within
  // rounding: a closed curve's ends) share a vertex.
  const double cu[4] = {u[0], u[1], u[1], u[0]}, cv[4] = {v[0], v[0], v[1], v[1]};
  int corner[4];
  // On a surface closed in u, corners 0 and 1 coincide, as do 2 and 3, so corner becomes {0, 0, 1,
  // 1} and two vertices are made.
  for (int i = 0; i < 4; ++i) {
    const ON_3dPoint p = m_S[static_cast<size_t>(si)]->PointAt(cu[i], cv[i]);
    corner[i] = -1;
    for (int j = 0; j < i && corner[i] < 0; ++j)
      if (samePoint(m_V[static_cast<size_t>(corner[j])].point, p)) corner[i] = corner[j];
    if (corner[i] < 0) corner[i] = NewVertex(p, 0.0).m_vertex_index;
  }
  // The loop runs south and east with the parameters, north and west
  // against them.
  const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
  int sideEdge[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const bool reversed = i >= 2;
    const int a = i, b = (i + 1) % 4;
    const int c2i = AddTrimCurve(line2d(cu[a], cv[a], cu[b], cv[b], m_S[static_cast<size_t>(si)]->Domain(i % 2)));
    ON_BrepLoop& loop = m_L[static_cast<size_t>(li)];
    // The side still needs its 2D curve to close the loop in the parameter plane, but it gets no
    // edge, and its 3D curve is freed with sides.
    if (isPoint(*sides[static_cast<size_t>(i)])) {
      NewSingularTrim(m_V[static_cast<size_t>(corner[a])], loop, iso[i], c2i);
      continue;
    }
    // The opposite side may be the same curve: a closed surface's seam.
    const int opposite = (i + 2) % 4;
    // Only north and west can find a match, as their opposites come first. The earlier curve is
    // read from m_C3 because sides gave it up when the edge was made. On a tube closed in u, west
    // reuses east's edge and both trims become a seam.
    int ei = sideEdge[opposite] >= 0 && sameCurve(*sides[static_cast<size_t>(i)],
                                                  *m_C3[static_cast<size_t>(m_E[static_cast<size_t>(sideEdge[opposite])].m_c3i)])
                 ? sideEdge[opposite]
                 : -1;
    if (ei < 0) {
      // The edge runs as its curve does, with the increasing parameter, while north and west trims
      // run against it. Their edge therefore starts at the corner where the trim ends.
      const int start = reversed ? corner[b] : corner[a], end = reversed ? corner[a] : corner[b];
      const int c3i = AddEdgeCurve(sides[static_cast<size_t>(i)].release());
      ei = NewEdge(m_V[static_cast<size_t>(start)], m_V[static_cast<size_t>(end)], c3i, nullptr, 0.0).m_edge_index;
    }
    sideEdge[i] = ei;
    ON_BrepTrim& t = NewTrim(m_E[static_cast<size_t>(ei)], reversed, m_L[static_cast<size_t>(li)], c2i);
    t.m_iso = iso[i];
  }
  SetTrimTolerances();
  SetBoundingBox();
  return true;
}

bool ON_Brep::SetTrimTolerances(bool bLazy) {
  auto endPoint = [&](const ON_BrepTrim& t, int end, ON_3dPoint& p) {
    const ON_Curve* c = t.m_c2i >= 0 && static_cast<size_t>(t.m_c2i) < m_C2.size() ? m_C2[static_cast<size_t>(t.m_c2i)] : nullptr;
    if (!c) return false;
    // Measured at the ends of the part the trim uses, which need not be the ends of the curve.
    p = c->PointAt(t.m_proxy_domain[end]);
    return true;
  };
  bool ok = true;
  for (const ON_BrepLoop& l : m_L) {
    const size_t n = l.m_ti.size();
    for (size_t k = 0; k < n; ++k) {
      ON_BrepTrim& t = m_T[static_cast<size_t>(l.m_ti[k])];
      // When just one of the two is unset, both are computed again.
      if (bLazy && t.m_tolerance[0] != ON_UNSET_VALUE && t.m_tolerance[1] != ON_UNSET_VALUE) continue;
      // The loop is cyclic: with four trims, trim 0 follows trim 3. A single trim is its own
      // neighbour, so its start is compared with its own end.
      const ON_BrepTrim& prev = m_T[static_cast<size_t>(l.m_ti[(k + n - 1) % n])];
      const ON_BrepTrim& next = m_T[static_cast<size_t>(l.m_ti[(k + 1) % n])];
      ON_3dPoint start, end, prevEnd, nextStart;
      if (!endPoint(t, 0, start) || !endPoint(t, 1, end) || !endPoint(prev, 1, prevEnd) || !endPoint(next, 0, nextStart)) {
        // A missing curve also leaves the trims on either side of it unset here, but the rest are
        // still computed.
        ok = false;
        continue;
      }
      // A u gap of 0.01 at the start and 0.02 at the end gives m_tolerance[0] = 0.02.
      for (int d = 0; d < 2; ++d)
        t.m_tolerance[d] = std::max(std::abs(start[d] - prevEnd[d]), std::abs(end[d] - nextStart[d]));
    }
  }
  return ok;
}

bool ON_Brep::SetTrimIsoFlags() {
  bool ok = true;
  for (ON_BrepTrim& t : m_T) {
    const ON_Curve* c = t.m_c2i >= 0 && static_cast<size_t>(t.m_c2i) < m_C2.size() ? m_C2[static_cast<size_t>(t.m_c2i)] : nullptr;
    const ON_Surface* s = nullptr;
    if (t.m_li >= 0 && static_cast<size_t>(t.m_li) < m_L.size()) {
      const int fi = m_L[static_cast<size_t>(t.m_li)].m_fi;
      if (fi >= 0 && static_cast<size_t>(fi) < m_F.size()) {
        const int si = m_F[static_cast<size_t>(fi)].m_si;
        if (si >= 0 && static_cast<size_t>(si) < m_S.size()) s = m_S[static_cast<size_t>(si)];
      }
    }
    ON_NurbsCurve n;
    if (!c || !s || c->GetNurbForm(n) == 0) {
      // Such a trim keeps the flag it had, and the others are still marked.
      ok = false;
      continue;
    }
    t.m_iso = ON_Surface::not_iso;
    for (int dir = 0; dir < 2; ++dir) {
      const ON_Interval d = s->Domain(dir);
      const double tol = 1e-12 * (std::abs(d[0]) + std::abs(d[1]) + 1);
      bool constant = true;
      ON_3dPoint first, p;
      n.GetCV(0, first);
      // If all control points share a coordinate, so does the whole curve, so no points on it need
      // sampling.
      for (int i = 1; i < n.CVCount() && constant; ++i) constant = n.GetCV(i, p) && std::abs(p[dir] - first[dir]) <= tol;
      if (!constant) continue;
      // Constant u: a west or east side, else an interior x-iso.
      const bool low = std::abs(first[dir] - d[0]) <= tol, high = std::abs(first[dir] - d[1]) <= tol;
      t.m_iso = dir == 0 ? (low ? ON_Surface::W_iso : high ? ON_Surface::E_iso : ON_Surface::x_iso)
                         : (low ? ON_Surface::S_iso : high ? ON_Surface::N_iso : ON_Surface::y_iso);
      // u is tried first, so a curve constant in both directions is marked by its u value.
      break;
    }
  }
  return ok;
}

void ON_Brep::SetBoundingBox() { m_bbox = BoundingBox(); }
