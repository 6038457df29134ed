// B-reps built with the construction calls: topology as built, clean-up,
// and files that the independent reader opens with the same counts and
// finds valid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/BilinearPatch.h"
#include "tests/platform/opennurbs/IndependentReader.h"

namespace {

std::string buildTempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("qor_brep_build_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Bilinear patch p0 + u (p1 - p0) + v (p2 - p0) over [0, 1]^2.
ON_NurbsSurface* planarPatch(const ON_3dPoint& p0, const ON_3dPoint& p1, const ON_3dPoint& p2) {
  const ON_3dPoint p3(p1.x + p2.x - p0.x, p1.y + p2.y - p0.y, p1.z + p2.z - p0.z);
  return BilinearPatch({{p0, p2}, {p1, p3}});
}

// The unit cube, every face on a bilinear patch whose normal points out,
// built vertex by vertex and edge by edge.
std::unique_ptr<ON_Brep> cube() {
  auto b = std::make_unique<ON_Brep>();
  for (int i = 0; i < 8; ++i) b->NewVertex(ON_3dPoint(i & 1, (i >> 1) & 1, (i >> 2) & 1), 0.0);
  // Per face: the patch's origin, its u and its v corner (vertex numbers).
  const int faces[6][3] = {{0, 2, 1}, {4, 5, 6}, {0, 1, 4}, {2, 6, 3}, {0, 4, 2}, {1, 3, 5}};
  std::map<std::pair<int, int>, int> edges;
  for (const auto& f : faces) {
    const ON_3dPoint& p0 = b->m_V[f[0]].point;
    const int far = f[1] + f[2] - f[0];
    ON_BrepFace& face = b->NewFace(b->AddSurface(planarPatch(p0, b->m_V[f[1]].point, b->m_V[f[2]].point)));
    ON_BrepLoop& loop = b->NewLoop(ON_BrepLoop::outer, face);
    const int corner[4] = {f[0], f[1], far, f[2]};
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      const int a = corner[k], c = corner[(k + 1) % 4];
      const auto key = std::minmax(a, c);
      auto it = edges.find(key);
      if (it == edges.end()) {
        const int c3 = b->AddEdgeCurve(new ON_LineCurve(b->m_V[key.first].point, b->m_V[key.second].point));
        it = edges.emplace(key, b->NewEdge(b->m_V[key.first], b->m_V[key.second], c3, nullptr, 0.0).m_edge_index).first;
      }
      auto* c2 = new ON_LineCurve(ON_3dPoint(uv[k][0], uv[k][1], 0), ON_3dPoint(uv[(k + 1) % 4][0], uv[(k + 1) % 4][1], 0));
      b->NewTrim(b->m_E[it->second], a != key.first, loop, b->AddTrimCurve(c2));
    }
  }
  b->SetTrimTolerances();
  b->SetTrimIsoFlags();
  b->SetBoundingBox();
  return b;
}

// Rational quadratic circle of radius r at height z in the u direction of
// a surface that is linear in v: a cylinder, or a cone when the top circle
// has radius 0.
ON_NurbsSurface* circularSurface(double r0, double r1) {
  auto* s = new ON_NurbsSurface();
  s->Create(3, true, 3, 2, 9, 2);
  s->m_knot[0] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
  s->m_knot[1] = {0, 1};
  const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  for (int i = 0; i < 9; ++i) {
    const double w = i % 2 ? std::sqrt(0.5) : 1.0;
    for (int j = 0; j < 2; ++j) {
      const double r = j ? r1 : r0;
      double* cv = s->CV(i, j);
      cv[0] = w * r * xs[i];
      cv[1] = w * r * ys[i];
      cv[2] = w * j;
      cv[3] = w;
    }
  }
  return s;
}

std::unique_ptr<ON_Brep> fromSurface(ON_Surface* surface) {
  auto b = std::make_unique<ON_Brep>();
  EXPECT_TRUE(b->Create(surface));
  EXPECT_EQ(surface, nullptr);
  return b;
}

ON_PlaneSurface* planeSurface() {
  auto* p = new ON_PlaneSurface();
  p->m_plane = ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
  p->m_domain[0] = ON_Interval(0, 4);
  p->m_domain[1] = ON_Interval(-1, 1);
  p->m_extents[0] = ON_Interval(0, 4);
  p->m_extents[1] = ON_Interval(-1, 1);
  return p;
}

int singularTrims(const ON_Brep& b) {
  int n = 0;
  for (const ON_BrepTrim& t : b.m_T) n += t.m_type == ON_BrepTrim::singular;
  return n;
}

struct Built {
  const char* name;
  std::unique_ptr<ON_Brep> brep;
  size_t faces, edges, vertices, trims;
  int singular;
  bool solid, boundary;
};

std::vector<Built> builtBreps() {
  std::vector<Built> v;
  v.push_back({"cube", cube(), 6, 12, 8, 24, 0, true, false});
  v.push_back({"plane surface", fromSurface(planeSurface()), 1, 4, 4, 4, 0, false, true});
  v.push_back({"bilinear patch", fromSurface(planarPatch({0, 0, 0}, {2, 0, 1}, {0, 3, 0})), 1, 4, 4, 4, 0, false, true});
  // Closed in u: the east and west sides are one seam edge.
  v.push_back({"cylinder", fromSurface(circularSurface(1, 1)), 1, 3, 2, 4, 0, false, true});
  // The top circle collapses to the apex: a singular trim, no edge.
  v.push_back({"cone", fromSurface(circularSurface(1, 0)), 1, 2, 2, 4, 1, false, true});
  return v;
}

std::string builtCounts(const ON_Brep& b) {
  std::ostringstream s;
  s << "BREP " << b.m_F.size() << ' ' << b.m_E.size() << ' ' << b.m_L.size() << ' ' << b.m_V.size() << ' '
    << b.m_S.size() << " 1";
  return s.str();
}

}  // namespace

