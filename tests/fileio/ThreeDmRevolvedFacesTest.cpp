// Faces on 3DM surfaces of revolution: the kernel surface runs through the file's points at the file's
// parameters (mapped onto the angle), so the faces keep their trims, whatever the angle and parameter
// intervals, transposed or not, turned over or not, with or without a profile end on the axis.
#include "ShapeMeasures.h"
#include "ThreeDmLoadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "database/DocumentFileWrite.h"
#include "fileio/ONBrepConversion.h"
#include "fileio/ONFileLoader.h"
#include "fileio/ONFileWriter.h"
#include "fileio/ONRevSurfaceConversion.h"
#include "objects/BRep.h"
#include "objects/ObjectTypes.h"
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurface.h"
#include "platform/opennurbs/opennurbs.h"

// A namespace of its own: the folder's tests are compiled together.
namespace revolved_faces {

constexpr double pi = std::numbers::pi;

IwContext& Context() {
  static IwContext context(nullptr, 1000, 200, 200, 200);
  return context;
}

// The document's one object, which must be a B-rep valid in the kernel's topology check; null, with the
// failure recorded, when the document holds anything else.
const IwBrep* TheOneValidBrep(const std::vector<GeomObjectBase*>& objects) {
  if (objects.size() != 1 || objects[0]->GetType() != GeomObject_BRep) {
    ADD_FAILURE() << objects.size() << " objects where one B-rep was expected: " << GetLastONLoadReport();
    return nullptr;
  }
  const IwBrep* brep = static_cast<BRep*>(objects[0])->GetIwBrep();
  std::string problem;
  EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
  return brep;
}

const ON_3dPoint kAxisFrom(1, 2, 0), kAxisTo(1, 2, 5);

// The point turned right-handed about the axis by the angle.
ON_3dPoint Turned(const ON_3dPoint& p, double angle) {
  ON_3dVector d = kAxisTo - kAxisFrom;
  d.Unitize();
  const ON_3dVector v = p - kAxisFrom;
  const double c = std::cos(angle), s = std::sin(angle);
  return kAxisFrom + (c * v + s * ON_CrossProduct(d, v) + (1 - c) * ON_DotProduct(d, v) * d);
}

struct Profile {
  const char* name;
  std::function<ON_Curve*()> make;
};

const std::vector<Profile>& Profiles() {
  static const std::vector<Profile> profiles = {
      {"line beside the axis",
       [] {
         auto* line = new ON_LineCurve(ON_3dPoint(3, 2, 0), ON_3dPoint(3, 2, 3));
         line->SetDomain(2, 5);
         return line;
       }},
      {"line from the axis",
       [] {
         auto* line = new ON_LineCurve(ON_3dPoint(1, 2, 0), ON_3dPoint(3, 2, 3));
         line->SetDomain(-1, 1);
         return line;
       }},
      {"arc from pole to pole",
       [] {
         auto* arc = new ON_ArcCurve();
         arc->m_plane = ON_Plane(ON_3dPoint(1, 2, 2), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1));
         arc->m_radius = 2;
         arc->m_angle = {-pi / 2, pi / 2};
         arc->m_t = {0, 3};
         return arc;
       }},
      {"rational quadratic with a kink",
       [] {
         auto* n = new ON_NurbsCurve(3, true, 3, 5);
         n->m_knot = {1, 1, 2, 2, 4, 4};
         const ON_4dPoint cvs[5] = {{3, 2, 0, 1}, {2.8, 1.4, 0.7, 0.7}, {2, 2, 1.5, 1}, {3.6, 2, 4, 2}, {2, 2, 3, 1}};
         for (int i = 0; i < 5; ++i) n->SetCV(i, cvs[i]);
         return n;
       }},
  };
  return profiles;
}

struct Angles {
  const char* name;
  ON_Interval angle, t;
};

const std::vector<Angles> kAngles = {
    {"full turn", {0, 2 * pi}, {0, 2 * pi}},
    {"full turn from a quarter", {pi / 2, 5 * pi / 2}, {pi / 2, 5 * pi / 2}},
    {"part turn over other parameters", {0.3, 2.0}, {-1, 1}},
};

std::unique_ptr<ON_RevSurface> Surface(const Profile& profile, const Angles& angles, bool transposed) {
  auto r = std::make_unique<ON_RevSurface>();
  r->m_curve.reset(profile.make());
  r->m_axis_from = kAxisFrom;
  r->m_axis_to = kAxisTo;
  r->m_angle = angles.angle;
  r->m_t = angles.t;
  r->m_bTransposed = transposed;
  return r;
}

