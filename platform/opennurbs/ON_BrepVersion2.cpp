// B-reps in the layout of version 2 archives, stored as a trimmed surface
// (one face) or a B-rep of several: the trim and edge curves as polycurves
// written inline, the faces' NURBS surfaces, and per face its loops
// listing, per trim, its curve and edge.  Vertices are not stored; they are
// where consecutive trims of a loop meet.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"

namespace {

constexpr const char* kTrimmedSurfaceUuid = "0705FDEF-3E2A-11D4-800E-0010830122F0";
constexpr const char* kV2BrepUuid = "2D4CFEDB-3E2A-11D4-800E-0010830122F0";
// Largest distance between a curve's ends for which it counts as closed.
constexpr double kClosedGap = 2.3283064365386963e-10;

// A B-rep that is written back under the class id it was read under.
template <const char* const* id>
ON_Object* newStoredAs() {
  auto* b = new ON_Brep();
  b->m_stored_class_uuid = ON_UuidFromString(*id);
  return b;
}

// A trim as stored: its 2D curve, its edge (-1: singular) and whether it
// runs against it, and its tolerances.  The other fields (mate trim, flags)
// follow from the topology.
struct StoredTrim {
  int c2 = -1, edge = -1, rev = 0;
  double tolerance[2] = {0, 0};
};

bool readTrim(ON_BinaryArchive& a, StoredTrim& t) {
  int mate = 0, unused[2];
  unsigned char hasEdge = 0;
  return a.ReadInt(&t.c2) && a.ReadInt(&mate) && a.ReadChar(&hasEdge) && a.ReadInt(&t.edge) && a.ReadInt(&t.rev) &&
         a.ReadInt(2, unused) && a.ReadDouble(2, t.tolerance);
}

struct StoredLoop {
  int type = 0;  // 0 outer, 1 inner
  std::vector<StoredTrim> trims;
};

struct StoredFace {
  int rev = 0;
  std::vector<StoredLoop> loops;
};

// The stored breakpoints of a polycurve drift from its segments' own
// domains by rounding; where the segments follow on one another and the
// drift is that small, their domains are taken so that the pieces and the
// curve's ends agree exactly.
void alignBreakpoints(ON_PolyCurve& c) {
  const size_t n = static_cast<size_t>(c.Count());
  std::vector<double> t(n + 1);
  for (size_t i = 0; i < n; ++i) {
    const ON_Interval d = c.SegmentCurve(static_cast<int>(i))->Domain();
    if (i > 0 && d[0] != t[i]) return;
    t[i] = d[0];
    t[i + 1] = d[1];
  }
  for (size_t i = 0; i <= n; ++i)
    if (std::abs(t[i] - c.m_t[i]) > 1e-12 * (1 + std::abs(t[i]))) return;
  c.m_t = t;
}

// Union-find over the ends that meet at a vertex.
int findRoot(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    const int up = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    parent[static_cast<size_t>(i)] = up;
    i = up;
  }
  return i;
}

}  // namespace

const ON_ClassId ON_Brep::m_v2_trimmed_surface_class_id("ON_LegacyTrimmedSurface", "ON_Brep",
                                                        newStoredAs<&kTrimmedSurfaceUuid>, kTrimmedSurfaceUuid);
const ON_ClassId ON_Brep::m_v2_brep_class_id("ON_LegacyV2Brep", "ON_Brep", newStoredAs<&kV2BrepUuid>, kV2BrepUuid);

bool ON_Brep::StoredInVersion2Layout() const {
  return m_stored_class_uuid == m_v2_trimmed_surface_class_id.Uuid() || m_stored_class_uuid == m_v2_brep_class_id.Uuid();
}