TEST(ThreeDmBrepBuild, BuiltTopologyIsConsistent) {
  for (const Built& b : builtBreps()) {
    SCOPED_TRACE(b.name);
    EXPECT_TRUE(b.brep->IsValid());
    EXPECT_EQ(b.brep->m_F.size(), b.faces);
    EXPECT_EQ(b.brep->m_E.size(), b.edges);
    EXPECT_EQ(b.brep->m_V.size(), b.vertices);
    EXPECT_EQ(b.brep->m_T.size(), b.trims);
    EXPECT_EQ(singularTrims(*b.brep), b.singular);
    bool oriented = false, boundary = false;
    EXPECT_TRUE(b.brep->IsManifold(&oriented, &boundary));
    EXPECT_TRUE(oriented);
    EXPECT_EQ(boundary, b.boundary);
    EXPECT_EQ(b.brep->IsSolid(), b.solid);
    for (const ON_BrepTrim& t : b.brep->m_T) {
      EXPECT_NE(t.m_iso, ON_Surface::not_iso) << "trim " << t.m_trim_index;
      EXPECT_LT(std::max(t.m_tolerance[0], t.m_tolerance[1]), 1e-12) << "trim " << t.m_trim_index;
    }
  }
}

TEST(ThreeDmBrepBuild, TrimTypesAndIsoFlagsFollowTheTopology) {
  auto cyl = fromSurface(circularSurface(1, 1));
  // South, east (seam), north, west (seam).
  const int types[4] = {ON_BrepTrim::boundary, ON_BrepTrim::seam, ON_BrepTrim::boundary, ON_BrepTrim::seam};
  const int isos[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cyl->m_T[i].m_type, types[i]) << i;
    EXPECT_EQ(cyl->m_T[i].m_iso, isos[i]) << i;
  }
  EXPECT_EQ(cyl->m_T[1].m_ei, cyl->m_T[3].m_ei);
  EXPECT_NE(cyl->m_T[1].m_bRev3d, cyl->m_T[3].m_bRev3d);

  // Recomputed from the curves, the flags stay; an interior line is an iso
  // of its own kind.
  auto c = cube();
  for (ON_BrepTrim& t : c->m_T) EXPECT_EQ(t.m_type, ON_BrepTrim::mated);
  std::vector<int> before;
  for (const ON_BrepTrim& t : c->m_T) before.push_back(t.m_iso);
  delete c->m_C2[0];
  c->m_C2[0] = new ON_LineCurve(ON_3dPoint(0.5, 0, 0), ON_3dPoint(0.5, 1, 0));
  ASSERT_TRUE(c->m_C2[0]->ChangeDimension(2));
  EXPECT_TRUE(c->SetTrimIsoFlags());
  EXPECT_EQ(c->m_T[0].m_iso, ON_Surface::x_iso);
  for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(c->m_T[i].m_iso, before[i]) << i;

  // Unsupported surfaces and unclamped ones are refused untouched.
  auto* rev = new ON_RevSurface();
  ON_Surface* s = rev;
  ON_Brep b;
  EXPECT_FALSE(b.Create(s));
  EXPECT_EQ(s, rev);
  delete rev;
}

