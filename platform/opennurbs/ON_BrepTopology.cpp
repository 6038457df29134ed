// Clean-up of B-reps before conversion, and queries of their topology.
#include <algorithm>
#include <memory>

#include "platform/opennurbs/ON_Brep.h"

namespace {

template <typename T>
T* at(std::vector<T*>& v, int i) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : nullptr;
}

// Gives every user of a curve a copy of its own.  A user on part of its
// curve would need the curve cut, which is not done: false, with that user
// left as it is.
template <typename Element>
bool standardize(std::vector<ON_Curve*>& curves, std::vector<Element>& users, int Element::*index) {
  std::vector<bool> taken(curves.size(), false);
  bool ok = true;
  for (Element& e : users) {
    ON_Curve* c = at(curves, e.*index);
    if (!c) continue;
    if (c->Domain() != e.m_proxy_domain) {
      ok = false;
      continue;
    }
    if (taken[static_cast<size_t>(e.*index)]) {
      ON_Curve* copy = static_cast<ON_Curve*>(c->DuplicateObject());
      if (!copy) {
        ok = false;
        continue;
      }
      curves.push_back(copy);
      taken.push_back(true);
      e.*index = static_cast<int>(curves.size()) - 1;
    }
    taken[static_cast<size_t>(e.*index)] = true;
  }
  return ok;
}

void flatten(std::vector<ON_Curve*>& curves, bool extractSingle) {
  for (ON_Curve*& c : curves) {
    ON_PolyCurve* p = ON_PolyCurve::Cast(c);
    if (!p) continue;
    p->RemoveNesting();
    if (!extractSingle || p->Count() != 1) continue;
    const ON_Interval d = p->Domain();
    ON_Curve* segment = p->m_segment[0].release();
    segment->SetDomain(d[0], d[1]);
    delete c;
    c = segment;
  }
}

void erase(std::vector<int>& list, int value) { list.erase(std::remove(list.begin(), list.end(), value), list.end()); }

// Old index to new for elements that stay (index >= 0), -1 for the others.
template <typename T>
std::vector<int> renumbering(const std::vector<T>& elements, int T::*index) {
  std::vector<int> map(elements.size(), -1);
  int next = 0;
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i].*index >= 0) map[i] = next++;
  return map;
}

int remap(const std::vector<int>& map, int i) {
  return i >= 0 && static_cast<size_t>(i) < map.size() ? map[static_cast<size_t>(i)] : -1;
}

void remapList(const std::vector<int>& map, std::vector<int>& list) {
  for (int& i : list) i = remap(map, i);
  erase(list, -1);
}

template <typename T>
void dropDeleted(std::vector<T>& elements, int T::*index, const std::vector<int>& map) {
  std::vector<T> kept;
  kept.reserve(elements.size());
  for (size_t i = 0; i < elements.size(); ++i)
    if (map[i] >= 0) {
      kept.push_back(std::move(elements[i]));
      kept.back().*index = map[i];
    }
  elements = std::move(kept);
}

// Keeps the geometry some element uses, renumbered, with the kept objects
// of classes not read; deletes the rest.
template <typename G>
std::vector<int> compactGeometry(std::vector<G*>& geometry, ON_Brep::UnreadGeometry& unread, const std::vector<int>& used) {
  std::vector<int> map(geometry.size(), -1);
  std::vector<G*> kept;
  ON_Brep::UnreadGeometry keptUnread;
  for (size_t i = 0; i < geometry.size(); ++i) {
    const auto u = unread.find(static_cast<int>(i));
    if (used[i] && (geometry[i] || u != unread.end())) {
      map[i] = static_cast<int>(kept.size());
      if (u != unread.end()) keptUnread[map[i]] = u->second;
      kept.push_back(geometry[i]);
    } else {
      delete geometry[i];
    }
  }
  geometry = std::move(kept);
  unread = std::move(keptUnread);
  return map;
}

}  // namespace

