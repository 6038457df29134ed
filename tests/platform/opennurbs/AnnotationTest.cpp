// Annotations: every one of the corpus is read, written back as stored and
// seen by the independent reader as we see it; annotations we make open
// there with the same content; damaged records stay raw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/IndependentReader.h"

namespace {

const std::string kCorpus = std::string(QOR_SHARED_TESTDATA_DIR) + "/3dm";

// What the independent reader prints for an annotation: its class, the
// numbers of its plane and kind (in order) and its text.
struct Seen {
  std::string cls, text;
  std::vector<double> plane, kind;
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
    if (f.size() != 5) {
      ADD_FAILURE() << "unexpected line " << line;
      continue;
    }
    seen.push_back({f[0], f[2], numbers(f[1]), numbers(f[3]), f[4] == "1"});
  }
  return seen;
}

std::string narrow(const ON_wString& s) { return std::string(s.begin(), s.end()); }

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
  if (s.cls == "Leader" || s.cls == "Text") s.text = narrow(a.TextValue());
  return s;
}

void expectSame(const Seen& mine, const Seen& theirs) {
  EXPECT_EQ(mine.cls, theirs.cls);
  EXPECT_EQ(mine.text, theirs.text);
  EXPECT_TRUE(theirs.valid);
  ASSERT_EQ(mine.plane.size(), theirs.plane.size());
  ASSERT_EQ(mine.kind.size(), theirs.kind.size()) << mine.cls;
  for (size_t i = 0; i < mine.plane.size(); ++i) EXPECT_NEAR(mine.plane[i], theirs.plane[i], 1e-12) << "plane " << i;
  for (size_t i = 0; i < mine.kind.size(); ++i)
    EXPECT_NEAR(mine.kind[i], theirs.kind[i], 1e-12 * std::max(1.0, std::fabs(mine.kind[i]))) << mine.cls << ' ' << i;
}

std::vector<std::string> corpusFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"V2", "V3", "V4", "V5"}) {
    const std::filesystem::path p = std::filesystem::path(kCorpus) / dir;
    if (!std::filesystem::exists(p)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(p))
      if (entry.path().extension() == ".3dm") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The class-data chunk of an object written alone into an archive.
std::vector<unsigned char> writtenDataChunk(const ON_Object& object, int version) {
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(version);
  EXPECT_TRUE(out.WriteObject(object));
  const std::vector<unsigned char>& bytes = out.Bytes();
  const size_t L = version >= 50 ? 8 : 4;
  const size_t start = (4 + L) + (4 + L + 16 + 4);
  return {bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end() - static_cast<std::ptrdiff_t>(4 + L)};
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
  int count = 0;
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
      const auto chunk = writtenDataChunk(*a, model.m_3dm_file_version);
      EXPECT_NE(std::search(original.begin(), original.end(), chunk.begin(), chunk.end()), original.end())
          << mine[path].back().cls << " is not written as stored";
    }
  }
  // Both example files hold every kind but the radial dimension twice.
  EXPECT_EQ(count, 13);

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
