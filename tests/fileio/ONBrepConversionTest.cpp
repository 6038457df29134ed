// Every B-rep read from the corpus is rebuilt in the kernel; OCCT's checker
// accepts the shape, or the B-rep is reported with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fileio/ONBrepConversion.h"
#include "fileio/ONNearPoles.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwParallel.h"
#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/BilinearPatch.h"
#include "tests/platform/opennurbs/CorpusFiles.h"

namespace {

IwContext& Context() {
  static IwContext context(nullptr, 1000, 200, 200, 200);
  return context;
}

// A face on a flat four-sided patch whose east side (u = 1) is only `east` long: its loop runs along the
// south side to a vertex `tail` short of the south-east corner, on along the rest of the south side to the
// corner and up the east side, and ends that side back at the vertex it reached first, as a modeller stores a
// side that is a pole in all but name.
std::unique_ptr<ON_Brep> NearPoleBrep(double east, double tail) {
  auto b = std::make_unique<ON_Brep>();
  ON_NurbsSurface* s = BilinearPatch({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, east, 0}}});
  ON_BrepFace& face = b->NewFace(b->AddSurface(s));
  const int li = b->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
  const ON_3dPoint southWest(0, 0, 0), reached(1 - tail, 0, 0), southEast(1, 0, 0), northEast(1, east, 0),
      northWest(0, 1, 0);
  const int v[4] = {b->NewVertex(southWest, 0.0).m_vertex_index,
                    b->NewVertex(reached, 2 * (tail + east)).m_vertex_index,
                    b->NewVertex(southEast, 0.0).m_vertex_index, b->NewVertex(northWest, 0.0).m_vertex_index};
  struct Side {
    ON_2dPoint from, to;
    ON_3dPoint start, end;
    int v0, v1;
    ON_Surface::ISO iso;
  };
  const Side sides[5] = {{{0, 0}, {1 - tail, 0}, southWest, reached, v[0], v[1], ON_Surface::S_iso},
                         {{1 - tail, 0}, {1, 0}, reached, southEast, v[1], v[2], ON_Surface::S_iso},
                         {{1, 0}, {1, 1}, southEast, northEast, v[2], v[1], ON_Surface::E_iso},
                         {{1, 1}, {0, 1}, northEast, northWest, v[1], v[3], ON_Surface::N_iso},
                         {{0, 1}, {0, 0}, northWest, southWest, v[3], v[0], ON_Surface::W_iso}};
  for (const Side& side : sides) {
    auto* trim = new ON_LineCurve(ON_3dPoint(side.from.x, side.from.y, 0), ON_3dPoint(side.to.x, side.to.y, 0));
    trim->ChangeDimension(2);
    const int c2i = b->AddTrimCurve(trim);
    const int c3i = b->AddEdgeCurve(new ON_LineCurve(side.start, side.end));
    ON_BrepEdge& edge = b->NewEdge(b->m_V[static_cast<size_t>(side.v0)], b->m_V[static_cast<size_t>(side.v1)], c3i,
                                   nullptr, std::max(tail, east));
    b->NewTrim(edge, false, b->m_L[static_cast<size_t>(li)], c2i).m_iso = side.iso;
  }
  return b;
}

double tolerance(const ONX_Model& model) {
  const double t = model.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance;
  return t > 0 ? t : 0.001;
}

}  // namespace