// Every combination of profile, angles and transposition, named.
void ForEachSurface(const std::function<void(const std::string&, const Profile&, const Angles&, bool)>& f) {
  for (const Profile& p : Profiles())
    for (const Angles& a : kAngles)
      for (const bool transposed : {false, true})
        f(std::string(p.name) + ", " + a.name + (transposed ? ", transposed" : ""), p, a, transposed);
}

ON_3dVector Normal(const ON_Surface& s, double x, double y) {
  const double h = 1e-6;
  const ON_3dVector dx = s.PointAt(x + h, y) - s.PointAt(x - h, y);
  const ON_3dVector dy = s.PointAt(x, y + h) - s.PointAt(x, y - h);
  return ON_CrossProduct(dx, dy);
}

// The profile's NURBS form turned about the axis: a side of the surface at one angle.
ON_Curve* TurnedProfile(const ON_Curve& profile, double angle) {
  auto* n = new ON_NurbsCurve();
  EXPECT_TRUE(profile.GetNurbForm(*n));
  for (int i = 0; i < n->CVCount(); ++i) {
    double* cv = n->CV(i);
    const double w = n->Weight(i);
    const ON_3dPoint p = Turned(ON_3dPoint(cv[0] / w, cv[1] / w, cv[2] / w), angle);
    cv[0] = p.x * w, cv[1] = p.y * w, cv[2] = p.z * w;
  }
  return n;
}

// A B-rep of one face over the whole surface, as a modeller writes it: the sides along the angle are arcs
// (or singular trims where the profile ends on the axis), the sides along the profile its turned copies, one
// seam edge when the surface makes a full turn.
std::unique_ptr<ON_Brep> OneFaceBrep(std::unique_ptr<ON_RevSurface> surface, bool reversed) {
  const ON_RevSurface& r = *surface;
  auto b = std::make_unique<ON_Brep>();
  const int angleDir = r.m_bTransposed ? 1 : 0;
  const ON_Interval U = r.Domain(0), V = r.Domain(1);
  const bool fullTurn = std::abs(r.m_angle.Length() - 2 * pi) < 1e-12;
  const int si = b->AddSurface(surface.release());
  ON_BrepFace& face = b->NewFace(si);
  face.m_bRev = reversed;
  const int li = b->NewLoop(ON_BrepLoop::outer, face).m_loop_index;
  const double cu[4] = {U[0], U[1], U[1], U[0]}, cv[4] = {V[0], V[0], V[1], V[1]};
  const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
  int corner[4];
  for (int i = 0; i < 4; ++i) {
    const ON_3dPoint p = r.PointAt(cu[i], cv[i]);
    corner[i] = -1;
    for (int j = 0; j < i && corner[i] < 0; ++j)
      if (b->m_V[static_cast<size_t>(corner[j])].point.DistanceTo(p) < 1e-9) corner[i] = corner[j];
    if (corner[i] < 0) corner[i] = b->NewVertex(p, 0.0).m_vertex_index;
  }
  int sideEdge[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const int a = i, e = (i + 1) % 4;
    const bool backwards = i >= 2;  // sides 2 and 3 run against the parameters
    auto* trim = new ON_LineCurve(ON_3dPoint(cu[a], cv[a], 0), ON_3dPoint(cu[e], cv[e], 0));
    trim->ChangeDimension(2);
    const int c2i = b->AddTrimCurve(trim);
    ON_BrepLoop& loop = b->m_L[static_cast<size_t>(li)];
    const int first = backwards ? e : a, last = backwards ? a : e;
    ON_Curve* edgeCurve = nullptr;
    if (i % 2 == angleDir) {
      // Along the angle, at one end of the profile.
      const double x = cu[first], y = cv[first];
      const ON_3dPoint start = r.PointAt(x, y);
      ON_3dVector d = kAxisTo - kAxisFrom;
      d.Unitize();
      const ON_3dPoint centre = kAxisFrom + ON_DotProduct(start - kAxisFrom, d) * d;
      const double radius = start.DistanceTo(centre);
      if (radius < 1e-9) {
        b->NewSingularTrim(b->m_V[static_cast<size_t>(corner[a])], loop, iso[i], c2i);
        continue;
      }
      auto* arc = new ON_ArcCurve();
      arc->m_plane = ON_Plane(centre, start - centre, ON_CrossProduct(d, start - centre));
      arc->m_radius = radius;
      arc->m_angle = {0, r.m_angle.Length()};
      arc->m_t = r.m_t;
      edgeCurve = arc;
    } else {
      // Along the profile, at one end of the angle.
      const double angleParameter = angleDir == 0 ? cu[a] : cv[a];
      const double angle = r.m_angle.ParameterAt(r.m_t.NormalizedParameterAt(angleParameter));
      if (fullTurn && sideEdge[(i + 2) % 4] >= 0) {
        sideEdge[i] = sideEdge[(i + 2) % 4];
      } else {
        edgeCurve = TurnedProfile(*r.m_curve, angle);
      }
    }
    if (edgeCurve) {
      const int c3i = b->AddEdgeCurve(edgeCurve);
      sideEdge[i] = b->NewEdge(b->m_V[static_cast<size_t>(corner[first])], b->m_V[static_cast<size_t>(corner[last])], c3i,
                               nullptr, 0.0)
                        .m_edge_index;
    }
    b->NewTrim(b->m_E[static_cast<size_t>(sideEdge[i])], backwards, b->m_L[static_cast<size_t>(li)], c2i).m_iso = iso[i];
  }
  b->SetTrimTolerances();
  return b;
}

