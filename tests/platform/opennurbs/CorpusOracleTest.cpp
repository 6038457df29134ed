// Object by object against the independent reader: NURBS forms of every
// curve, B-rep vertices and edge points, extrusion points and boxes; then
// the corpus written as versions 4 and 5 and read there, and written in its
// own version and read back here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusFiles.h"
#include "IndependentReader.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

std::vector<double> oracleNumbers(const std::string& text) {
  std::vector<double> out;
  std::istringstream in(text);
  double x;
  while (in >> x) out.push_back(x);
  return out;
}

// One object as the independent reader printed it: its class, its facts
// by tag in order, and the last number of its BREP line (its own validity
// check).
struct TheirObject {
  std::string cls, id;
  std::map<std::string, std::vector<std::vector<double>>> facts;
  std::map<std::string, std::vector<std::string>> text;
  bool brepValid = true;
};

struct TheirFile {
  std::vector<TheirObject> objects;  // lights left out
  int lights = 0;
  std::string units;
};

TheirFile parse(const IndependentReading& r) {
  TheirFile f;
  TheirObject* current = nullptr;
  for (const std::string& line : r.lines) {
    const std::string tag = line.substr(0, line.find(' '));
    const std::string rest = line.size() > tag.size() ? line.substr(tag.size() + 1) : std::string();
    if (tag == "UNITS") f.units = rest;
    if (tag == "OBJECT") {
      std::istringstream in(rest);
      std::string cls, name, layer, mode, id;
      in >> cls >> name >> layer >> mode >> id;
      if (cls == "Light") {
        ++f.lights;
        current = nullptr;
        continue;
      }
      current = &f.objects.emplace_back();
      current->cls = cls;
      current->id = id;
      continue;
    }
    if (!current) continue;
    current->text[tag].push_back(rest);
    current->facts[tag].push_back(oracleNumbers(rest));
    if (tag == "BREP") current->brepValid = line.back() == '1';
  }
  return f;
}

// Size of the numbers compared, so that tolerances are relative.
double scaleOf(const ON_BoundingBox& box) {
  if (!box.IsValid()) return 1.0;
  double s = 1.0;
  for (int k = 0; k < 3; ++k) s = std::max({s, std::abs(box.m_min[k]), std::abs(box.m_max[k])});
  return s;
}

double distance(const ON_3dPoint& p, const std::vector<double>& q) {
  return q.size() >= 3 ? p.DistanceTo(ON_3dPoint(q[0], q[1], q[2])) : HUGE_VAL;
}

ON_BoundingBox boxOf(const std::vector<double>& v) {
  ON_BoundingBox b;
  if (v.size() == 6) {
    b.m_min = ON_3dPoint(v[0], v[1], v[2]);
    b.m_max = ON_3dPoint(v[3], v[4], v[5]);
  }
  return b;
}

bool holds(const ON_BoundingBox& outer, const ON_BoundingBox& inner, double tolerance) {
  for (int k = 0; k < 3; ++k)
    if (inner.m_min[k] < outer.m_min[k] - tolerance || inner.m_max[k] > outer.m_max[k] + tolerance) return false;
  return true;
}

// Distance from q to the curve: the nearest of many samples, refined by
// narrowing the interval around it.
double distanceToCurve(const ON_NurbsCurve& c, const std::vector<double>& q) {
  const ON_Interval d = c.Domain();
  constexpr int kSamples = 512;
  int best = 0;
  double bestDistance = HUGE_VAL;
  for (int i = 0; i <= kSamples; ++i) {
    const double dist = distance(c.PointAt(d.ParameterAt(static_cast<double>(i) / kSamples)), q);
    if (dist < bestDistance) bestDistance = dist, best = i;
  }
  double lo = d.ParameterAt(std::max(0, best - 1) / static_cast<double>(kSamples));
  double hi = d.ParameterAt(std::min(kSamples, best + 1) / static_cast<double>(kSamples));
  for (int i = 0; i < 200; ++i) {
    const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (distance(c.PointAt(a), q) < distance(c.PointAt(b), q))
      hi = b;
    else
      lo = a;
  }
  return std::min(bestDistance, distance(c.PointAt((lo + hi) / 2), q));
}