TEST(ThreeDmBrepConversion, EveryCorpusBrepIsValidOrReportedWithItsReason) {
  const std::vector<std::string> files = corpusFiles({"V1", "V2", "V3", "V4", "V5"});
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;

  // The B-reps whose own data cannot make them valid: trims ending farther off their edges' ends than the
  // tolerance (v2_Camera), or running more than twice the tolerance off their edges (the others).
  const std::set<std::pair<std::string, int>> refused = {{"v2_Camera.3dm", 0},       {"v2_Camera.3dm", 5},
                                                         {"v2_SketchOnMesh.3dm", 1}, {"v3_SketchOnMesh.3dm", 5},
                                                         {"v4_DinerMug.3dm", 0},     {"v4_Gear.3dm", 0}};
  int breps = 0, valid = 0, partial = 0;
  std::map<std::string, int> reasons;
  std::map<std::string, std::string> example;
  for (const std::string& path : files) {
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    int index = 0;
    for (const auto& mo : model.m_object_table) {
      const ON_Brep* read = ON_Brep::Cast(mo.m_object.get());
      if (!read) continue;
      ++breps;
      ON_Brep copy(*read);
      const ONBrepConversion c = ConvertONBrep({&copy}, Context(), tolerance(model));
      const std::string name = std::filesystem::path(path).filename().string();
      SCOPED_TRACE(path + " B-rep " + std::to_string(index));
      EXPECT_EQ(c.valid, !refused.count({name, index++})) << c.reason;
      // Never dropped without a word.
      EXPECT_TRUE(c.valid || !c.reason.empty());
      if (c.valid) {
        ++valid;
        EXPECT_EQ(c.faces + c.facesLeftOut, static_cast<int>(copy.m_F.size()));
        if (c.facesLeftOut) ++partial;
      }
      if (!c.reason.empty()) {
        ++reasons[c.reason];
        example.emplace(c.reason, path);
      }
    }
  }
  std::cout << breps << " B-reps: " << valid << " valid in OCCT's checker (" << partial << " with faces left out)\n";
  for (const auto& [reason, n] : reasons) std::cout << "  " << n << " x " << reason << " (e.g. " << example[reason] << ")\n";
}

// Small fixtures whose shapes must pass: a box of bilinear patches and a
// trimmed surface with an inner loop.
TEST(ThreeDmBrepConversion, SimpleBrepsGiveValidShapes) {
  for (const char* name : {"/V5/v5_my_brep.3dm", "/V5/v5_my_trimmed_surface.3dm"}) {
    const std::string path = kCorpus + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    SCOPED_TRACE(name);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    ON_Brep* b = nullptr;
    for (const auto& mo : model.m_object_table)
      if (!b) b = ON_Brep::Cast(mo.m_object.get());
    ASSERT_NE(b, nullptr);
    const size_t faces = b->m_F.size();
    const ONBrepConversion c = ConvertONBrep({b}, Context(), tolerance(model));
    EXPECT_TRUE(c.valid) << c.reason;
    EXPECT_EQ(c.faces, static_cast<int>(faces));
    ASSERT_NE(c.brep, nullptr);
    EXPECT_EQ(c.brep->CheckTopology(), IW_SUCCESS);
  }
}

// A side that is a pole in all but name, stored as edges shorter than the tolerance with one vertex at both
// ends of the side, is taken as a pole: the face is valid with its edges along that side singular, and the
// vertices they joined one. A side as short but longer than the tolerance stays as stored.
TEST(ThreeDmBrepConversion, NearPoleSidesStoredAsShortEdgesBecomePoles) {
  const double tolerance = 0.01;
  struct Case {
    double east, tail;
    bool poles;
  };
  for (const Case c : {Case{4e-5, 4e-5, true}, Case{0.02, 4e-5, false}}) {
    SCOPED_TRACE("east side " + std::to_string(c.east));
    std::unique_ptr<ON_Brep> b = NearPoleBrep(c.east, c.tail);
    ASSERT_TRUE(b->IsValid());
    const ONNearPoles poles(*b, tolerance);
    // The tail of the south side and the east side; the vertex reached first stands for the corner too.
    for (int trim = 0; trim < 5; ++trim) EXPECT_EQ(poles.IsPole(trim), c.poles && (trim == 1 || trim == 2)) << trim;
    EXPECT_EQ(poles.Vertex(2), c.poles ? poles.Vertex(1) : 2);
    if (c.poles) EXPECT_GE(poles.Tolerance(poles.Vertex(1), 0), b->m_V[1].point.DistanceTo(b->m_V[2].point));
    if (!c.poles) continue;
    const ONBrepConversion converted = ConvertONBrep({b.get()}, Context(), tolerance);
    EXPECT_TRUE(converted.valid) << converted.reason;
    EXPECT_EQ(converted.faces, 1);
  }
}

