// Annotations: every one of the corpus is read, written back as stored and
// seen by the independent reader as we see it; annotations we make open
// there with the same content; damaged records stay raw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/CorpusFiles.h"
#include "tests/platform/opennurbs/IndependentReader.h"
#include "tests/platform/opennurbs/WrittenChunk.h"

namespace {


// What the independent reader prints for an annotation: its class, the
// numbers of its plane and kind (in order), its text and text height.
struct Seen {
  std::string cls, text;
  std::vector<double> plane, kind;
  double height = 0;
  bool valid = true;
};

std::vector<double> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.emplace_back();
  return parts;
}

std::vector<Seen> theirAnnotations(const IndependentReading& r) {
  std::vector<Seen> seen;
  for (const std::string& line : r.lines) {
    if (line.rfind("ANNOTATION ", 0) != 0) continue;
    const auto f = split(line.substr(11), '\t');
    if (f.size() != 6 || numbers(f[3]).size() != 1) {
      ADD_FAILURE() << "unexpected line " << line;
      continue;
    }
    seen.push_back({f[0], f[2], numbers(f[1]), numbers(f[4]), numbers(f[3])[0], f[5] == "1"});
  }
  return seen;
}

std::string utf8(const ON_wString& s) {
  std::string out;
  for (wchar_t wc : s) {
    const auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void append(std::vector<double>& v, const ON_3dPoint& p) { v.insert(v.end(), {p.x, p.y, p.z}); }
void append(std::vector<double>& v, const ON_3dVector& p) { v.insert(v.end(), {p.x, p.y, p.z}); }

// Our annotation as the independent reader's line describes one.
Seen ours(const ON_Annotation2& a) {
  Seen s;
  // The independent reader turns a text block of the older layout (no
  // justification) into its own text model anchored at the text's top: its
  // plane origin lies one text height further along the plane's y axis.
  const bool oldText = ON_TextEntity2::Cast(&a) && a.Justification() == 0;
  append(s.plane, oldText ? a.Plane().origin + a.Height() * a.Plane().yaxis : a.Plane().origin);
  append(s.plane, a.Plane().xaxis);
  append(s.plane, a.Plane().yaxis);
  if (ON_LinearDimension2::Cast(&a)) {
    s.cls = "DimLinear";
    for (int i = 0; i < 4; ++i) append(s.kind, a.Point3d(i));
  } else if (ON_RadialDimension2::Cast(&a)) {
    s.cls = "DimRadial";
    for (int i = 0; i < 2; ++i) append(s.kind, a.Point3d(i));
  } else if (const auto* angular = ON_AngularDimension2::Cast(&a)) {
    s.cls = "DimAngular";
    s.kind = {angular->Angle(), angular->Radius()};
  } else if (ON_OrdinateDimension2::Cast(&a)) {
    s.cls = "DimOrdinate";
  } else if (ON_Leader2::Cast(&a)) {
    s.cls = "Leader";
    for (int i = 0; i < a.PointCount(); ++i) append(s.kind, a.Point3d(i));
  } else if (ON_TextEntity2::Cast(&a)) {
    s.cls = "Text";
  }
  if (s.cls == "Leader" || s.cls == "Text") s.text = utf8(a.TextValue());
  s.height = a.Height();
  return s;
}

void expectSame(const Seen& mine, const Seen& theirs) {
  EXPECT_EQ(mine.cls, theirs.cls);
  EXPECT_EQ(mine.text, theirs.text);
  EXPECT_DOUBLE_EQ(mine.height, theirs.height);
  EXPECT_TRUE(theirs.valid);
  ASSERT_EQ(mine.plane.size(), theirs.plane.size());
  ASSERT_EQ(mine.kind.size(), theirs.kind.size()) << mine.cls;
  for (size_t i = 0; i < mine.plane.size(); ++i) EXPECT_NEAR(mine.plane[i], theirs.plane[i], 1e-12) << "plane " << i;
  for (size_t i = 0; i < mine.kind.size(); ++i)
    EXPECT_NEAR(mine.kind[i], theirs.kind[i], 1e-12 * std::max(1.0, std::fabs(mine.kind[i]))) << mine.cls << ' ' << i;
}

std::string tempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("qor_annotations_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace

TEST(ThreeDmAnnotations, CorpusAnnotationsAreReadAsTheIndependentReaderSeesThem) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  std::map<std::string, std::vector<Seen>> mine;
  int count = 0, extensions = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& mo : model.m_object_table) {
      const auto* a = ON_Annotation2::Cast(mo.m_object.get());
      if (!a) continue;
      ++count;
      mine[path].push_back(ours(*a));
      if (const auto* extra = ON_DimensionExtra::DimensionExtension(ON_LinearDimension2::Cast(a))) {
        ++extensions;
        EXPECT_EQ(extra->ArrowPosition(), 0);
        EXPECT_EQ(extra->DistanceScale(), 1.0);
      }
      const auto chunk = writtenDataChunk(*a, model.m_3dm_file_version);
      EXPECT_NE(std::search(original.begin(), original.end(), chunk.begin(), chunk.end()), original.end())
          << mine[path].back().cls << " is not written as stored";
    }
  }
  // Both example files hold every kind but the radial dimension twice.
  EXPECT_EQ(count, 13);
  // The version-5 linear dimension carries its extension record.
  EXPECT_EQ(extensions, 1);

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  std::vector<std::string> withAnnotations;
  for (const auto& [path, seen] : mine) withAnnotations.push_back(path);
  auto readings = IndependentReader::Read(withAnnotations);
  for (const auto& [path, seen] : mine) {
    SCOPED_TRACE(path);
    const auto theirs = theirAnnotations(readings[path]);
    ASSERT_EQ(seen.size(), theirs.size());
    for (size_t i = 0; i < seen.size(); ++i) expectSame(seen[i], theirs[i]);
  }
}