bool ON_Brep::StandardizeEdgeCurves(bool bAdjustEnds) {
  bool ok = standardize(m_C3, m_E, &ON_BrepEdge::m_c3i);
  for (ON_BrepEdge& e : m_E) {
    ON_Curve* c = at(m_C3, e.m_c3i);
    if (!c) continue;
    // A reversed edge runs its curve from end to start: the curve, now its
    // own, is turned round over the same interval so that it runs as the
    // edge does.
    if (e.m_bRev && c->Domain() == e.m_proxy_domain) {
      if (!c->Reverse() || !c->SetDomain(e.m_proxy_domain[0], e.m_proxy_domain[1])) {
        ok = false;
        continue;
      }
      e.m_bRev = 0;
    }
    e.m_domain = e.m_proxy_domain;
    ON_NurbsCurve* n = bAdjustEnds ? ON_NurbsCurve::Cast(c) : nullptr;
    if (!n || n->m_is_rat || !n->IsClamped(2)) continue;
    // Clamped ends lie on the first and last control points.
    for (int end = 0; end < 2; ++end) {
      const int vi = e.m_vi[end];
      if (vi >= 0 && static_cast<size_t>(vi) < m_V.size()) n->SetCV(end ? n->CVCount() - 1 : 0, m_V[static_cast<size_t>(vi)].point);
    }
  }
  return ok;
}

bool ON_Brep::StandardizeTrimCurves() { return standardize(m_C2, m_T, &ON_BrepTrim::m_c2i); }

bool ON_Brep::RemoveNesting(bool bExtractSingleSegments, bool bEdges, bool bTrimCurves) {
  if (bEdges) flatten(m_C3, bExtractSingleSegments);
  if (bTrimCurves) flatten(m_C2, bExtractSingleSegments);
  return true;
}

int ON_Brep::RemoveWireVertices() {
  int removed = 0;
  for (ON_BrepVertex& v : m_V)
    if (v.m_vertex_index >= 0 && v.m_ei.empty()) {
      v.m_vertex_index = -1;
      ++removed;
    }
  return removed;
}

bool ON_Brep::RemoveSlits() {
  bool removed = false;
  for (ON_BrepLoop& l : m_L) {
    if (l.m_loop_index < 0) continue;
    for (bool found = true; found && l.m_ti.size() >= 2;) {
      found = false;
      const size_t n = l.m_ti.size();
      for (size_t k = 0; k < n && !found; ++k) {
        const int a = l.m_ti[k], b = l.m_ti[(k + 1) % n];
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= m_T.size() || static_cast<size_t>(b) >= m_T.size()) continue;
        ON_BrepTrim& ta = m_T[static_cast<size_t>(a)];
        ON_BrepTrim& tb = m_T[static_cast<size_t>(b)];
        if (a == b || ta.m_ei < 0 || ta.m_ei != tb.m_ei || ta.m_bRev3d == tb.m_bRev3d ||
            static_cast<size_t>(ta.m_ei) >= m_E.size())
          continue;
        ON_BrepEdge& e = m_E[static_cast<size_t>(ta.m_ei)];
        for (ON_BrepTrim* t : {&ta, &tb}) {
          erase(e.m_ti, t->m_trim_index);
          erase(l.m_ti, t->m_trim_index);
          t->m_trim_index = -1;
        }
        if (e.m_ti.empty()) {
          for (int vi : e.m_vi)
            if (vi >= 0 && static_cast<size_t>(vi) < m_V.size()) erase(m_V[static_cast<size_t>(vi)].m_ei, e.m_edge_index);
          e.m_edge_index = -1;
        }
        found = removed = true;
      }
    }
    if (l.m_ti.empty()) {
      if (l.m_fi >= 0 && static_cast<size_t>(l.m_fi) < m_F.size()) erase(m_F[static_cast<size_t>(l.m_fi)].m_li, l.m_loop_index);
      l.m_loop_index = -1;
    }
  }
  return removed;
}