// A face on a sum surface (a rational quadratic arc swept along a line) becomes a face on the surface's NURBS form,
// shown from the side the file asks for.
TEST(ThreeDmBrepConversion, FacesOnSumSurfacesConvert) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "as stored");
    auto* sum = new ON_SumSurface;
    auto* arc = new ON_NurbsCurve(3, true, 3, 3);
    arc->m_knot = {0, 0, 1, 1};
    const ON_4dPoint cvs[3] = {{2, 0, 0, 1}, {1.4, 1.4, 0, 0.7}, {0, 2, 0, 1}};  // homogeneous
    for (int i = 0; i < 3; ++i) arc->SetCV(i, cvs[i]);
    sum->m_curve[0].reset(arc);
    sum->m_curve[1].reset(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0.5, 3)));
    sum->m_basepoint = ON_3dPoint(1, -2, 0);
    ON_Surface* form = new ON_NurbsSurface;
    ASSERT_TRUE(sum->GetNurbForm(*static_cast<ON_NurbsSurface*>(form)));
    ON_Brep b;
    ASSERT_TRUE(b.Create(form));
    delete b.m_S[0];
    b.m_S[0] = sum;
    b.m_F[0].m_bRev = reversed;
    ASSERT_TRUE(b.IsValid());
    const ONBrepConversion c = ConvertONBrep({&b}, Context(), 0.001);
    EXPECT_TRUE(c.valid) << c.reason;
    EXPECT_EQ(c.faces, 1);
    EXPECT_EQ(c.facesLeftOut, 0);
  }
}

// A short side stored as one edge closed on one vertex (as a split leaves between two faces, its ends within
// the vertex's tolerance) joins no vertices: it stays an edge, which a neighbour may share.
TEST(ThreeDmBrepConversion, ShortSidesOnEdgesClosedOnOneVertexStayEdges) {
  const double tolerance = 0.01, east = 4e-5;
  ON_Brep b;
  ON_NurbsSurface* s = BilinearPatch({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, east, 0}}});
  ON_BrepFace& face = b.NewFace(b.AddSurface(s));
  const int li = b.NewLoop(ON_BrepLoop::outer, face).m_loop_index;
  const int sw = b.NewVertex({0, 0, 0}, 0.0).m_vertex_index, se = b.NewVertex({1, 0, 0}, east).m_vertex_index,
            nw = b.NewVertex({0, 1, 0}, 0.0).m_vertex_index;
  struct Side {
    ON_2dPoint from, to;
    ON_3dPoint start, end;
    int v0, v1;
    ON_Surface::ISO iso;
  };
  const Side sides[4] = {{{0, 0}, {1, 0}, {0, 0, 0}, {1, 0, 0}, sw, se, ON_Surface::S_iso},
                         {{1, 0}, {1, 1}, {1, 0, 0}, {1, east, 0}, se, se, ON_Surface::E_iso},
                         {{1, 1}, {0, 1}, {1, east, 0}, {0, 1, 0}, se, nw, ON_Surface::N_iso},
                         {{0, 1}, {0, 0}, {0, 1, 0}, {0, 0, 0}, nw, sw, ON_Surface::W_iso}};
  for (const Side& side : sides) {
    auto* trim = new ON_LineCurve(ON_3dPoint(side.from.x, side.from.y, 0), ON_3dPoint(side.to.x, side.to.y, 0));
    trim->ChangeDimension(2);
    ON_BrepEdge& edge = b.NewEdge(b.m_V[static_cast<size_t>(side.v0)], b.m_V[static_cast<size_t>(side.v1)],
                                  b.AddEdgeCurve(new ON_LineCurve(side.start, side.end)), nullptr, east);
    b.NewTrim(edge, false, b.m_L[static_cast<size_t>(li)], b.AddTrimCurve(trim)).m_iso = side.iso;
  }
  ASSERT_TRUE(b.IsValid());
  const ONNearPoles poles(b, tolerance);
  for (int trim = 0; trim < 4; ++trim) EXPECT_FALSE(poles.IsPole(trim)) << trim;
  const ONBrepConversion converted = ConvertONBrep({&b}, Context(), tolerance);
  EXPECT_TRUE(converted.valid) << converted.reason;
}