// Corpus annotations written in the other kind of archive (version 50 for
// the older files, 4 for the newer) change layout and still open in the
// independent reader as what that archive can hold.  An ordinate dimension
// has no known version-50 layout: it is left out and counted.
TEST(ThreeDmAnnotations, CorpusAnnotationsChangeLayoutWithTheArchive) {
  struct Conversion {
    const char* file;
    int version;
  };
  const Conversion conversions[] = {{"/V4/v4_example_file.3dm", 50},
                                    {"/V4/v4_example_file.3dm", 5},
                                    {"/V5/v5_example_file.3dm", 5},
                                    {"/V5/v5_example_file.3dm", 4}};
  std::vector<std::string> written;
  std::map<std::string, std::vector<Seen>> expected;
  for (const Conversion& c : conversions) {
    SCOPED_TRACE(c.file);
    ONX_Model model;
    if (!model.Read((kCorpus + c.file).c_str())) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    std::vector<ONX_Model_Object> annotations;
    for (auto& mo : model.m_object_table) {
      const bool ordinate = ON_OrdinateDimension2::Cast(mo.m_object.get()) != nullptr;
      if (ON_Annotation2::Cast(mo.m_object.get()) && !(ordinate && c.version >= 5))
        annotations.push_back(std::move(mo));
    }
    model.m_object_table = std::move(annotations);
    const std::string path =
        tempPath(std::filesystem::path(c.file).stem().string() + "_as_v" + std::to_string(c.version) + ".3dm");
    ASSERT_TRUE(model.Write(path.c_str(), c.version));
    written.push_back(path);
    ONX_Model back;
    ASSERT_TRUE(back.Read(path.c_str()));
    ASSERT_EQ(back.m_object_table.size(), model.m_object_table.size());
    for (size_t i = 0; i < model.m_object_table.size(); ++i) {
      auto* a = ON_Annotation2::Cast(model.m_object_table[i].m_object.get());
      // Archives before version 5 have no place for a text's justification.
      if (c.version < 5) a->SetJustification(0);
      expected[path].push_back(ours(*a));
      const auto* b = ON_Annotation2::Cast(back.m_object_table[i].m_object.get());
      ASSERT_NE(b, nullptr) << i;
      expectSame(ours(*b), expected[path].back());
    }
  }
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(written);
  for (const std::string& path : written) {
    SCOPED_TRACE(path);
    const auto theirs = theirAnnotations(readings[path]);
    ASSERT_EQ(theirs.size(), expected[path].size());
    for (size_t i = 0; i < theirs.size(); ++i) expectSame(expected[path][i], theirs[i]);
  }
}