// The kernel surface passes through the file's point at the mapped parameters over the whole domain, its
// domain is the map's image of the file's, and its normal points as asked.
TEST(ThreeDmRevolvedFaces, KernelSurfaceRunsThroughTheFilesPointsAtTheMappedParameters) {
  ForEachSurface([](const std::string& name, const Profile& profile, const Angles& angles, bool transposed) {
    const std::unique_ptr<ON_RevSurface> file = Surface(profile, angles, transposed);
    for (const bool turnOver : {false, true}) {
      SCOPED_TRACE(name + (turnOver ? ", turned over" : ""));
      ONParameterMap map;
      std::string why;
      const std::unique_ptr<IwSurface> ours(CreateKernelRevSurface(Context(), *file, turnOver, map, why));
      ASSERT_NE(ours, nullptr) << why;
      EXPECT_EQ(map.TurnsOver(), turnOver);
      const ON_Interval X = file->Domain(0), Y = file->Domain(1);
      const IwExtent2d domain = ours->GetNaturalUVDomain();
      const double u0 = map.U(X[0], Y[0]), u1 = map.U(X[1], Y[1]);
      EXPECT_NEAR(domain.u.min, std::min(u0, u1), 1e-12);
      EXPECT_NEAR(domain.u.max, std::max(u0, u1), 1e-12);
      EXPECT_NEAR(domain.v.min, map.V(X[0], Y[0]), 1e-12);
      EXPECT_NEAR(domain.v.max, map.V(X[1], Y[1]), 1e-12);
      for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
          const double x = X.ParameterAt(i / 8.0), y = Y.ParameterAt(j / 8.0);
          double expected[3];
          ASSERT_TRUE(file->Evaluate(x, y, expected));
          IwPoint3d p;
          ASSERT_EQ(ours->EvaluatePoint({map.U(x, y), map.V(x, y)}, p), IW_SUCCESS);
          EXPECT_NEAR(p.DistanceBetween({expected[0], expected[1], expected[2]}), 0, 1e-12) << x << ", " << y;
          if (i == 0 || i == 8 || j == 0 || j == 8) continue;  // poles and seams have no finite-difference normal
          const ON_3dVector n = Normal(*file, x, y);
          IwVector3d normal;
          ASSERT_EQ(ours->EvaluateNormal({map.U(x, y), map.V(x, y)}, normal), IW_SUCCESS);
          const double along = (n.x * normal.x + n.y * normal.y + n.z * normal.z) / n.Length();
          EXPECT_NEAR(along, turnOver ? -1 : 1, 1e-6) << x << ", " << y;
        }
    }
  });
}