// An edge on part of its curve (a line running on past the face on both sides, stored turned round or not)
// runs over that part only, between its vertices.
TEST(ThreeDmBrepConversion, EdgesOnPartOfTheirCurvesRunOverThatPart) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "curve turned round" : "curve along the edge");
    ON_Surface* surface = BilinearPatch({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}});
    ON_Brep b;
    ASSERT_TRUE(b.Create(surface));
    // The south side, from (0, 0, 0) to (1, 0, 0), on a line from x = -1 to x = 2 over [0, 3].
    ON_BrepEdge* south = nullptr;
    for (ON_BrepEdge& e : b.m_E)
      if (b.m_V[static_cast<size_t>(e.m_vi[0])].point.y == 0 && b.m_V[static_cast<size_t>(e.m_vi[1])].point.y == 0)
        south = &e;
    ASSERT_NE(south, nullptr);
    const ON_3dPoint from = reversed ? ON_3dPoint(2, 0, 0) : ON_3dPoint(-1, 0, 0);
    auto* line = new ON_LineCurve(from, ON_3dPoint(1 - from.x, 0, 0));
    line->SetDomain(0, 3);
    delete b.m_C3[static_cast<size_t>(south->m_c3i)];
    b.m_C3[static_cast<size_t>(south->m_c3i)] = line;
    south->m_proxy_domain = {1, 2};
    south->m_bRev = reversed;
    ASSERT_TRUE(b.IsValid());
    const ONBrepConversion c = ConvertONBrep({&b}, Context(), 0.001);
    EXPECT_TRUE(c.valid) << c.reason;
    EXPECT_EQ(c.faces, 1);
  }
}

// Three flat faces meeting along one edge, as a fin stands on a sheet: the edge, used by three trims, becomes
// one edge per trim, each on the edge's curve. The faces then share no edge, each lies in a shell of its own,
// and the B-rep is valid.
TEST(ThreeDmBrepConversion, AnEdgeOfThreeFacesBecomesOneEdgePerTrim) {
  ON_Brep b;
  const ON_3dPoint a(0, 0, 0), c(1, 0, 0);
  // Each face's side across from the shared edge.
  const ON_3dPoint across[3][2] = {{{0, 1, 0}, {1, 1, 0}}, {{0, 0, 1}, {1, 0, 1}}, {{0, -1, 0}, {1, -1, 0}}};
  const int va = b.NewVertex(a, 0.0).m_vertex_index, vc = b.NewVertex(c, 0.0).m_vertex_index;
  const int shared =
      b.NewEdge(b.m_V[static_cast<size_t>(va)], b.m_V[static_cast<size_t>(vc)], b.AddEdgeCurve(new ON_LineCurve(a, c)))
          .m_edge_index;
  for (const auto& side : across) {
    ON_BrepFace& face = b.NewFace(b.AddSurface(BilinearPatch({{a, side[0]}, {c, side[1]}})));
    const int li = b.NewLoop(ON_BrepLoop::outer, face).m_loop_index;
    const int v0 = b.NewVertex(side[0], 0.0).m_vertex_index, v1 = b.NewVertex(side[1], 0.0).m_vertex_index;
    struct Trim {
      ON_2dPoint from, to;
      int v0, v1;
      ON_Surface::ISO iso;
    };
    const Trim trims[4] = {{{0, 0}, {1, 0}, va, vc, ON_Surface::S_iso},
                           {{1, 0}, {1, 1}, vc, v1, ON_Surface::E_iso},
                           {{1, 1}, {0, 1}, v1, v0, ON_Surface::N_iso},
                           {{0, 1}, {0, 0}, v0, va, ON_Surface::W_iso}};
    for (const Trim& t : trims) {
      auto* curve = new ON_LineCurve(ON_3dPoint(t.from.x, t.from.y, 0), ON_3dPoint(t.to.x, t.to.y, 0));
      curve->ChangeDimension(2);
      const ON_3dPoint start = b.m_V[static_cast<size_t>(t.v0)].point, end = b.m_V[static_cast<size_t>(t.v1)].point;
      const int ei = t.v0 == va && t.v1 == vc
                         ? shared
                         : b.NewEdge(b.m_V[static_cast<size_t>(t.v0)], b.m_V[static_cast<size_t>(t.v1)],
                                     b.AddEdgeCurve(new ON_LineCurve(start, end)))
                               .m_edge_index;
      b.NewTrim(b.m_E[static_cast<size_t>(ei)], false, b.m_L[static_cast<size_t>(li)], b.AddTrimCurve(curve)).m_iso =
          t.iso;
    }
  }
  ASSERT_EQ(b.m_E[static_cast<size_t>(shared)].m_ti.size(), 3u);
  ASSERT_TRUE(b.IsValid());
  const ONBrepConversion converted = ConvertONBrep({&b}, Context(), 0.001);
  EXPECT_TRUE(converted.valid) << converted.reason;
  ASSERT_NE(converted.brep, nullptr);
  EXPECT_EQ(converted.faces, 3);
  IwTArray<IwEdge*> edges;
  converted.brep->GetEdges(edges);
  ASSERT_EQ(edges.GetSize(), 12u);
  int onTheShared = 0;
  for (size_t i = 0; i < edges.GetSize(); ++i) {
    const IwEdge* e = edges[i];
    ASSERT_NE(e->GetCurve(), nullptr);
    IwPoint3d start, end;
    const IwExtent1d interval = e->GetInterval();
    ASSERT_EQ(e->GetCurve()->EvaluatePoint(interval.GetMin(), start), IW_SUCCESS);
    ASSERT_EQ(e->GetCurve()->EvaluatePoint(interval.GetMax(), end), IW_SUCCESS);
    onTheShared += start.DistanceBetween(IwPoint3d(0, 0, 0)) < 1e-9 && end.DistanceBetween(IwPoint3d(1, 0, 0)) < 1e-9;
  }
  EXPECT_EQ(onTheShared, 3);
}