TEST(ThreeDmAnnotations, OrdinateDimensionsGoIntoLaterArchivesOnlyAsReadFromOne) {
  ON_OrdinateDimension2 made;
  made.SetPoint(1, ON_2dPoint(3, 4));
  ONX_Model model;
  ONX_Model_Object mo;
  mo.m_object.reset(made.Duplicate());
  model.m_object_table.push_back(std::move(mo));
  int leftOut = -1;
  ON_WriteMemoryArchive v4;
  ASSERT_TRUE(model.Write(v4, 4, nullptr, &leftOut));
  EXPECT_EQ(leftOut, 0);
  ONX_Model fromV4;
  ON_ReadOnlyMemoryFile in(v4.Bytes().data(), v4.Bytes().size());
  ASSERT_TRUE(fromV4.Read(in));
  ASSERT_NE(ON_OrdinateDimension2::Cast(fromV4.m_object_table.at(0).m_object.get()), nullptr);

  // Neither made nor read from an older archive does it have a later layout.
  for (int version : {5, 50})
    for (const ONX_Model* source : {&model, &fromV4}) {
      ON_WriteMemoryArchive later;
      leftOut = -1;
      ASSERT_TRUE(source->Write(later, version, nullptr, &leftOut));
      EXPECT_EQ(leftOut, 1) << "version " << version;
    }
}

namespace {

ON_Plane tiltedPlane() {
  return ON_Plane(ON_3dPoint(3, -2, 1.5), ON_3dVector(1, 1, 0), ON_3dVector(0, 0.5, 2));
}

// One annotation of every kind, each on its own plane with its own points.
std::vector<std::unique_ptr<ON_Annotation2>> everyKind() {
  std::vector<std::unique_ptr<ON_Annotation2>> all;
  auto linear = std::make_unique<ON_LinearDimension2>();
  const ON_2dPoint lp[] = {{0, 0}, {0, 2}, {8.5, 0}, {8.5, 2}, {4.25, 2}};
  for (int i = 0; i < 5; ++i) linear->SetPoint(i, lp[i]);
  linear->SetPlane(tiltedPlane());
  ON_DimensionExtra* extra = ON_DimensionExtra::DimensionExtension(linear.get(), true);
  extra->SetArrowPosition(-1);
  extra->SetDistanceScale(2.5);
  all.push_back(std::move(linear));
  auto radial = std::make_unique<ON_RadialDimension2>();
  radial->SetType(ON::dtDimDiameter);
  const ON_2dPoint rp[] = {{0, 0}, {3, 4}, {6, 7}, {7, 7}};
  for (int i = 0; i < 4; ++i) radial->SetPoint(i, rp[i]);
  radial->SetPlane(ON_Plane(ON_3dPoint(-5, 1, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0)));
  all.push_back(std::move(radial));
  auto angular = std::make_unique<ON_AngularDimension2>();
  const ON_2dPoint ap[] = {{0, 0}, {4, 0}, {0, 4}, {3, 3}};
  for (int i = 0; i < 4; ++i) angular->SetPoint(i, ap[i]);
  angular->SetAngle(1.5707963267948966);
  angular->SetRadius(4.2426406871192848);
  angular->SetPlane(ON_Plane(ON_3dPoint(1, 1, 1), ON_3dVector(0, 1, 0), ON_3dVector(-1, 0, 0)));
  all.push_back(std::move(angular));
  auto leader = std::make_unique<ON_Leader2>();
  const ON_2dPoint dp[] = {{0, 0}, {-3, -1.5}, {-6, -1.5}};
  for (int i = 0; i < 3; ++i) leader->SetPoint(i, dp[i]);
  leader->SetTextValue(L"Fillet R2");
  leader->SetPlane(tiltedPlane());
  all.push_back(std::move(leader));
  auto text = std::make_unique<ON_TextEntity2>();
  text->SetTextValue(L"Gr\u00fc\u00dfe 3\u00d7");
  text->SetHeight(2.5);
  text->SetFontIndex(0);
  text->SetPlane(ON_Plane(ON_3dPoint(10, 20, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0)));
  all.push_back(std::move(text));
  return all;
}

}  // namespace

