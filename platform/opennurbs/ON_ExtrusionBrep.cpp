// The B-rep form of an extrusion: one side face per profile segment on a
// NURBS surface of degree 1 along the path, and planar caps trimmed by the
// profiles.  Mitered ends cut the sides in the miter planes, where the
// caps then lie.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Extrusion.h"

namespace {

// The part of a curve between control points first and last, where
// knots of full multiplicity make the curve pass through both.
std::unique_ptr<ON_NurbsCurve> piece(const ON_NurbsCurve& c, int first, int last) {
  auto p = std::make_unique<ON_NurbsCurve>(c.Dimension(), c.IsRational(), c.Order(), last - first + 1);
  for (int i = first; i <= last; ++i) std::copy(c.CV(i), c.CV(i) + c.CVSize(), p->CV(i - first));
  p->m_knot.assign(c.m_knot.begin() + first, c.m_knot.begin() + last + c.Degree());
  return p;
}

// Whether control points first..last lie on one line.
bool straight(const ON_NurbsCurve& c, int first, int last) {
  ON_3dPoint p0, p1, q;
  c.GetCV(first, p0);
  c.GetCV(last, p1);
  ON_3dVector along = p1 - p0;
  if (!along.Unitize()) return false;
  for (int i = first + 1; i < last; ++i) {
    c.GetCV(i, q);
    const ON_3dVector off = (q - p0) - ON_DotProduct(q - p0, along) * along;
    if (off.Length() > 1e-12 * (1 + (q - p0).Length())) return false;
  }
  return true;
}

// A curve gives a piece per smooth stretch: it is split where it passes
// through a control point (interior knots of full multiplicity) and
// either turns by more than a degree or goes from a straight stretch to a
// bent one.
void splitAtKinks(std::unique_ptr<ON_NurbsCurve> c, std::vector<std::unique_ptr<ON_NurbsCurve>>& out) {
  const int d = c->Degree();
  // Control points the curve passes through, ends included.
  std::vector<int> on{0};
  for (int a = 1; a + d - 1 < c->KnotCount() - d && a + 1 < c->CVCount(); ++a)
    if (c->Knot(a) == c->Knot(a + d - 1) && c->Knot(a - 1) != c->Knot(a) && c->Knot(a + d) != c->Knot(a)) on.push_back(a);
  on.push_back(c->CVCount() - 1);
  const double cosTurn = std::cos(M_PI / 180);
  int first = 0;
  for (size_t k = 1; k + 1 < on.size(); ++k) {
    const int a = on[k];
    ON_3dPoint p0, p1, p2;
    c->GetCV(a - 1, p0);
    c->GetCV(a, p1);
    c->GetCV(a + 1, p2);
    ON_3dVector in = p1 - p0, onward = p2 - p1;
    const bool turns = !in.Unitize() || !onward.Unitize() || ON_DotProduct(in, onward) < cosTurn;
    if (!turns && straight(*c, on[k - 1], a) == straight(*c, a, on[k + 1])) continue;
    out.push_back(piece(*c, first, a));
    first = a;
  }
  out.push_back(first == 0 ? std::move(c) : piece(*c, first, c->CVCount() - 1));
}

// The pieces of a profile that get a side face each: the segments of
// polycurves and the lines of polylines, as 2D NURBS curves.
bool appendSegments(const ON_Curve& c, std::vector<std::unique_ptr<ON_NurbsCurve>>& out) {
  if (const ON_PolyCurve* poly = ON_PolyCurve::Cast(&c)) {
    for (int i = 0; i < poly->Count(); ++i)
      if (!poly->SegmentCurve(i) || !appendSegments(*poly->SegmentCurve(i), out)) return false;
    return true;
  }
  if (const ON_PolylineCurve* pl = ON_PolylineCurve::Cast(&c);
      pl && pl->PointCount() > 2 && pl->m_t.size() == pl->m_pline.size()) {
    for (int i = 0; i + 1 < pl->PointCount(); ++i) {
      ON_LineCurve line(pl->m_pline[static_cast<size_t>(i)], pl->m_pline[static_cast<size_t>(i) + 1]);
      if (!line.SetDomain(pl->m_t[static_cast<size_t>(i)], pl->m_t[static_cast<size_t>(i) + 1]) ||
          !appendSegments(line, out))
        return false;
    }
    return true;
  }
  std::unique_ptr<ON_NurbsCurve> nurbs(c.NurbsCurve());
  if (!nurbs || !nurbs->ChangeDimension(2)) return false;
  splitAtKinks(std::move(nurbs), out);
  return true;
}

std::vector<std::unique_ptr<ON_NurbsCurve>> segmentsOf(const ON_Curve& profile) {
  std::vector<std::unique_ptr<ON_NurbsCurve>> out;
  return appendSegments(profile, out) ? std::move(out) : std::vector<std::unique_ptr<ON_NurbsCurve>>{};
}

// Twice the signed area the segments enclose, from sampled points:
// positive for a loop running counter-clockwise.
double signedArea(const std::vector<std::unique_ptr<ON_NurbsCurve>>& segments) {
  double area = 0;
  for (const auto& s : segments) {
    const ON_Interval d = s->Domain();
    ON_3dPoint a = s->PointAt(d[0]);
    for (int k = 1; k <= 32; ++k) {
      const ON_3dPoint b = s->PointAt(d.ParameterAt(k / 32.0));
      area += a.x * b.y - b.x * a.y;
      a = b;
    }
  }
  return area;
}

// One end of the extrusion: the plane through the path's point there,
// perpendicular to the path or, for a mitered end, tilted to the miter
// normal.  Points of the profile plane reach it by moving along the path.
struct EndPlane {
  ON_3dPoint origin;
  ON_3dVector path, normal, xaxis, yaxis;  // normal: unit, along the path; axes span the end plane

