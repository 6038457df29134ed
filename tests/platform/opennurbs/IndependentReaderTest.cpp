// Files written by the library open in the independent reader with the
// same layers, attributes and geometry; corpus files read and written again
// keep their kept chunks byte for byte and still read the same there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "IndependentReader.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// The process id in the folder name keeps test processes that run at the same time from writing
// over each other's files.
std::string readerTempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("qor_opennurbs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Pads the number to the 12 digits of an id's last group, so 101 ends in 000000000101. With the 24
// characters in front that makes 36 and a terminator, which fits the buffer for numbers from 0 up
// to 12 digits.
ON_UUID fixedId(int i) {
  char text[40];
  std::snprintf(text, sizeof text, "1A2B3C4D-0000-4000-8000-%012d", i);
  return ON_UuidFromString(text);
}

// Takes ownership of the object and moves the entry into the table. The id is fixed so that the
// line expected from the reader can be built in advance.
void addObject(ONX_Model& m, ON_Object* object, const wchar_t* name, int layer, ON::object_mode mode, int id) {
  ONX_Model_Object mo;
  mo.m_object.reset(object);
  mo.m_attributes.m_name = name;
  mo.m_attributes.m_layer_index = layer;
  mo.m_attributes.SetMode(mode);
  mo.m_attributes.m_uuid = fixedId(id);
  m.m_object_table.push_back(std::move(mo));
}

// A model with every geometry class the library writes.
ONX_Model sampleModel() {
  ONX_Model m;
  m.m_settings.m_ModelUnitsAndTolerances.m_unit_system = ON::LengthUnitSystem::Inches;
  const wchar_t* names[] = {L"Default", L"Curves", L"Hidden stuff"};
  for (int i = 0; i < 3; ++i) {
    auto* l = new ON_Layer();
    // Objects name their layer by this index, so it has to match the numbers passed to addObject
    // below. The layer ids start at 100, clear of the object ids 1 to 9.
    l->SetLayerIndex(i);
    l->SetLayerName(names[i]);
    // Gives the layers different colours: index 1 becomes 40, 100, 254, as the test expects in the
    // reader's text.
    l->SetColor(ON_Color(40 * i, 100, 255 - i));
    l->m_layer_id = fixedId(100 + i);
    m.m_layer_table.emplace_back(l);
  }
  auto* nc = new ON_NurbsCurve(3, true, 4, 5);
  const double knots[] = {0, 0, 0, 0.3, 1, 1, 1};
  // Order 4 with 5 control points takes 7 knots. The factor stretches the domain to [0, 2.5] and
  // moves the inner knot to 0.75, so the knots are not simply a unit range.
  for (int i = 0; i < 7; ++i) nc->m_knot[static_cast<size_t>(i)] = knots[i] * 2.5;
  for (int i = 0; i < 5; ++i)
    nc->SetCV(i, ON_4dPoint{0.1 * i + 1e-13, std::sin(i) / 3.0, i * i * 0.7, 0.5 + 0.125 * i});
  addObject(m, nc, L"rational", 1, ON::object_mode::normal_object, 1);
  // The first three objects use the modes normal, hidden and locked, so a mix-up of modes shows in
  // their OBJECT lines.
  addObject(m, new ON_Point(ON_3dPoint(1.5, -2.25, 1e-9)), L"point", 0, ON::object_mode::hidden_object, 2);
  // The empty name is on purpose: it appears as "-" in the expected line, which keeps the number
  // of fields the same.
  addObject(m, new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 12)), L"", 2, ON::object_mode::locked_object, 3);
  auto* pl = new ON_PolylineCurve();
  pl->m_pline = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 3}};
  pl->m_t = {0, 1, 3, 6.5};
  addObject(m, pl, L"polyline", 1, ON::object_mode::normal_object, 4);
  auto* arc = new ON_ArcCurve();
  arc->m_plane = ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
  arc->m_radius = 2.5;
  arc->m_angle = ON_Interval(0.25, 2.0);
  // The parameter is the arc length here, angle times radius, so the domain [0.625, 5] differs
  // from the angles [0.25, 2].
  arc->m_t = ON_Interval(0.25 * 2.5, 2.0 * 2.5);
  addObject(m, arc, L"arc", 1, ON::object_mode::normal_object, 5);
  auto* poly = new ON_PolyCurve();
  poly->Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
  poly->Append(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 1, 0)));
  addObject(m, poly, L"poly", 1, ON::object_mode::normal_object, 6);
  auto* ns = new ON_NurbsSurface();
  // Orders 3 and 2 with 3 by 2 control points need 3 + 3 - 2 = 4 and 2 + 2 - 2 = 2 knots.
  ns->Create(3, true, 3, 2, 3, 2);
  ns->m_knot[0] = {0, 0, 1, 1};
  ns->m_knot[1] = {-1, 2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      // The weight is multiplied into the coordinates because control points are stored that way.
      // For i = 2, j = 1 the weight is 1.5, and the point (2, 1.5, 0.2) is stored as (3, 2.25,
      // 0.3, 1.5).
      double w = 1.0 + 0.25 * i * j;
      double p[4] = {i * w, (j + 0.5) * w, 0.1 * i * j * w, w};
      std::copy(p, p + 4, ns->CV(i, j));
    }
  addObject(m, ns, L"surface", 0, ON::object_mode::normal_object, 7);
  auto* plane = new ON_PlaneSurface();
  plane->m_plane = ON_Plane(ON_3dPoint(1, 1, 1), ON_3dVector(1, 1, 0), ON_3dVector(0, 0, 1));
  // Domain and extents differ, so parameters have to be mapped to plane coordinates: u = 3 in [0,
  // 4] lies at 1 in [-2, 2], and v = -0.5 in [-1, 1] at 0.75 in [0, 3].
  plane->m_domain[0] = ON_Interval(0, 4);
  plane->m_domain[1] = ON_Interval(-1, 1);
  plane->m_extents[0] = ON_Interval(-2, 2);
  plane->m_extents[1] = ON_Interval(0, 3);
  addObject(m, plane, L"plane", 0, ON::object_mode::normal_object, 8);
  auto* rev = new ON_RevSurface();
  rev->m_curve.reset(new ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(3, 0, 4)));
  rev->m_axis_from = ON_3dPoint(0, 0, 0);
  rev->m_axis_to = ON_3dPoint(0, 0, 2);
  rev->m_angle = ON_Interval(0.5, 2.5);
  rev->m_t = ON_Interval(0.5, 2.5);
  addObject(m, rev, L"revolution", 0, ON::object_mode::normal_object, 9);
  auto* font = new ON_Font();
  font->m_font_name = L"Headings";
  font->m_font_face_name = L"Times New Roman";
  font->m_font_weight = 700;
  font->m_font_italic = true;
  // The dimension style below refers to this font by the same index 0.
  font->SetFontIndex(0);
  m.m_font_table.emplace_back(font);
  auto* dim = new ON_DimStyle();
  dim->m_dimstyle_name = L"Fine";
  dim->SetIndex(0);
  // The six lengths all differ, so two fields exchanged in the record would be noticed. They are
  // also exact binary fractions, which leaves no rounding to blur a comparison.
  dim->m_extextension = 0.75;
  dim->m_extoffset = 0.375;
  dim->m_arrowsize = 2.5;
  dim->m_centermark = 0.875;
  dim->m_textgap = 0.125;
  dim->m_textheight = 3.5;
  dim->m_lengthresolution = 4;
  dim->m_arrowtype = 1;  // dot
  dim->SetFontIndex(0);
  m.m_dimstyle_table.emplace_back(dim);
  // Views in the order the system writes them.
  const struct {
    const wchar_t* name;
    bool perspective;
    ON_3dPoint location;
    ON_3dVector direction, up;
  } views[] = {{L"Top", false, {1, 2, 100}, {0, 0, -1}, {0, 1, 0}},
               {L"Front", false, {0, -100, 5}, {0, 1, 0}, {0, 0, 1}},
               {L"Right", false, {100, 0, 5}, {-1, 0, 0}, {0, 0, 1}},
               {L"Perspective", true, {30, -80, 50}, {-0.3, 0.8, -0.5}, {-0.2, 0.5, 0.8}}};
  for (const auto& v : views) {
    ON_3dmView view;
    view.m_name = v.name;
    view.m_vp.SetProjection(v.perspective ? ON_Viewport::projection::perspective : ON_Viewport::projection::parallel);
    view.m_vp.SetCameraLocation(v.location);
    view.m_vp.SetCameraDirection(v.direction);
    view.m_vp.SetCameraUp(v.up);
    view.m_vp.SetFrustum(-10, 10, -10, 10, v.perspective ? 0.5 : 0.001, 1000);
    view.SetTargetPoint(ON_3dPoint(1, 2, 3));
    m.m_settings.m_views.push_back(view);
  }
  return m;
}