// Spread over four threads, a B-rep's edges are made same-parameter and its faces checked in an order of their
// own costs: the conversion is the same as on one thread, B-reps refused (v2_Camera) and a face left out (one of
// a box's faces on a surface of a degree the kernel does not take) with them, reason and all.
TEST(ThreeDmBrepConversion, BRepsConvertTheSameOnOneThreadAndOnFour) {
  struct Case {
    std::string name;
    std::unique_ptr<ON_Brep> brep;
    double tolerance;
  };
  std::vector<Case> cases;
  for (const char* name : {"/V5/v5_teapot.3dm", "/V5/v5_teacup.3dm", "/V2/v2_Camera.3dm", "/V5/v5_my_brep.3dm"}) {
    const std::string path = kCorpus + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    int index = 0;
    for (const auto& mo : model.m_object_table)
      if (const ON_Brep* b = ON_Brep::Cast(mo.m_object.get()))
        cases.push_back({name + std::string(" B-rep ") + std::to_string(index++), std::make_unique<ON_Brep>(*b),
                         tolerance(model)});
  }
  // The box's first face on a flat surface of degree 29 over the same domain.
  Case box{"box with a face of degree 29", std::make_unique<ON_Brep>(*cases.back().brep), cases.back().tolerance};
  ON_Surface*& first = box.brep->m_S[static_cast<size_t>(box.brep->m_F[0].m_si)];
  const ON_Interval u = first->Domain(0), v = first->Domain(1);
  auto* high = new ON_NurbsSurface;
  high->Create(3, false, 30, 2, 30, 2);
  high->m_knot[0].assign(29, u[0]);
  high->m_knot[0].insert(high->m_knot[0].end(), 29, u[1]);
  high->m_knot[1] = {v[0], v[1]};
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 2; ++j) {
      const ON_3dPoint p = first->PointAt(u.ParameterAt(i / 29.0), v[j]);
      double* cv = high->CV(i, j);
      cv[0] = p.x, cv[1] = p.y, cv[2] = p.z;
    }
  delete first;
  first = high;
  ASSERT_TRUE(box.brep->IsValid());
  cases.push_back(std::move(box));

  int refused = 0, leftOut = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ON_Brep once(*c.brep), spread(*c.brep);
    const ONBrepConversion one = ConvertONBrep({&once}, Context(), c.tolerance);
    const IwScopedThreadParallelism four(4);
    const ONBrepConversion all = ConvertONBrep({&spread}, Context(), c.tolerance);
    EXPECT_EQ(all.faces, one.faces);
    EXPECT_EQ(all.facesLeftOut, one.facesLeftOut);
    EXPECT_EQ(all.valid, one.valid);
    EXPECT_EQ(all.reason, one.reason);
    ASSERT_EQ(all.brep != nullptr, one.brep != nullptr);
    if (one.brep) {
      EXPECT_TRUE(IwWriteBrep(*all.brep) == IwWriteBrep(*one.brep)) << "the stored bytes differ";
    }
    refused += !one.valid;
    leftOut += one.facesLeftOut;
  }
  // The cases take the paths they are here for.
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(leftOut, 1);
}