// Annotations we make open in the independent reader, in every archive
// layout we write, as valid objects with our planes, points and texts; and
// read back by us unchanged.
TEST(ThreeDmAnnotations, WrittenAnnotationsOpenInTheIndependentReader) {
  std::vector<std::string> files;
  std::map<std::string, std::vector<Seen>> expectedByFile;
  for (int version : {4, 5, 50}) {
    // Archives before version 5 have no place for a text's justification.
    std::vector<Seen>& expected = expectedByFile[tempPath("annotations_v" + std::to_string(version) + ".3dm")];
    for (const auto& a : everyKind()) {
      if (version < 5) a->SetJustification(0);
      expected.push_back(ours(*a));
    }
    ONX_Model model;
    auto* layer = new ON_Layer();
    layer->SetLayerIndex(0);
    layer->SetLayerName(L"Default");
    model.m_layer_table.emplace_back(layer);
    auto* font = new ON_Font();
    font->SetFontIndex(0);
    model.m_font_table.emplace_back(font);
    auto* style = new ON_DimStyle();
    style->SetIndex(0);
    style->m_dimstyle_name = L"Default";
    model.m_dimstyle_table.emplace_back(style);
    for (auto& a : everyKind()) {
      ONX_Model_Object mo;
      mo.m_object = std::move(a);
      model.m_object_table.push_back(std::move(mo));
    }
    const std::string path = tempPath("annotations_v" + std::to_string(version) + ".3dm");
    ASSERT_TRUE(model.Write(path.c_str(), version));
    files.push_back(path);

    ONX_Model back;
    ASSERT_TRUE(back.Read(path.c_str()));
    ASSERT_EQ(back.m_object_table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const auto* a = ON_Annotation2::Cast(back.m_object_table[i].m_object.get());
      ASSERT_NE(a, nullptr) << "object " << i << " in version " << version;
      expectSame(ours(*a), expected[i]);
    }
    // The linear dimension's extension record comes back with it.
    const auto* extra =
        ON_DimensionExtra::DimensionExtension(ON_LinearDimension2::Cast(back.m_object_table[0].m_object.get()));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->ArrowPosition(), -1);
    EXPECT_EQ(extra->DistanceScale(), 2.5);
  }
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(files);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::vector<Seen>& expected = expectedByFile[path];
    ASSERT_TRUE(readings[path].readable);
    const auto theirs = theirAnnotations(readings[path]);
    ASSERT_EQ(theirs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) expectSame(expected[i], theirs[i]);
  }
}