TEST(ThreeDmBrepBuild, OpenAndUnorientedShellsAreSeen) {
  auto open = cube();
  // Take the top face away: its four edges become boundary edges.
  ON_Brep& b = *open;
  const int top = 1;
  for (int li : b.m_F[top].m_li) {
    for (int ti : b.m_L[li].m_ti) {
      ON_BrepTrim& t = b.m_T[ti];
      std::erase(b.m_E[t.m_ei].m_ti, ti);
      t.m_trim_index = -1;
    }
    b.m_L[li].m_loop_index = -1;
  }
  b.m_F[top].m_face_index = -1;
  EXPECT_TRUE(b.Compact());
  EXPECT_TRUE(b.IsValid());
  EXPECT_EQ(b.m_F.size(), 5u);
  EXPECT_EQ(b.m_S.size(), 5u);
  EXPECT_EQ(b.m_C2.size(), 20u);
  EXPECT_EQ(b.BoundaryEdgeCount(), 4);
  EXPECT_FALSE(b.IsSolid());

  // A face turned over without its trims breaks the orientation.
  auto flipped = cube();
  flipped->m_F[0].m_bRev = 1;
  bool oriented = true;
  EXPECT_TRUE(flipped->IsManifold(&oriented));
  EXPECT_FALSE(oriented);
  EXPECT_FALSE(flipped->IsSolid());
}