// Skips the first word and reads numbers until something else comes, so "KNOT 0.75" gives {0.75}.
// A shorter list than expected is how a malformed line shows, which is why callers compare the
// size before they index.
std::vector<double> valuesAfterName(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}

// A DIMSTYLE line: name, six lengths, arrow type and font face, tab-separated.
struct DimStyleLine {
  std::string name, fontFace;
  std::vector<double> values;
  int arrowType = -1;
};

// The 9 characters cut off are "DIMSTYLE ", so the caller has to check for that prefix first. A
// line without exactly four parts gives an empty name, which matches no style looked for. An empty
// font at the end has this effect too, because getline yields no part after a final tab.
DimStyleLine dimStyleLine(const std::string& line) {
  std::vector<std::string> parts;
  std::istringstream in(line.substr(9));
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  DimStyleLine d;
  if (parts.size() != 4) return d;
  d.name = parts[0];
  std::istringstream values(parts[1]);
  for (double v; values >> v;) d.values.push_back(v);
  d.arrowType = std::stoi(parts[2]);
  d.fontFace = parts[3];
  return d;
}

// What the model says the reader must see, as the reader's lines.
struct ExpectedLine {
  std::string kind;  // OBJECT, CV, KNOT, POINT, RADIUS
  std::string text;  // OBJECT: "class name layer mode"
  std::vector<double> values;
};