TEST(ThreeDmRevolvedFaces, SurfacesWithoutAnAxisProfileOrIncreasingAnglesAreRefusedWithTheirReason) {
  const struct {
    const char* name;
    std::function<void(ON_RevSurface&)> damage;
    const char* why;
  } cases[] = {
      {"axis of one point", [](ON_RevSurface& r) { r.m_axis_to = r.m_axis_from; }, "without an axis"},
      {"no profile", [](ON_RevSurface& r) { r.m_curve.reset(); }, "without a profile"},
      {"angles running back", [](ON_RevSurface& r) { r.m_angle = {1, 0}; }, "angles not increasing"},
      {"more than a turn", [](ON_RevSurface& r) { r.m_angle = {0, 7}; }, "refused by the kernel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<ON_RevSurface> r = Surface(Profiles()[0], kAngles[0], false);
    c.damage(*r);
    ONParameterMap map;
    std::string why;
    EXPECT_EQ(CreateKernelRevSurface(Context(), *r, false, map, why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// One face over each surface, stored with and without reversed normals, becomes a kernel B-rep that OCCT's
// checker accepts with its face, its trims being the file's.
TEST(ThreeDmRevolvedFaces, FacesOverWholeSurfacesGiveValidBreps) {
  ForEachSurface([](const std::string& name, const Profile& profile, const Angles& angles, bool transposed) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(name + (reversed ? ", reversed" : ""));
      std::unique_ptr<ON_Brep> b = OneFaceBrep(Surface(profile, angles, transposed), reversed);
      ASSERT_TRUE(b->IsValid());
      const ONBrepConversion c = ConvertONBrep({b.get()}, Context(), 0.001);
      EXPECT_TRUE(c.valid) << c.reason;
      EXPECT_EQ(c.faces, 1);
      EXPECT_EQ(c.facesLeftOut, 0);
    }
  });
}

// A surface of revolution stored on its own opens as a B-rep of one face over the whole surface, valid in
// OCCT's checker, and nothing is left for the next save.
TEST_F(ThreeDmLoadTest, LoneSurfacesOfRevolutionOpenAsValidOneFaceBreps) {
  ForEachSurface([&](const std::string& name, const Profile& profile, const Angles& angles, bool transposed) {
    SCOPED_TRACE(name);
    ONX_Model model;
    AddObject(model, Surface(profile, angles, transposed).release());
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(Write(model, "lone.3dm")));
    ASSERT_NE(TheOneValidBrep(Objects()), nullptr);
    EXPECT_TRUE(GetONRoundTripDataManager().GetModel().m_object_table.empty());
  });
}

// A sum surface stored on its own opens the same way (then split at its creases, as every B-rep is), its sides
// the surface's curves moved to them: an open arc, and a whole circle (its two ends one seam) in either
// direction, each along a line, with the area of the surface.
TEST_F(ThreeDmLoadTest, LoneSumSurfacesOpenAsValidBrepsWithTheirAreas) {
  const auto quarter = [] {
    auto* arc = new ON_NurbsCurve(3, true, 3, 3);
    arc->m_knot = {0, 0, 1, 1};
    const double w = std::sqrt(0.5);
    const ON_4dPoint cvs[3] = {{2, 0, 0, 1}, {2 * w, 2 * w, 0, w}, {0, 2, 0, 1}};  // homogeneous
    for (int i = 0; i < 3; ++i) arc->SetCV(i, cvs[i]);
    return static_cast<ON_Curve*>(arc);
  };
  const auto circle = [] {
    auto* arc = new ON_ArcCurve();
    arc->m_plane = ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
    arc->m_radius = 2;
    arc->m_angle = {0.5, 0.5 + 2 * pi};
    arc->m_t = {0, 5};
    return static_cast<ON_Curve*>(arc);
  };
  const auto line = [] {
    auto* l = new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3));
    l->SetDomain(1, 2);
    return static_cast<ON_Curve*>(l);
  };
  const struct {
    const char* name;
    std::function<ON_Curve*()> first, second;
    double area;
  } cases[] = {
      {"quarter arc along a line", quarter, line, 3 * pi},
      {"circle along a line", circle, line, 12 * pi},
      {"line along a circle", line, circle, 12 * pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sum = new ON_SumSurface;
    sum->m_curve[0].reset(c.first());
    sum->m_curve[1].reset(c.second());
    sum->m_basepoint = ON_3dPoint(1, -2, 0.5);
    ONX_Model model;
    AddObject(model, sum);
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(Write(model, "sum.3dm")));
    const IwBrep* brep = TheOneValidBrep(Objects());
    ASSERT_NE(brep, nullptr);
    EXPECT_NEAR(::Measure(CachedOcctShape(*brep)->shape).area, c.area, 1e-6 * c.area);
    EXPECT_TRUE(GetONRoundTripDataManager().GetModel().m_object_table.empty());
  }
}