TEST(ThreeDmBrepBuild, CleanUpRemovesSlitsWiresAndSharing) {
  auto b = cube();
  // A slit: an extra edge from a corner into the bottom face, run there and
  // back inside the outer loop; and a vertex no edge uses.
  ON_BrepVertex& inner = b->NewVertex(ON_3dPoint(0.5, 0.5, 0), 0.0);
  const int innerIndex = inner.m_vertex_index;
  const int c3 = b->AddEdgeCurve(new ON_LineCurve(b->m_V[0].point, inner.point));
  ON_BrepEdge& slit = b->NewEdge(b->m_V[0], b->m_V[innerIndex], c3, nullptr, 0.0);
  const int slitEdge = slit.m_edge_index;
  ON_BrepLoop& loop = b->m_L[0];
  auto* there = new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0.5, 0.5, 0));
  auto* back = new ON_LineCurve(ON_3dPoint(0.5, 0.5, 0), ON_3dPoint(0, 0, 0));
  b->NewTrim(b->m_E[slitEdge], false, loop, b->AddTrimCurve(there));
  b->NewTrim(b->m_E[slitEdge], true, b->m_L[0], b->AddTrimCurve(back));
  b->NewVertex(ON_3dPoint(5, 5, 5));
  ASSERT_TRUE(b->IsValid());
  EXPECT_EQ(b->m_T[24].m_type, ON_BrepTrim::seam);

  EXPECT_TRUE(b->RemoveSlits());
  EXPECT_EQ(b->RemoveWireVertices(), 2);  // the slit's inner end is a wire now too
  EXPECT_TRUE(b->Compact());
  EXPECT_TRUE(b->IsValid());
  EXPECT_EQ(b->m_V.size(), 8u);
  EXPECT_EQ(b->m_E.size(), 12u);
  EXPECT_EQ(b->m_T.size(), 24u);
  EXPECT_EQ(b->m_C3.size(), 12u);
  EXPECT_EQ(b->m_C2.size(), 24u);
  EXPECT_EQ(b->m_V[0].m_ei.size(), 3u);
  EXPECT_TRUE(b->IsSolid());
  EXPECT_FALSE(b->RemoveSlits());

  // Two edges on one curve get a curve each; an edge on part of its curve
  // is reported and left alone.
  b->m_E[1].m_c3i = b->m_E[0].m_c3i;
  EXPECT_TRUE(b->StandardizeEdgeCurves(false));
  EXPECT_NE(b->m_E[0].m_c3i, b->m_E[1].m_c3i);
  EXPECT_EQ(b->m_C3.size(), 13u);
  b->m_E[2].m_proxy_domain = ON_Interval(0, 0.5);
  EXPECT_FALSE(b->StandardizeEdgeCurves(false));
  EXPECT_TRUE(b->StandardizeTrimCurves());
}

TEST(ThreeDmBrepBuild, NestedPolycurvesAreFlattened) {
  auto b = cube();
  // Edge 0's curve inside a polycurve inside a polycurve.
  auto* inner = new ON_PolyCurve();
  inner->Append(b->m_C3[0]);
  auto* outer = new ON_PolyCurve();
  outer->Append(inner);
  b->m_C3[0] = outer;
  ASSERT_TRUE(b->RemoveNesting(false, true, false));
  ON_PolyCurve* flat = ON_PolyCurve::Cast(b->m_C3[0]);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->Count(), 1);
  EXPECT_EQ(ON_PolyCurve::Cast(flat->SegmentCurve(0)), nullptr);
  ASSERT_TRUE(b->RemoveNesting(true, true, false));
  EXPECT_NE(ON_LineCurve::Cast(b->m_C3[0]), nullptr);
  EXPECT_EQ(b->m_C3[0]->Domain(), b->m_E[0].m_proxy_domain);
}

// What we build and write reads back here as built and opens in the
// independent reader with the same counts, valid.
TEST(ThreeDmBrepBuild, WrittenBrepsOpenInTheIndependentReader) {
  // One file per B-rep, so that a refusal points at its B-rep.
  std::vector<std::string> files, expected;
  for (int version : {5, 50}) {
    for (Built& b : builtBreps()) {
      SCOPED_TRACE(std::string(b.name) + " v" + std::to_string(version));
      expected.push_back(builtCounts(*b.brep));
      ONX_Model model;
      ONX_Model_Object mo;
      mo.m_object.reset(b.brep.release());
      ON_CreateUuid(mo.m_attributes.m_uuid);
      model.m_object_table.push_back(std::move(mo));
      files.push_back(buildTempPath(std::string(b.name) + "_v" + std::to_string(version) + ".3dm"));
      ASSERT_TRUE(model.Write(files.back().c_str(), version));

      ONX_Model again;
      ASSERT_TRUE(again.Read(files.back().c_str()));
      ASSERT_EQ(again.m_object_table.size(), 1u);
      const ON_Brep* read = ON_Brep::Cast(again.m_object_table[0].m_object.get());
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(builtCounts(*read), expected.back());
    }
  }

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(files);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    std::vector<std::string> breps;
    for (const std::string& line : readings[files[i]].lines)
      if (line.rfind("BREP ", 0) == 0) breps.push_back(line);
    EXPECT_EQ(breps, std::vector<std::string>{expected[i]});
  }
}