// The lines of one object: its OBJECT line, then its points or control
// points and knots.
void addExpectedLines(const ONX_Model_Object& mo, std::vector<ExpectedLine>& out) {
  auto values = [&](const char* kind, std::vector<double> v) { out.push_back({kind, "", std::move(v)}); };
  {
    const ON_Object* o = mo.m_object.get();
    // The first cast that succeeds names the class, and an object that fits none of them is taken
    // for a NURBS surface. A plane surface goes by the reader's plain name "Surface".
    std::string cls = ON_NurbsCurve::Cast(o) ? "NurbsCurve" : ON_Point::Cast(o) ? "Point" : ON_LineCurve::Cast(o) ? "LineCurve"
                      : ON_PolylineCurve::Cast(o) ? "PolylineCurve" : ON_ArcCurve::Cast(o) ? "ArcCurve"
                      : ON_PolyCurve::Cast(o) ? "PolyCurve" : ON_PlaneSurface::Cast(o) ? "Surface"
                      : ON_RevSurface::Cast(o) ? "RevSurface" : "NurbsSurface";
    // Copies wide characters one by one into bytes, which is right for the ASCII names used in
    // these models but not for others.
    std::string name(mo.m_attributes.m_name.begin(), mo.m_attributes.m_name.end());
    out.push_back({"OBJECT",
                   cls + " " + (name.empty() ? "-" : name) + " " + std::to_string(mo.m_attributes.m_layer_index) + " " +
                       std::to_string(static_cast<int>(mo.m_attributes.Mode())) + " " +
                       ON_UuidToString(mo.m_attributes.m_uuid),
                   {}});
    if (auto* p = ON_Point::Cast(o)) values("POINT", {p->point.x, p->point.y, p->point.z});
    if (auto* l = ON_LineCurve::Cast(o)) {
      values("POINT", {l->m_from.x, l->m_from.y, l->m_from.z});
      values("POINT", {l->m_to.x, l->m_to.y, l->m_to.z});
    }
    if (auto* pl = ON_PolylineCurve::Cast(o))
      for (const auto& p : pl->m_pline) values("POINT", {p.x, p.y, p.z});
    if (auto* a = ON_ArcCurve::Cast(o)) {
      values("RADIUS", {a->m_radius});
      for (ON_3dPoint p : {a->PointAtStart(), a->PointAtEnd()}) values("POINT", {p.x, p.y, p.z});
    }
    if (auto* pc = ON_PolyCurve::Cast(o))
      for (ON_3dPoint p : {pc->PointAtStart(), pc->PointAtEnd()}) values("POINT", {p.x, p.y, p.z});
    if (auto* n = ON_NurbsCurve::Cast(o)) {
      // The first three numbers are the stored ones, with the weight still multiplied in, and the
      // weight follows as the fourth.
      for (int i = 0; i < n->CVCount(); ++i) values("CV", {n->CV(i)[0], n->CV(i)[1], n->CV(i)[2], n->Weight(i)});
      for (double k : n->m_knot) values("KNOT", {k});
    }
    // Plane and revolution surfaces have no control points to list, so one evaluated point stands
    // for them. It lies three quarters along u and one quarter along v; at the centre, a reversed
    // or exchanged direction could go unnoticed.
    if (auto* srf = dynamic_cast<const ON_Surface*>(o); srf && !ON_NurbsSurface::Cast(o)) {
      ON_Interval u = srf->Domain(0), v = srf->Domain(1);
      ON_3dPoint p = srf->PointAt((u[0] + 3 * u[1]) / 4, (3 * v[0] + v[1]) / 4);
      values("POINT", {p.x, p.y, p.z});
    }
    if (auto* s = ON_NurbsSurface::Cast(o)) {
      for (int i = 0; i < s->m_cv_count[0]; ++i)
        for (int j = 0; j < s->m_cv_count[1]; ++j) {
          const double* c = s->CV(i, j);
          // A surface without weights has no fourth number in its control points, so 1 is filled
          // in and nothing is read past the point.
          values("CV", {c[0], c[1], c[2], s->m_is_rat ? c[3] : 1.0});
        }
      for (int d = 0; d < 2; ++d)
        for (double k : s->m_knot[d]) values("KNOT", {k});
    }
  }
}