bool ON_Brep::Compact() {
  const std::vector<int> vmap = renumbering(m_V, &ON_BrepVertex::m_vertex_index);
  const std::vector<int> emap = renumbering(m_E, &ON_BrepEdge::m_edge_index);
  const std::vector<int> tmap = renumbering(m_T, &ON_BrepTrim::m_trim_index);
  const std::vector<int> lmap = renumbering(m_L, &ON_BrepLoop::m_loop_index);
  const std::vector<int> fmap = renumbering(m_F, &ON_BrepFace::m_face_index);

  std::vector<int> c2used(m_C2.size(), 0), c3used(m_C3.size(), 0), sused(m_S.size(), 0);
  auto mark = [](std::vector<int>& used, int i) {
    if (i >= 0 && static_cast<size_t>(i) < used.size()) used[static_cast<size_t>(i)] = 1;
  };
  for (const ON_BrepEdge& e : m_E)
    if (e.m_edge_index >= 0) mark(c3used, e.m_c3i);
  for (const ON_BrepTrim& t : m_T)
    if (t.m_trim_index >= 0) mark(c2used, t.m_c2i);
  for (const ON_BrepFace& f : m_F)
    if (f.m_face_index >= 0) mark(sused, f.m_si);
  const std::vector<int> c2map = compactGeometry(m_C2, m_unread_C2, c2used);
  const std::vector<int> c3map = compactGeometry(m_C3, m_unread_C3, c3used);
  const std::vector<int> smap = compactGeometry(m_S, m_unread_S, sused);

  for (ON_BrepVertex& v : m_V) remapList(emap, v.m_ei);
  for (ON_BrepEdge& e : m_E) {
    e.m_c3i = remap(c3map, e.m_c3i);
    for (int& vi : e.m_vi) vi = remap(vmap, vi);
    remapList(tmap, e.m_ti);
  }
  for (ON_BrepTrim& t : m_T) {
    t.m_c2i = remap(c2map, t.m_c2i);
    t.m_ei = remap(emap, t.m_ei);
    for (int& vi : t.m_vi) vi = remap(vmap, vi);
    t.m_li = remap(lmap, t.m_li);
  }
  for (ON_BrepLoop& l : m_L) {
    remapList(tmap, l.m_ti);
    l.m_fi = remap(fmap, l.m_fi);
  }
  for (ON_BrepFace& f : m_F) {
    remapList(lmap, f.m_li);
    f.m_si = remap(smap, f.m_si);
  }
  dropDeleted(m_V, &ON_BrepVertex::m_vertex_index, vmap);
  dropDeleted(m_E, &ON_BrepEdge::m_edge_index, emap);
  dropDeleted(m_T, &ON_BrepTrim::m_trim_index, tmap);
  dropDeleted(m_L, &ON_BrepLoop::m_loop_index, lmap);
  dropDeleted(m_F, &ON_BrepFace::m_face_index, fmap);
  return true;
}

bool ON_Brep::IsManifold(bool* bIsOriented, bool* bHasBoundary) const {
  bool manifold = true, oriented = true, boundary = false;
  auto faceOf = [&](const ON_BrepTrim& t) -> const ON_BrepFace* {
    if (t.m_li < 0 || static_cast<size_t>(t.m_li) >= m_L.size()) return nullptr;
    const int fi = m_L[static_cast<size_t>(t.m_li)].m_fi;
    return fi >= 0 && static_cast<size_t>(fi) < m_F.size() ? &m_F[static_cast<size_t>(fi)] : nullptr;
  };
  for (const ON_BrepEdge& e : m_E) {
    if (e.m_edge_index < 0) continue;
    if (e.m_ti.empty() || e.m_ti.size() > 2) {
      manifold = false;
      continue;
    }
    if (e.m_ti.size() == 1) {
      boundary = true;
      continue;
    }
    const ON_BrepTrim& a = m_T[static_cast<size_t>(e.m_ti[0])];
    const ON_BrepTrim& b = m_T[static_cast<size_t>(e.m_ti[1])];
    const ON_BrepFace* fa = faceOf(a);
    const ON_BrepFace* fb = faceOf(b);
    if (!fa || !fb || fa == fb) continue;  // a seam runs both ways in one face
    // Seen from outside, two neighbours run their shared edge in opposite
    // directions.
    if (((a.m_bRev3d != 0) != (fa->m_bRev != 0)) == ((b.m_bRev3d != 0) != (fb->m_bRev != 0))) oriented = false;
  }
  if (bIsOriented) *bIsOriented = manifold && oriented;
  if (bHasBoundary) *bHasBoundary = boundary;
  return manifold;
}

bool ON_Brep::IsSolid() const {
  bool oriented = false, boundary = true;
  return !m_F.empty() && IsManifold(&oriented, &boundary) && oriented && !boundary;
}

int ON_Brep::BoundaryEdgeCount() const {
  return static_cast<int>(
      std::count_if(m_E.begin(), m_E.end(), [](const ON_BrepEdge& e) { return e.m_edge_index >= 0 && e.m_ti.size() == 1; }));
}

ON_3dPoint ON_Brep::EdgePointAt(int ei, double t) const {
  const ON_3dPoint unset(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
  if (ei < 0 || static_cast<size_t>(ei) >= m_E.size()) return unset;
  const ON_BrepEdge& e = m_E[static_cast<size_t>(ei)];
  const ON_Curve* c = e.m_c3i >= 0 && static_cast<size_t>(e.m_c3i) < m_C3.size() ? m_C3[static_cast<size_t>(e.m_c3i)] : nullptr;
  if (!c || !e.m_domain.IsIncreasing() || !e.m_proxy_domain.IsIncreasing()) return unset;
  const double s = e.m_domain.NormalizedParameterAt(t);
  return c->PointAt(e.m_proxy_domain.ParameterAt(e.m_bRev ? 1 - s : s));
}