  // False for a miter that does not face along the path.
  static bool Make(const ON_Plane& profile, const ON_3dVector& path, int end, const ON_3dVector* miter, EndPlane& out) {
    out.origin = profile.origin + (end ? path : ON_3dVector());
    out.path = path;
    out.normal = profile.zaxis;
    if (miter) {
      out.normal = miter->x * profile.xaxis + miter->y * profile.yaxis + miter->z * profile.zaxis;
      // A miter within a thousandth of the path's plane would throw the
      // profile out towards infinity.
      if (!out.normal.Unitize() || ON_DotProduct(out.normal, profile.zaxis) < 1e-3) return false;
    }
    out.xaxis = profile.xaxis - ON_DotProduct(profile.xaxis, out.normal) * out.normal;
    if (!out.xaxis.Unitize()) return false;
    out.yaxis = ON_CrossProduct(out.normal, out.xaxis);
    return true;
  }
  // A point of the profile plane moved along the path onto this end.
  ON_3dPoint Map(const ON_3dPoint& p) const {
    return p + ON_DotProduct(origin - p, normal) / ON_DotProduct(path, normal) * path;
  }
  // The end plane's coordinates of a profile point (x, y); the second
  // mirrored for a plane that looks back along the path.
  ON_3dPoint Coordinates(const ON_Plane& profile, double x, double y, bool mirror) const {
    const ON_3dVector d = Map(profile.PointAt(x, y)) - origin;
    const double t = ON_DotProduct(d, yaxis);
    return {ON_DotProduct(d, xaxis), mirror ? -t : t, 0};
  }
};

// A profile curve taken into space: its control points placed in the
// plane and moved along the path onto an end.  Null for a zero weight.
ON_NurbsCurve* lifted(const ON_NurbsCurve& c, const ON_Plane& plane, const EndPlane& end) {
  auto out = std::make_unique<ON_NurbsCurve>(3, c.IsRational(), c.Order(), c.CVCount());
  out->m_knot = c.m_knot;
  for (int i = 0; i < c.CVCount(); ++i) {
    const double w = c.Weight(i);
    if (w == 0) return nullptr;
    const double* cv = c.CV(i);
    const ON_3dPoint p = end.Map(plane.PointAt(cv[0] / w, cv[1] / w));
    if (c.IsRational())
      out->SetCV(i, ON_4dPoint{w * p.x, w * p.y, w * p.z, w});
    else
      out->SetCV(i, p);
  }
  return out.release();
}

ON_Curve* line2d(double x0, double y0, double x1, double y1) {
  auto* c = new ON_LineCurve(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
  c->ChangeDimension(2);
  return c;
}

struct ProfileEdges {
  std::vector<std::unique_ptr<ON_NurbsCurve>> segments;
  std::vector<int> bottom, top;  // edge per segment
  bool forward = true;           // runs as outer (counter-clockwise) or inner loops should
};

}  // namespace

bool ON_Extrusion::Evaluate(double s, double t, double* point) const {
  // Between the profile moved onto either end, as the side faces of the
  // B-rep form run.
  if (m_bTransposed) std::swap(s, t);
  ON_Plane plane;
  if (!m_profile || !GetProfilePlane(plane)) return false;
  const ON_3dVector path = (m_t[1] - m_t[0]) * (m_path_to - m_path_from);
  EndPlane ends[2];
  for (int end = 0; end < 2; ++end)
    if (!EndPlane::Make(plane, path, end, m_bHaveN[end] ? &m_N[end] : nullptr, ends[end])) return false;
  ON_3dPoint p;
  if (!m_profile->Evaluate(s, 0, &p.x)) return false;
  const ON_3dPoint q = plane.PointAt(p.x, p.y);
  const double v = m_path_domain.NormalizedParameterAt(t);
  const ON_3dPoint a = ends[0].Map(q), b = ends[1].Map(q);
  for (int k = 0; k < 3; ++k) point[k] = (1 - v) * a[k] + v * b[k];
  return true;
}

ON_Brep* ON_Extrusion::BrepForm() const {
  ON_Plane plane;
  if (!m_profile || !GetProfilePlane(plane)) return nullptr;
  const ON_3dVector path = (m_t[1] - m_t[0]) * (m_path_to - m_path_from);
  const double length = path.Length();
  if (!(length > 0)) return nullptr;
  EndPlane ends[2];
  for (int end = 0; end < 2; ++end)
    if (!EndPlane::Make(plane, path, end, m_bHaveN[end] ? &m_N[end] : nullptr, ends[end])) return nullptr;

  auto brep = std::make_unique<ON_Brep>();
  std::vector<ProfileEdges> profiles;
  for (int p = 0; p < m_profile_count; ++p) {
    const ON_Curve* curve = Profile(p);
    ProfileEdges pe;
    pe.segments = curve ? segmentsOf(*curve) : decltype(pe.segments){};
    if (pe.segments.empty()) return nullptr;
    const size_t n = pe.segments.size();
    const ON_3dPoint first = pe.segments.front()->PointAtStart(), last = pe.segments.back()->PointAtEnd();
    const bool closed = first.DistanceTo(last) <= 1e-10 * (1 + std::abs(first.x) + std::abs(first.y));
    if ((m_bCap[0] || m_bCap[1]) && !closed) return nullptr;
    pe.forward = (signedArea(pe.segments) > 0) == (p == 0);

    // Vertices where segments meet, at the bottom and the top.
    const size_t corners = closed ? n : n + 1;
    std::vector<int> vb(corners), vt(corners), side(corners);
    for (size_t k = 0; k < corners; ++k) {
      const ON_3dPoint q = k < n ? pe.segments[k]->PointAtStart() : last;
      vb[k] = brep->NewVertex(ends[0].Map(plane.PointAt(q.x, q.y)), 0.0).m_vertex_index;
      vt[k] = brep->NewVertex(ends[1].Map(plane.PointAt(q.x, q.y)), 0.0).m_vertex_index;
      const int c3 = brep->AddEdgeCurve(
          new ON_LineCurve(brep->m_V[static_cast<size_t>(vb[k])].point, brep->m_V[static_cast<size_t>(vt[k])].point));
      brep->m_C3[static_cast<size_t>(c3)]->SetDomain(0, length);
      side[k] = brep->NewEdge(brep->m_V[static_cast<size_t>(vb[k])], brep->m_V[static_cast<size_t>(vt[k])], c3, nullptr, 0.0)
                    .m_edge_index;
    }
    for (size_t k = 0; k < n; ++k) {
      const ON_NurbsCurve& s = *pe.segments[k];
      const size_t next = (k + 1) % corners;
      const int cb = brep->AddEdgeCurve(lifted(s, plane, ends[0]));
      const int ct = brep->AddEdgeCurve(lifted(s, plane, ends[1]));
      if (cb < 0 || ct < 0) return nullptr;
      pe.bottom.push_back(
          brep->NewEdge(brep->m_V[static_cast<size_t>(vb[k])], brep->m_V[static_cast<size_t>(vb[next])], cb, nullptr, 0.0)
              .m_edge_index);
      pe.top.push_back(
          brep->NewEdge(brep->m_V[static_cast<size_t>(vt[k])], brep->m_V[static_cast<size_t>(vt[next])], ct, nullptr, 0.0)
              .m_edge_index);

      // Side: u along the segment, v along the path.
      auto* surface = new ON_NurbsSurface();
      const ON_NurbsCurve& b = *ON_NurbsCurve::Cast(brep->m_C3[static_cast<size_t>(cb)]);
      const ON_NurbsCurve& t = *ON_NurbsCurve::Cast(brep->m_C3[static_cast<size_t>(ct)]);
      surface->Create(3, b.IsRational(), b.Order(), 2, b.CVCount(), 2);
      surface->m_knot[0] = b.m_knot;
      surface->m_knot[1] = {0, length};
      for (int i = 0; i < b.CVCount(); ++i) {
        std::copy(b.CV(i), b.CV(i) + b.CVSize(), surface->CV(i, 0));
        std::copy(t.CV(i), t.CV(i) + t.CVSize(), surface->CV(i, 1));
      }
      const ON_Interval u = b.Domain();
      ON_BrepFace& face = brep->NewFace(brep->AddSurface(surface));
      face.m_bRev = pe.forward ? 0 : 1;
      ON_BrepLoop& loop = brep->NewLoop(ON_BrepLoop::outer, face);
      const int li = loop.m_loop_index;
      brep->NewTrim(brep->m_E[static_cast<size_t>(pe.bottom.back())], false, loop, brep->AddTrimCurve(line2d(u[0], 0, u[1], 0)));
      brep->NewTrim(brep->m_E[static_cast<size_t>(side[next])], false, brep->m_L[static_cast<size_t>(li)],
                    brep->AddTrimCurve(line2d(u[1], 0, u[1], length)));
      brep->NewTrim(brep->m_E[static_cast<size_t>(pe.top.back())], true, brep->m_L[static_cast<size_t>(li)],
                    brep->AddTrimCurve(line2d(u[1], length, u[0], length)));
      brep->NewTrim(brep->m_E[static_cast<size_t>(side[k])], true, brep->m_L[static_cast<size_t>(li)],
                    brep->AddTrimCurve(line2d(u[0], length, u[0], 0)));
    }
    profiles.push_back(std::move(pe));
  }

  // Caps: in the end planes; the bottom one looks back along the path, so
  // its second axis (and the profiles in it) are mirrored.
  for (int end = 0; end < 2; ++end) {
    if (!m_bCap[end]) continue;
    const bool mirror = end == 0;
    const EndPlane& e = ends[end];
    // The profiles in the cap's coordinates, and the box they span.
    std::vector<std::vector<std::unique_ptr<ON_NurbsCurve>>> trims;
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const ProfileEdges& pe : profiles) {
      trims.emplace_back();
      for (const auto& s : pe.segments) {
        auto c2 = std::make_unique<ON_NurbsCurve>(*s);
        for (int i = 0; i < c2->CVCount(); ++i) {
          double* cv = c2->CV(i);
          const double w = c2->Weight(i);
          const ON_3dPoint q = e.Coordinates(plane, cv[0] / w, cv[1] / w, mirror);
          cv[0] = w * q.x;
          cv[1] = w * q.y;
          for (int d = 0; d < 2; ++d) {
            lo[d] = std::min(lo[d], q[d]);
            hi[d] = std::max(hi[d], q[d]);
          }
        }
        trims.back().push_back(std::move(c2));
      }
    }
    auto* cap = new ON_PlaneSurface();
    cap->m_plane = ON_Plane(e.origin, e.xaxis, mirror ? -1.0 * e.yaxis : e.yaxis);
    const double pad = 0.01 * std::max(hi[0] - lo[0], hi[1] - lo[1]) + 1e-9;
    cap->m_domain[0] = cap->m_extents[0] = ON_Interval(lo[0] - pad, hi[0] + pad);
    cap->m_domain[1] = cap->m_extents[1] = ON_Interval(lo[1] - pad, hi[1] + pad);
    const int fi = brep->NewFace(brep->AddSurface(cap)).m_face_index;
    for (size_t p = 0; p < profiles.size(); ++p) {
      const ProfileEdges& pe = profiles[p];
      const bool forward = pe.forward != mirror;
      ON_BrepLoop& loop = brep->NewLoop(p == 0 ? ON_BrepLoop::outer : ON_BrepLoop::inner, brep->m_F[static_cast<size_t>(fi)]);
      const int li = loop.m_loop_index;
      const size_t n = pe.segments.size();
      for (size_t j = 0; j < n; ++j) {
        const size_t k = forward ? j : n - 1 - j;
        ON_NurbsCurve* c2 = trims[p][k].release();
        if (!forward) c2->Reverse();
        const int ei = end ? pe.top[k] : pe.bottom[k];
        brep->NewTrim(brep->m_E[static_cast<size_t>(ei)], !forward, brep->m_L[static_cast<size_t>(li)], brep->AddTrimCurve(c2));
      }
    }
  }
  brep->SetTrimTolerances();
  brep->SetTrimIsoFlags();
  brep->SetBoundingBox();
  return brep.release();
}