std::vector<ExpectedLine> expectedLines(const ONX_Model& m) {
  std::vector<ExpectedLine> out;
  for (const auto& mo : m.m_object_table) addExpectedLines(mo, out);
  return out;
}

}  // namespace

TEST(ThreeDmIndependentReader, ReadsWhatTheLibraryWritesInEveryVersion) {
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  const ONX_Model model = sampleModel();
  const std::vector<ExpectedLine> expected = expectedLines(model);
  std::vector<std::string> files;
  // 5 and 50 are separate archive versions and are both written. The number goes into the file
  // name, from which the expected version is taken later.
  for (int version : {2, 3, 4, 5, 50}) {
    files.push_back(readerTempPath("written_v" + std::to_string(version) + ".3dm"));
    ASSERT_TRUE(model.Write(files.back().c_str(), version));
  }
  // One run of node reads the five files, after they have all been written.
  auto readings = IndependentReader::Read(files);
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f]);
    // A path the reader did not report gets an empty record here, which fails the next check.
    const IndependentReading& r = readings[files[f]];
    ASSERT_TRUE(r.readable);
    // The fifth character from the end is the version digit, "5" in "_v5.3dm". For version 50 it
    // would be "0", so that name is recognised first.
    EXPECT_EQ(r.version, files[f].find("_v50") != std::string::npos ? "50" : files[f].substr(files[f].size() - 5, 1));
    EXPECT_EQ(r.layers, (std::vector<std::string>{"Default 0 100 255 " + ON_UuidToString(fixedId(100)),
                                                  "Curves 40 100 254 " + ON_UuidToString(fixedId(101)),
                                                  "Hidden stuff 80 100 253 " + ON_UuidToString(fixedId(102))}));
    // The library reads its own fonts back.
    ONX_Model back;
    ASSERT_TRUE(back.Read(files[f].c_str()));
    // Fonts and dimension styles are compared from version 3 on; version 2 files are checked for
    // the rest.
    if (back.m_3dm_file_version >= 3) {
      ASSERT_EQ(back.m_font_table.size(), 1u);
      const ON_Font& font = *back.m_font_table[0];
      EXPECT_EQ(font.FontName(), L"Headings");
      EXPECT_EQ(font.FontFaceName(), L"Times New Roman");
      EXPECT_EQ(font.FontWeight(), 700);
      EXPECT_TRUE(font.IsItalic());
      EXPECT_FALSE(font.IsUnderlined());
    }
    EXPECT_EQ(back.m_partial_read_count, 0);
    EXPECT_EQ(back.m_crc_error_count, 0);
    if (back.m_3dm_file_version >= 3) {
      ASSERT_EQ(back.m_dimstyle_table.size(), 1u);
      EXPECT_TRUE(back.m_dimstyle_table[0]->CompareFields(*model.m_dimstyle_table[0]));
    }
    // The reader's lines are sorted by kind first, because the list of expected lines covers
    // objects alone and is matched index by index.
    std::vector<std::string> objectLines, viewLines, dimLines;
    for (const auto& line : r.lines) {
      if (line.rfind("VIEW ", 0) == 0) viewLines.push_back(line);
      else if (line.rfind("DIMSTYLE ", 0) == 0) dimLines.push_back(line);
      else objectLines.push_back(line);
    }
    if (back.m_3dm_file_version >= 3) {
      // The reader adds default styles of its own; ours is among them.
      bool found = false;
      for (const auto& line : dimLines) {
        const DimStyleLine d = dimStyleLine(line);
        if (d.name != "Fine") continue;
        found = true;
        const double want[] = {0.75, 0.375, 2.5, 0.875, 0.125, 3.5};
        ASSERT_EQ(d.values.size(), 6u) << line;
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(d.values[k], want[k], 1e-12) << line;
        // The reader numbers arrow types two higher (it adds "none" and
        // "user block" in front); the font index names our font.
        EXPECT_EQ(d.arrowType, 3) << line;
        EXPECT_EQ(d.fontFace, "Times New Roman") << line;
      }
      EXPECT_TRUE(found);
    }
    ASSERT_EQ(viewLines.size(), model.m_settings.m_views.size());
    for (size_t i = 0; i < viewLines.size(); ++i) {
      const ON_3dmView& v = model.m_settings.m_views[i];
      std::string name(v.m_name.begin(), v.m_name.end());
      // Searching backwards from position 0 can match only at the start, so this tests a prefix.
      // The digit after the name is 1 for a perspective view and 0 for a parallel one.
      ASSERT_EQ(viewLines[i].rfind("VIEW " + name + " " + (v.m_vp.IsPerspectiveProjection() ? "1 " : "0 "), 0), 0u)
          << viewLines[i];
      // Cuts off "VIEW ", the name and a space. What is left starts with the projection digit,
      // which valuesAfterName skips as the first word, so the numbers begin with the camera
      // location. Cutting by length also copes with spaces in a name.
      std::vector<double> got = valuesAfterName(viewLines[i].substr(5 + name.size() + 1));
      ON_3dVector dir = v.m_vp.CameraDirection(), up = v.m_vp.CameraUp();
      const double want[] = {v.m_vp.CameraLocation().x, v.m_vp.CameraLocation().y, v.m_vp.CameraLocation().z,
                             dir.x, dir.y, dir.z};
      // Three numbers each for location, direction and up vector; further ones may follow and are
      // not looked at.
      ASSERT_GE(got.size(), 9u);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << viewLines[i];
      // The reader keeps directions, maybe as unit vectors.
      dir.Unitize();
      up.Unitize();
      ON_3dVector gotDir(got[3], got[4], got[5]), gotUp(got[6], got[7], got[8]);
      gotDir.Unitize();
      gotUp.Unitize();
      // For unit vectors the dot product is 1 when they point the same way, whatever lengths the
      // reader gave them.
      EXPECT_NEAR(ON_DotProduct(gotDir, dir), 1.0, 1e-12) << viewLines[i];
      // The cross product of two unit vectors has the squared length sin^2 of their angle, which
      // is 0 when they lie on one line.
      EXPECT_NEAR(ON_DotProduct(ON_CrossProduct(gotUp, up), ON_CrossProduct(gotUp, up)), 0.0, 1e-12) << viewLines[i];
    }
    ASSERT_EQ(objectLines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string& line = objectLines[i];
      ASSERT_EQ(line.substr(0, line.find(' ')), expected[i].kind) << line;
      if (expected[i].kind == "OBJECT") {
        // The text after "OBJECT " is compared as a whole: class, name, layer, mode and id.
        EXPECT_EQ(line.substr(7), expected[i].text);
        continue;
      }
      std::vector<double> got = valuesAfterName(line);
      ASSERT_EQ(got.size(), expected[i].values.size()) << line;
      for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[i].values[k], 1e-12) << line;
    }
  }
}