// Files from another modeller open with every B-rep whole and valid: revolved faces of every kind (partial
// turns over parameters other than their angles, transposed surfaces, profiles of several segments), and a
// teapot whose edges lie off their faces by a little more than the file's tolerances say, run round rational
// circles against straight trims, or make sides that are poles in all but name.
TEST_F(ThreeDmLoadTest, ModellersFilesOpenWithEveryBrepValid) {
  for (const char* name : {"/V5/v5_teacup.3dm", "/V5/v5_teapot.3dm"}) {
    SCOPED_TRACE(name);
    const std::string path = kCorpus + name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    int breps = 0;
    for (const auto& mo : model.m_object_table) breps += ON_Brep::Cast(mo.m_object.get()) != nullptr;
    m_Database->DestroyAllGeometry();
    ASSERT_TRUE(Open(QString::fromStdString(path).toStdWString()));
    int loaded = 0;
    for (GeomObjectBase* object : Objects()) {
      if (object->GetType() != GeomObject_BRep) continue;
      ++loaded;
      std::string problem;
      EXPECT_EQ(CheckTopology(*static_cast<BRep*>(object)->GetIwBrep(), problem), IW_SUCCESS) << problem;
    }
    EXPECT_EQ(loaded, breps);
    EXPECT_EQ(GetLastONLoadReport().find("left out"), std::string::npos) << GetLastONLoadReport();
  }
}

// The teapot's body, creased at its surfaces' knots, arrives split into its patches, and saved and opened
// again with the same faces and edges: where a patch's cut ended on an edge lying within a vertex's
// tolerance at the lid knob's pole, and its loop jumped along the side its surface collapses there, the
// writer and reader made two more edges of it; where the cut ends missed their vertices, the split was
// refused.
TEST_F(ThreeDmLoadTest, TeapotSplitAtItsCreasesOpensAgainAsSaved) {
  const std::string path = kCorpus + "/V5/v5_teapot.3dm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  const auto largest = [this] {
    std::pair<size_t, size_t> most{0, 0}; // faces, edges
    for (GeomObjectBase* object : Objects()) {
      if (object->GetType() != GeomObject_BRep) continue;
      IwTArray<IwFace*> faces;
      IwTArray<IwEdge*> edges;
      static_cast<BRep*>(object)->GetIwBrep()->GetFaces(faces);
      static_cast<BRep*>(object)->GetIwBrep()->GetEdges(edges);
      most = std::max(most, {faces.GetSize(), edges.GetSize()});
    }
    return most;
  };
  ASSERT_TRUE(Open(QString::fromStdString(path).toStdWString()));
  const std::pair<size_t, size_t> first = largest();
  EXPECT_EQ(first.first, 85u); // 68 faces unsplit
  const std::wstring saved = Path("teapot.3dm");
  FILE* out = std::fopen(QFile::encodeName(QString::fromStdWString(saved)).constData(), "wb");
  ASSERT_TRUE(out);
  EXPECT_TRUE(WriteRhinoFile(out, SaveMethod_All, 5));
  ASSERT_TRUE(CloseWrittenStream(out));
  m_Database->DestroyAllGeometry();
  ASSERT_TRUE(Open(saved));
  EXPECT_EQ(largest(), first);
}

// Saved and opened again, every revolved face comes back whole with its area: the surface keeps its
// parameters about the axis, so the trims keep their place.
TEST_F(ThreeDmLoadTest, RevolvedFacesSavedOpenAgainWithTheirAreas) {
  const auto faceAndArea = [this](int& faces, double& area) {
    const IwBrep* brep = TheOneValidBrep(Objects());
    ASSERT_NE(brep, nullptr);
    IwTArray<IwFace*> all;
    brep->GetFaces(all);
    faces = static_cast<int>(all.GetSize());
    area = ::Measure(CachedOcctShape(*brep)->shape).area;
  };
  ForEachSurface([&](const std::string& name, const Profile& profile, const Angles& angles, bool transposed) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(name + (reversed ? ", reversed" : ""));
      ONX_Model model;
      AddObject(model, OneFaceBrep(Surface(profile, angles, transposed), reversed).release());
      m_Database->DestroyAllGeometry();
      ASSERT_TRUE(Open(Write(model, "revolved.3dm")));
      int faces = 0, facesAgain = 0;
      double area = 0, areaAgain = 0;
      faceAndArea(faces, area);
      const std::wstring again = Path("again.3dm");
      ASSERT_TRUE(WriteDocumentFileSafely(again, [](const std::wstring& to) { return SaveRhinoFile(to, SaveMethod_All); }));
      m_Database->DestroyAllGeometry();
      ASSERT_TRUE(Open(again));
      faceAndArea(facesAgain, areaAgain);
      EXPECT_EQ(facesAgain, faces);
      EXPECT_NEAR(areaAgain, area, 1e-9 * area);
    }
  });
}

}  // namespace revolved_faces