std::string tempDir(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace

// Every curve's NURBS form has the shape of the independent reader's (to a
// billionth of the model's size), every polycurve among them; B-reps have
// its vertices and edge points (its edges run as it runs them), extrusions
// its points, and the boxes computed here hold its exact boxes.
TEST(ThreeDmCorpusOracle, CurvesBrepsAndExtrusionsAgreeObjectByObject) {
  const std::vector<std::string> files = corpusFiles({"V1", "V2", "V3", "V4", "V5"});
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(files, true);
  int curves = 0, polycurves = 0, mixedDegrees = 0, breps = 0, brepsInvalidThere = 0, vertices = 0, edges = 0,
      extrusions = 0, boxes = 0;
  double worstShape = 0, worstBrep = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    const TheirFile theirs = parse(readings[path]);
    ASSERT_EQ(theirs.objects.size(), model.m_object_table.size());
    for (size_t i = 0; i < theirs.objects.size(); ++i) {
      SCOPED_TRACE("object " + std::to_string(i) + " " + theirs.objects[i].cls);
      const TheirObject& t = theirs.objects[i];
      const auto* g = dynamic_cast<const ON_Geometry*>(model.m_object_table[i].m_object.get());
      if (!g) continue;
      const ON_BoundingBox box = g->BoundingBox();
      const double tol = 1e-9 * scaleOf(box);
      // The reader's exact boxes of version 2 B-reps can be larger than
      // their geometry: B-reps are held to its vertices and edge points.
      if (t.facts.count("TIGHTBOX") && t.text.at("TIGHTBOX")[0] != "none" && !ON_Brep::Cast(g)) {
        ++boxes;
        EXPECT_TRUE(holds(box, boxOf(t.facts.at("TIGHTBOX")[0]), tol)) << t.text.at("TIGHTBOX")[0];
      }
      if (const auto* c = dynamic_cast<const ON_Curve*>(g)) {
        ASSERT_TRUE(t.facts.count("NURBSFORM") && t.facts.at("NURBSFORM")[0].size() == 5);
        const std::vector<double>& form = t.facts.at("NURBSFORM")[0];
        ++curves;
        const auto* poly = ON_PolyCurve::Cast(c);
        if (poly) {
          ++polycurves;
          int lo = 1000, hi = 0;
          for (int k = 0; k < poly->Count(); ++k) {
            ON_NurbsCurve s;
            if (poly->SegmentCurve(k)->GetNurbForm(s)) lo = std::min(lo, s.Degree()), hi = std::max(hi, s.Degree());
          }
          mixedDegrees += lo < hi ? 1 : 0;
        }
        ON_NurbsCurve n;
        ASSERT_NE(c->GetNurbForm(n), 0);
        EXPECT_EQ(n.Degree(), static_cast<int>(form[0]));
        EXPECT_NEAR(n.Domain()[0], form[3], 1e-9 * std::max(1.0, std::abs(form[3])));
        EXPECT_NEAR(n.Domain()[1], form[4], 1e-9 * std::max(1.0, std::abs(form[4])));
        const auto& shape = t.facts.at("SHAPE");
        ASSERT_EQ(shape.size(), 17u);
        // Forms exact in another parameterisation (arcs) are compared by
        // shape alone.
        const bool sameParameters = c->GetNurbForm(n) == 1;
        for (int k = 0; k <= 16; ++k) {
          const std::vector<double>& q = shape[static_cast<size_t>(k)];
          const double d = sameParameters ? distance(n.PointAt(form[3] + k / 16.0 * (form[4] - form[3])), q)
                                          : distanceToCurve(n, q);
          worstShape = std::max(worstShape, d / scaleOf(box));
          EXPECT_LE(d, tol) << "at " << k << "/16";
        }
      }
      if (const auto* b = ON_Brep::Cast(g)) {
        ++breps;
        if (!t.brepValid) {
          // The reader's own result fails its check: nothing to compare.
          ++brepsInvalidThere;
          continue;
        }
        const auto& v = t.facts.count("VERTEX") ? t.facts.at("VERTEX") : std::vector<std::vector<double>>();
        const auto& e = t.facts.count("EDGEMID") ? t.facts.at("EDGEMID") : std::vector<std::vector<double>>();
        ASSERT_EQ(b->m_V.size(), v.size());
        ASSERT_EQ(b->m_E.size(), e.size());
        // Vertices found where version 2 trims meet are numbered in another
        // order there: each has its counterpart.
        for (const auto& q : v) EXPECT_TRUE(holds(box, boxOf({q[0], q[1], q[2], q[0], q[1], q[2]}), tol));
        for (const auto& q : e) EXPECT_TRUE(holds(box, boxOf({q[0], q[1], q[2], q[0], q[1], q[2]}), tol));
        for (size_t k = 0; k < v.size(); ++k, ++vertices) {
          double d = HUGE_VAL;
          for (const auto& q : v) d = std::min(d, distance(b->m_V[k].point, q));
          worstBrep = std::max(worstBrep, d / scaleOf(box));
          EXPECT_LE(d, tol) << "vertex " << k;
        }
        for (size_t k = 0; k < e.size(); ++k, ++edges) {
          const double d = distance(b->EdgePointAt(static_cast<int>(k), b->m_E[k].m_domain.ParameterAt(0.5)), e[k]);
          worstBrep = std::max(worstBrep, d / scaleOf(box));
          EXPECT_LE(d, tol) << "edge " << k;
        }
      }
      if (const auto* x = ON_Extrusion::Cast(g)) {
        ++extrusions;
        ASSERT_TRUE(t.facts.count("EXTRUSIONPOINT"));
        const ON_Interval u = x->Domain(0), v = x->Domain(1);
        EXPECT_LE(distance(x->PointAt((u[0] + 3 * u[1]) / 4, (3 * v[0] + v[1]) / 4), t.facts.at("EXTRUSIONPOINT")[0]),
                  tol);
      }
    }
  }
  std::cout << curves << " curves (" << polycurves << " polycurves, " << mixedDegrees
            << " of mixed degrees) converted; worst shape difference " << worstShape << " of the object's size\n"
            << breps << " B-reps (" << brepsInvalidThere << " invalid in the reader): " << vertices << " vertices and "
            << edges << " edge mid-points compared, worst " << worstBrep << "; " << extrusions << " extrusions; "
            << boxes << " boxes hold the reader's exact ones\n";
}