namespace {

// An object that writes a hand-made linear-dimension record: the class's
// chunk around the common chunk, with the given type, point count and
// common record version (a later version adds a field).
class HandMadeLinear : public ON_Object {
public:
  HandMadeLinear(int type, int count, int minor) : m_type(type), m_count(count), m_minor(minor) {}
  ON_UUID ModelObjectClassUuid() const override { return ON_LinearDimension2::m_ON_LinearDimension2_class_id.Uuid(); }
  bool Write(ON_BinaryArchive& a) const override {
    bool ok = a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 1, 0) &&
              a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 1, m_minor) && a.WriteInt(m_type) && a.WriteInt(2) &&
              a.WritePlane(tiltedPlane()) && a.WriteInt(m_count);
    for (int i = 0; i < std::min(m_count, 5); ++i) ok = ok && a.WriteDouble(i) && a.WriteDouble(2.0 * i);
    ok = ok && a.WriteString(L"<>") && a.WriteInt(0) && a.WriteInt(0) && a.WriteDouble(1.0) && a.WriteInt(0) &&
         a.WriteChar(static_cast<unsigned char>(1)) && a.WriteInt(0);
    if (m_minor > 2) ok = ok && a.WriteInt(7);
    ok = a.EndWrite3dmChunk() && ok;
    return a.EndWrite3dmChunk() && ok;
  }

private:
  int m_type, m_count, m_minor;
};

}  // namespace

// A record whose type belongs to another class, whose point count does not
// fit its bytes or that holds fields this library does not know is kept raw
// (and written back unchanged), never handed on half read.
TEST(ThreeDmAnnotations, DamagedOrUnknownRecordsAreKeptRaw) {
  struct Case {
    const char* what;
    HandMadeLinear record;
    bool read;
  };
  const Case cases[] = {
      {"sound record", HandMadeLinear(ON::dtDimLinear, 5, 2), true},
      {"type of a leader", HandMadeLinear(ON::dtLeader, 5, 2), false},
      {"negative point count", HandMadeLinear(ON::dtDimLinear, -1, 2), false},
      {"point count beyond the record", HandMadeLinear(ON::dtDimLinear, 0x10000000, 2), false},
      {"later common record version", HandMadeLinear(ON::dtDimLinear, 5, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ON_WriteMemoryArchive out;
    out.SetArchive3dmVersion(50);
    ASSERT_TRUE(out.WriteObject(c.record));
    const std::vector<unsigned char> bytes = out.Bytes();
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    in.SetArchive3dmVersion(50);
    ON_Object* o = nullptr;
    in.ReadObject(&o);
    std::unique_ptr<ON_Object> object(o);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(ON_Annotation2::Cast(o) != nullptr, c.read);
    EXPECT_EQ(ON_UnknownObject::Cast(o) != nullptr, !c.read);
    // Either way the object writes back the bytes it came from.
    ON_WriteMemoryArchive again;
    again.SetArchive3dmVersion(50);
    ASSERT_TRUE(again.WriteObject(*o));
    EXPECT_TRUE(again.Bytes() == bytes);
  }
}

// Scaling about the world origin moves the plane's origin and scales the
// points, the text height and an angular dimension's radius, never its
// angle or the plane's axes.
TEST(ThreeDmAnnotations, ScalingKeepsDirectionsAndAngles) {
  for (auto& a : everyKind()) {
    SCOPED_TRACE(ours(*a).cls);
    std::unique_ptr<ON_Annotation2> scaled(static_cast<ON_Annotation2*>(a->DuplicateObject()));
    ASSERT_TRUE(scaled->Scale(2.0));
    for (int i = 0; i < a->PointCount(); ++i) {
      const ON_3dPoint p = a->Point3d(i), q = scaled->Point3d(i);
      EXPECT_NEAR(q.DistanceTo(2.0 * p), 0, 1e-12) << i;
    }
    EXPECT_EQ(scaled->Height(), 2 * a->Height());
    EXPECT_EQ(scaled->Plane().xaxis, a->Plane().xaxis);
    EXPECT_EQ(scaled->Plane().zaxis, a->Plane().zaxis);
    EXPECT_NEAR(scaled->Plane().plane_equation[3], 2 * a->Plane().plane_equation[3], 1e-12);
    if (const auto* angular = ON_AngularDimension2::Cast(scaled.get())) {
      EXPECT_EQ(angular->Radius(), 2 * ON_AngularDimension2::Cast(a.get())->Radius());
      EXPECT_EQ(angular->Angle(), ON_AngularDimension2::Cast(a.get())->Angle());
    }
  }
}