// The integers of a dimension style record the reader shows (arrow type and
// font index) sit where the library reads them: the corpus file whose styles
// use other arrows and fonts than the defaults agrees with the reader.
TEST(ThreeDmIndependentReader, DimensionStyleArrowAndFontAgreeWithTheReader) {
  const std::string file = std::string(QOR_SHARED_TESTDATA_DIR) + "/3dm/V4/v4_example_file.3dm";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus not found";
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  ONX_Model model;
  ASSERT_TRUE(model.Read(file.c_str()));
  std::map<std::string, DimStyleLine> seen;
  // Styles are collected by name, because the reader may list others of its own and in another
  // order.
  auto readings = IndependentReader::Read({file});
  for (const auto& line : readings[file].lines)
    if (line.rfind("DIMSTYLE ", 0) == 0) {
      DimStyleLine d = dimStyleLine(line);
      seen[d.name] = d;
    }
  ASSERT_EQ(model.m_dimstyle_table.size(), 2u);
  std::set<int> arrows, fonts;
  for (const auto& style : model.m_dimstyle_table) {
    const std::string name(style->Name().begin(), style->Name().end());
    SCOPED_TRACE(name);
    // Has to come before the lookups: the square brackets would add an empty entry for an unknown
    // name.
    ASSERT_TRUE(seen.count(name));
    EXPECT_EQ(seen[name].arrowType, style->m_arrowtype + 2);
    const ON_Font* font = nullptr;
    // The font is looked up by its index and not by its place in the table, as the two need not
    // agree.
    for (const auto& f : model.m_font_table)
      if (f->FontIndex() == style->FontIndex()) font = f.get();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(seen[name].fontFace, std::string(font->FontFaceName().begin(), font->FontFaceName().end()));
    arrows.insert(style->m_arrowtype);
    fonts.insert(style->FontIndex());
  }
  // The file tells the positions apart only because its styles differ there.
  EXPECT_EQ(arrows.size(), 2u);
  EXPECT_EQ(fonts.size(), 2u);
}