bool ON_Brep::ReadVersion2Layout(ON_BinaryArchive& a) {
  int major = 0, minor = 0, counts[5];
  ON_BoundingBox box;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 2 || !a.ReadInt(5, counts) || !a.ReadBoundingBox(box))
    return false;
  const int faces = counts[0], edges = counts[1], loops = counts[2], trims = counts[3];
  // A curve takes at least its polycurve header and an empty class chunk,
  // a surface its header, a face with a loop its fields.
  if (faces < 1 || edges < 0 || loops < faces || trims < 1 ||
      !a.CanRead(static_cast<uint64_t>(edges) + trims, 81 + 12) || !a.CanRead(static_cast<uint64_t>(faces), 81 + 12 + 68 + 44))
    return false;
  for (int i = 0; i < trims + edges; ++i) {
    auto c = std::make_unique<ON_PolyCurve>();
    if (!c->Read(a) || c->Dimension() != (i < trims ? 2 : 3)) return false;
    alignBreakpoints(*c);
    (i < trims ? m_C2 : m_C3).push_back(c.release());
  }
  for (int i = 0; i < faces; ++i) {
    auto surface = std::make_unique<ON_NurbsSurface>();
    if (!surface->Read(a) || surface->Dimension() != 3) return false;
    AddSurface(surface.release());
  }
  std::vector<StoredFace> stored(static_cast<size_t>(faces));
  int loopTotal = 0, trimTotal = 0;
  for (StoredFace& f : stored) {
    int face[4], loopCount = 0;
    ON_BoundingBox faceBox;
    if (!a.ReadInt(4, face) || !a.ReadBoundingBox(faceBox) || !a.ReadInt(&loopCount) || loopCount < 1 ||
        loopCount > loops - loopTotal || !a.CanRead(static_cast<uint64_t>(loopCount), 44))
      return false;
    loopTotal += loopCount;
    f.rev = face[2] != 0 ? 1 : 0;
    f.loops.resize(static_cast<size_t>(loopCount));
    for (StoredLoop& l : f.loops) {
      int index = 0, count = 0;
      double box2d[4];  // in the parameter plane
      if (!a.ReadInt(&index) || !a.ReadInt(&l.type) || (l.type != 0 && l.type != 1) || !a.ReadDouble(4, box2d) ||
          !a.ReadInt(&count) || count < 1 || count > trims - trimTotal || !a.CanRead(static_cast<uint64_t>(count), 41))
        return false;
      trimTotal += count;
      l.trims.resize(static_cast<size_t>(count));
      for (StoredTrim& t : l.trims)
        if (!readTrim(a, t) || t.c2 < 0 || t.c2 >= trims || t.edge < -1 || t.edge >= edges) return false;
    }
  }
  if (loopTotal != loops || trimTotal != trims) return false;

  // Vertices: the ends of the edges (2e, 2e + 1) and each singular trim
  // (2 * edges + trim) joined where consecutive trims of a loop meet.
  const int nodes = 2 * edges + trims;
  std::vector<int> parent(static_cast<size_t>(nodes));
  std::iota(parent.begin(), parent.end(), 0);
  int singular = 2 * edges;
  // Per loop, in the order stored, per trim: its start and end node.
  std::vector<std::vector<std::pair<int, int>>> ends;
  for (const StoredFace& f : stored)
    for (const StoredLoop& l : f.loops) {
      auto& e = ends.emplace_back();
      for (const StoredTrim& t : l.trims) {
        if (t.edge < 0)
          e.emplace_back(singular, singular), ++singular;
        else
          e.emplace_back(2 * t.edge + (t.rev ? 1 : 0), 2 * t.edge + (t.rev ? 0 : 1));
      }
      for (size_t k = 0; k < e.size(); ++k)
        parent[static_cast<size_t>(findRoot(parent, e[k].second))] = findRoot(parent, e[(k + 1) % e.size()].first);
    }
  // A closed edge starts and ends at one vertex, even where no loop joins
  // its ends (a loop that runs on after it along a seam).
  for (int e = 0; e < edges; ++e) {
    const ON_Curve& c = *m_C3[static_cast<size_t>(e)];
    if (c.PointAtStart().DistanceTo(c.PointAtEnd()) <= kClosedGap)
      parent[static_cast<size_t>(findRoot(parent, 2 * e))] = findRoot(parent, 2 * e + 1);
  }
  // A vertex lies at the first edge end that meets it, or for a point where
  // only singular trims meet, at the surface's point there; its tolerance
  // is the largest gap to the other ends.  Edge tolerances are not stored:
  // the edge curves are taken as exact.
  std::vector<int> vertexOf(static_cast<size_t>(nodes), -1);
  auto vertexAt = [&](int node, const ON_3dPoint& p) {
    int& v = vertexOf[static_cast<size_t>(findRoot(parent, node))];
    if (v < 0) v = NewVertex(p, 0.0).m_vertex_index;
    ON_BrepVertex& vertex = m_V[static_cast<size_t>(v)];
    vertex.m_tolerance = std::max(vertex.m_tolerance, vertex.point.DistanceTo(p));
    return v;
  };
  for (int e = 0; e < edges; ++e) {
    const ON_Curve& c = *m_C3[static_cast<size_t>(e)];
    const int v0 = vertexAt(2 * e, c.PointAtStart()), v1 = vertexAt(2 * e + 1, c.PointAtEnd());
    NewEdge(m_V[static_cast<size_t>(v0)], m_V[static_cast<size_t>(v1)], e, nullptr, 0.0);
  }
  size_t li = 0;  // loop in the order stored
  for (size_t fi = 0; fi < stored.size(); ++fi) {
    NewFace(static_cast<int>(fi)).m_bRev = stored[fi].rev;
    for (const StoredLoop& stl : stored[fi].loops) {
      const int l = NewLoop(stl.type == 0 ? ON_BrepLoop::outer : ON_BrepLoop::inner, m_F[fi]).m_loop_index;
      for (size_t k = 0; k < stl.trims.size(); ++k) {
        const StoredTrim& t = stl.trims[k];
        ON_BrepTrim* trim = nullptr;
        if (t.edge >= 0) {
          trim = &NewTrim(m_E[static_cast<size_t>(t.edge)], t.rev != 0, m_L[static_cast<size_t>(l)], t.c2);
        } else {
          const ON_3dPoint p = m_C2[static_cast<size_t>(t.c2)]->PointAtStart();
          ON_3dPoint q;
          m_S[fi]->Evaluate(p.x, p.y, &q.x);
          const int v = vertexAt(ends[li][k].first, q);
          trim = &NewSingularTrim(m_V[static_cast<size_t>(v)], m_L[static_cast<size_t>(l)], ON_Surface::not_iso, t.c2);
        }
        trim->m_tolerance[0] = t.tolerance[0];
        trim->m_tolerance[1] = t.tolerance[1];
      }
      ++li;
    }
  }
  SetTrimIsoFlags();
  m_bbox = box;
  return true;
}