// Written as versions 4 and 5, every file opens in the independent reader
// with every object and light, less those left out, each counted and
// named; units come through, and every box still holds the original
// object's exact box.
TEST(ThreeDmCorpusOracle, FilesWrittenAsVersions4And5KeepObjectsLightsUnitsAndBoxes) {
  const std::vector<std::string> files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  const std::string dir = tempDir("qor_opennurbs_v45_");
  struct Written {
    std::string source, path;
    int version = 0;
    std::vector<std::string> log;
  };
  std::vector<Written> written;
  std::vector<std::string> all = files;
  for (const std::string& source : files) {
    ONX_Model model;
    ASSERT_TRUE(model.Read(source.c_str()));
    for (int version : {4, 5}) {
      Written w{source, dir + "/" + std::filesystem::path(source).stem().string() + "_v" + std::to_string(version) + ".3dm",
                version, {}};
      int leftOut = -1;
      ASSERT_TRUE(model.Write(w.path.c_str(), version, nullptr, &leftOut, &w.log)) << w.path;
      EXPECT_EQ(leftOut, static_cast<int>(w.log.size())) << w.path;
      all.push_back(w.path);
      written.push_back(std::move(w));
    }
  }
  auto readings = IndependentReader::Read(all, true);
  int objects = 0, lights = 0, leftOut = 0, boxesHeld = 0, facesHeld = 0;
  for (const Written& w : written) {
    SCOPED_TRACE(w.path);
    const IndependentReading& r = readings[w.path];
    ASSERT_TRUE(r.readable);
    EXPECT_EQ(r.version, std::to_string(w.version));
    const TheirFile before = parse(readings[w.source]), after = parse(r);
    int objectsOut = 0, lightsOut = 0;
    for (const std::string& line : w.log) {
      objectsOut += line.rfind("object ", 0) == 0 ? 1 : 0;
      lightsOut += line.rfind("light ", 0) == 0 ? 1 : 0;
    }
    leftOut += static_cast<int>(w.log.size());
    EXPECT_EQ(after.objects.size() + objectsOut, before.objects.size());
    EXPECT_EQ(after.lights + lightsOut, before.lights);
    EXPECT_EQ(after.units, before.units);
    objects += static_cast<int>(after.objects.size());
    lights += after.lights;
    // Objects are matched by id; ids the reader gave twice are left out.
    std::map<std::string, const TheirObject*> byId;
    std::map<std::string, int> uses;
    for (const TheirObject& o : before.objects) ++uses[o.id];
    for (const TheirObject& o : after.objects) byId[o.id] = ++uses[o.id] == 2 ? &o : nullptr;
    for (const TheirObject& o : before.objects) {
      const auto found = byId.find(o.id);
      if (found == byId.end() || !found->second || !o.facts.count("TIGHTBOX") || o.text.at("TIGHTBOX")[0] == "none")
        continue;
      const ON_BoundingBox tight = boxOf(o.facts.at("TIGHTBOX")[0]);
      EXPECT_TRUE(holds(boxOf(found->second->facts.at("BBOX")[0]), tight, 1e-9 * scaleOf(tight)))
          << o.cls << " " << o.id;
      ++boxesHeld;
    }
    // The faces' boxes the reader takes from the file still hold the faces
    // (a box written empty made it shrink a face to a sliver): where the
    // face lies, both within the reader's exact box of it in the original
    // and within its surface's box here.
    ONX_Model model;
    ASSERT_TRUE(model.Read(w.source.c_str()));
    std::map<std::string, const TheirObject*> original;
    for (const TheirObject& o : before.objects) original[o.id] = &o;
    for (const ONX_Model_Object& mo : model.m_object_table) {
      const ON_Brep* b = ON_Brep::Cast(mo.m_object.get());
      const std::string id = ON_UuidToString(mo.m_attributes.m_uuid);
      const auto found = byId.find(id);
      if (!b || found == byId.end() || !found->second || !found->second->facts.count("FACEBOX") ||
          !original.at(id)->facts.count("FACETIGHTBOX"))
        continue;
      const auto& after = found->second->facts.at("FACEBOX");
      const auto& exact = original.at(id)->facts.at("FACETIGHTBOX");
      ASSERT_EQ(after.size(), b->m_F.size());
      ASSERT_EQ(exact.size(), b->m_F.size());
      for (size_t k = 0; k < after.size(); ++k) {
        const ON_Surface* surface = b->m_S[static_cast<size_t>(b->m_F[k].m_si)];
        ON_BoundingBox face = boxOf(exact[k]);
        const ON_BoundingBox own = surface ? surface->BoundingBox() : ON_BoundingBox();
        if (!face.IsValid() || !own.IsValid()) continue;
        for (int c = 0; c < 3; ++c) {
          face.m_min[c] = std::max(face.m_min[c], own.m_min[c]);
          face.m_max[c] = std::min(face.m_max[c], own.m_max[c]);
        }
        ++facesHeld;
        EXPECT_TRUE(holds(boxOf(after[k]), face, 1e-9 * scaleOf(face))) << id << " face " << k;
      }
    }
  }
  std::cout << written.size() << " files written: " << objects << " objects and " << lights
            << " lights read by the reader, " << leftOut << " records left out and named; " << boxesHeld
            << " boxes hold the originals' exact ones, " << facesHeld << " faces' boxes their surfaces\n";
}