// Objects of first-version archives are on the layers the independent
// reader puts them on, and their curves read as it reads them: class,
// control points, weights and knots, line and polycurve end points.
TEST(ThreeDmIndependentReader, FirstVersionObjectsMatchTheReader) {
  const std::string dir = std::string(QOR_SHARED_TESTDATA_DIR) + "/3dm/V1";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "corpus not found";
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().string());
  // A directory is listed in no fixed order; sorting makes the runs repeatable.
  std::sort(files.begin(), files.end());
  auto readings = IndependentReader::Read(files);
  int curves = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    ONX_Model model;
    ASSERT_TRUE(model.Read(file.c_str()));
    // The reader's lines, one group per object; it lists lights among the
    // objects, the library keeps them in the light table.
    std::vector<std::vector<std::string>> objects;
    bool light = false;
    // A group starts at an OBJECT line and takes the lines up to the next one. A light switches
    // collecting off until then, so its detail lines do not end up in the group before it. View
    // and dimension style lines are dropped wherever they appear.
    for (const auto& line : readings[file].lines) {
      if (line.rfind("OBJECT ", 0) == 0) {
        light = line.rfind("OBJECT Light ", 0) == 0;
        if (!light) objects.emplace_back();
      }
      if (!light && !objects.empty() && line.rfind("VIEW ", 0) != 0 && line.rfind("DIMSTYLE ", 0) != 0)
        objects.back().push_back(line);
    }
    // Both sides list the objects in the same order, so group i is compared with object i below.
    // Equal counts make that indexing valid.
    ASSERT_EQ(objects.size(), model.m_object_table.size());
    // Saved in a later version, the curves and points go along; objects and
    // lights kept in their first-version layout are left out and counted.
    ON_WriteMemoryArchive saved;
    // Starts at -1, a count that Write cannot mean, so a value left untouched would fail the
    // comparison below.
    int leftOut = -1;
    ASSERT_TRUE(model.Write(saved, 5, nullptr, &leftOut));
    ON_ReadOnlyMemoryFile savedIn(saved.Bytes().data(), saved.Bytes().size());
    ONX_Model back;
    ASSERT_TRUE(back.Read(savedIn));
    size_t kept = 0;
    // Records whose class was not read are held as ON_UnknownObject, and these are the ones that
    // do not go into the new archive.
    for (const auto& mo : model.m_object_table) kept += ON_UnknownObject::Cast(mo.m_object.get()) ? 1 : 0;
    EXPECT_EQ(leftOut, static_cast<int>(kept + model.m_light_table.m_records.size())) << "objects and lights";
    EXPECT_EQ(back.m_object_table.size(), model.m_object_table.size() - kept);
    for (size_t i = 0; i < objects.size(); ++i) {
      const ONX_Model_Object& mo = model.m_object_table[i];
      // Reads class, name and layer as words separated by spaces, after cutting off "OBJECT ".
      std::istringstream line(objects[i][0].substr(7));
      std::string cls, name;
      int layer = -1;
      line >> cls >> name >> layer;
      EXPECT_EQ(layer, mo.m_attributes.m_layer_index) << objects[i][0];
      const bool curve = dynamic_cast<const ON_Curve*>(mo.m_object.get()) != nullptr;
      // Arrows, kept as they are, are lines to the reader.
      const auto* kept = ON_UnknownObject::Cast(mo.m_object.get());
      if (!kept || kept->m_class_uuid != ON_UuidFromString("8BD94E1A-59E1-11d4-8018-0010830122F0"))
        EXPECT_EQ(curve, cls == "NurbsCurve" || cls == "LineCurve" || cls == "PolyCurve") << objects[i][0];
      if (!curve) continue;
      ++curves;
      std::vector<ExpectedLine> expected;
      addExpectedLines(mo, expected);
      ASSERT_EQ(objects[i].size(), expected.size()) << objects[i][0];
      // The class; object ids of these archives are made up on reading.
      EXPECT_EQ(cls, expected[0].text.substr(0, expected[0].text.find(' ')));
      // Starts at 1 because entry 0 is the OBJECT line, of which class and layer have been
      // compared already.
      for (size_t k = 1; k < expected.size(); ++k) {
        ASSERT_EQ(objects[i][k].substr(0, objects[i][k].find(' ')), expected[k].kind) << objects[i][k];
        std::vector<double> v = valuesAfterName(objects[i][k]);
        ASSERT_EQ(v.size(), expected[k].values.size()) << objects[i][k];
        // The tolerance grows with the value: about 1e-9 near zero, and about 1e-6 for a
        // coordinate of 1000.
        for (size_t c = 0; c < v.size(); ++c)
          EXPECT_NEAR(v[c], expected[k].values[c], 1e-9 * (1 + std::fabs(v[c]))) << objects[i][k];
      }
    }
  }
  // Without this the test would pass on a folder that holds no curves at all.
  EXPECT_GT(curves, 0);
}

// Models read from older archives and saved in a later version open there
// with every object written: records kept as read (attributes, B-reps of
// version 2 archives, which store no edge domains) must not be copied into
// an archive that expects another layout.  Every object written is read.
TEST(ThreeDmIndependentReader, OlderArchivesSavedInLaterVersionsKeepEveryObject) {
  const std::string corpus = std::string(QOR_SHARED_TESTDATA_DIR) + "/3dm/";
  // File and version to save it as. A source may appear with several versions, since what can be
  // copied as it was read depends on the target's layout.
  const std::pair<const char*, int> cases[] = {
      {"V2/v2_5_curves.3dm", 5},           {"V3/v3_Patch.3dm", 5},
      {"V4/v4_TreeFrog.3dm", 5},           {"V2/v2_my_brep.3dm", 3},
      {"V2/v2_my_brep.3dm", 4},            {"V2/v2_my_brep.3dm", 5},
      {"V2/v2_my_trimmed_surface.3dm", 4}, {"V2/v2_my_trimmed_surface.3dm", 5},
      {"V4/v4_example_file.3dm", 5},         {"V4/v4_example_file.3dm", 50},
  };
  if (!std::filesystem::exists(corpus + cases[0].first)) GTEST_SKIP() << "corpus not found";
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  std::vector<std::string> files;
  std::vector<size_t> counts;
  for (const auto& [source, version] : cases) {
    SCOPED_TRACE(std::string(source) + " as " + std::to_string(version));
    ONX_Model model;
    ASSERT_TRUE(model.Read((corpus + source).c_str()));
    ASSERT_FALSE(model.m_object_table.empty());
    // The version is part of the name because one source is written more than once, and the files
    // are read together after the loop.
    files.push_back(readerTempPath(std::filesystem::path(source).stem().string() + "_as_v" + std::to_string(version) +
                             ".3dm"));
    int leftOut = -1;
    ASSERT_TRUE(model.Write(files.back().c_str(), version, nullptr, &leftOut));
    // What we wrote, read back by us: objects that cannot go into the target
    // layout (kept records of classes not read) are left out and counted.
    ONX_Model back;
    ASSERT_TRUE(back.Read(files.back().c_str()));
    // The subtraction is unsigned, so if more objects came back than went in, it would wrap to a
    // huge number and fail as well. Fewer may be lost than were counted, since the count can
    // include records from outside the object table.
    EXPECT_LE(model.m_object_table.size() - back.m_object_table.size(), static_cast<size_t>(leftOut));
    // Files, counts and cases share one index, so each pass has to add exactly one entry to both
    // lists.
    counts.push_back(back.m_object_table.size());
  }
  auto readings = IndependentReader::Read(files);
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f]);
    const IndependentReading& r = readings[files[f]];
    ASSERT_TRUE(r.readable);
    EXPECT_EQ(r.version, std::to_string(cases[f].second));
    // The reader lists lights among the objects; the library keeps them apart.
    size_t objects = 0;
    for (const auto& line : r.lines)
      objects += line.rfind("OBJECT ", 0) == 0 && line.rfind("OBJECT Light ", 0) != 0 ? 1 : 0;
    // Compared with what the library itself read back and not with the source model, so objects
    // left out on writing do not count as a difference between the two readers.
    EXPECT_EQ(objects, counts[f]);
  }
}
