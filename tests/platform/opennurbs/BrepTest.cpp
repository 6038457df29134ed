// B-reps of the corpus files: read in full, with the topology counts the
// independent reader sees, and written back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/BilinearPatch.h"
#include "tests/platform/opennurbs/CorpusFiles.h"
#include "tests/platform/opennurbs/IndependentReader.h"
#include "tests/platform/opennurbs/WrittenChunk.h"

namespace {

// Class ids under which files store B-reps (today's and older ones).
const std::string kBrepClassIds[] = {"60B5DBC5-E660-11D3-BFE4-0010830122F0", "F06FC243-A32A-4608-9DD8-A7D2C4CE2A36",
                                     "2D4CFEDB-3E2A-11D4-800E-0010830122F0", "0705FDEF-3E2A-11D4-800E-0010830122F0"};

std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string counts(const ON_Brep& b) {
  std::ostringstream s;
  s << "BREP " << b.m_F.size() << ' ' << b.m_E.size() << ' ' << b.m_L.size() << ' ' << b.m_V.size() << ' '
    << b.m_S.size() << ' ' << (b.IsValid() ? 1 : 0);
  return s.str();
}

// Length of "BREP faces edges loops" in a counts line.
size_t topologyPrefix(const std::string& line) {
  size_t at = 0;
  for (int i = 0; i < 4 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
  return at;
}

}  // namespace

TEST(ThreeDmBrep, CorpusBrepsAreReadAndWrittenBackAsStored) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  // Per file, one entry per B-rep object in order: its counts, or empty
  // when it is kept raw (a class or layout not read).
  std::map<std::string, std::vector<std::string>> ours;
  int breps = 0, read = 0, boxReplaced = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    EXPECT_EQ(model.m_crc_error_count, 0);
    const std::vector<unsigned char> original = fileBytes(path);
    auto& lines = ours[path];
    for (const auto& mo : model.m_object_table) {
      const std::string id = ON_UuidToString(mo.m_object->ModelObjectClassUuid());
      if (std::find(std::begin(kBrepClassIds), std::end(kBrepClassIds), id) == std::end(kBrepClassIds)) continue;
      ++breps;
      const ON_Brep* brep = ON_Brep::Cast(mo.m_object.get());
      lines.push_back(brep ? counts(*brep) : std::string());
      if (!brep) continue;
      ++read;
      EXPECT_TRUE(brep->IsValid());
      const std::vector<unsigned char> chunk = writtenDataChunk(*brep, model.m_3dm_file_version);
      ASSERT_FALSE(chunk.empty());
      // A stored box that is not valid makes the record be written from its
      // fields with the computed box.
      if (!brep->m_bbox.IsValid() && ON_Brep::m_v2_brep_class_id.Uuid() != brep->ModelObjectClassUuid() &&
          ON_Brep::m_v2_trimmed_surface_class_id.Uuid() != brep->ModelObjectClassUuid()) {
        ++boxReplaced;
        EXPECT_TRUE(brep->BoundingBox().IsValid()) << "B-rep " << breps;
        continue;
      }
      EXPECT_NE(std::search(original.begin(), original.end(), chunk.begin(), chunk.end()), original.end())
          << "B-rep " << breps << " is not written as stored";
    }
  }
  EXPECT_EQ(read, breps);
  std::cout << read << " of " << breps << " B-reps read from " << files.size() << " files; " << boxReplaced
            << " with a stored box that is not valid\n";

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(files);
  int compared = 0, invalidThere = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::vector<std::string> theirs;
    for (const auto& line : readings[path].lines)
      if (line.rfind("BREP ", 0) == 0) theirs.push_back(line);
    const auto& mine = ours[path];
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) {
      if (mine[i].empty()) continue;
      ++compared;
      // Where the independent reader's own result fails its check (two
      // version 2 files' B-reps; in one it takes an edge whose ends
      // coincide for one vertex), faces, edges and loops still agree.
      if (theirs[i].back() == '0') {
        ++invalidThere;
        EXPECT_EQ(mine[i].substr(0, topologyPrefix(mine[i])), theirs[i].substr(0, topologyPrefix(theirs[i])))
            << "B-rep " << i;
        continue;
      }
      EXPECT_EQ(mine[i], theirs[i]) << "B-rep " << i;
    }
  }
  std::cout << compared << " B-reps compared with the independent reader (" << invalidThere
            << " invalid there: faces, edges and loops compared)\n";
}

// A B-rep changed after reading is written from its fields: under the class
// id it was stored under, with the surfaces of classes not read back in
// their places, and the independent reader still sees it as before.
TEST(ThreeDmBrep, ChangedBrepsAreWrittenFromTheirFields) {
  const std::string files[] = {kCorpus + "/V4/v4_example_file.3dm", kCorpus + "/V5/v5_example_file.3dm"};
  if (!std::filesystem::exists(files[0]) || !std::filesystem::exists(files[1])) GTEST_SKIP() << "no 3DM corpus";
  const auto dir = std::filesystem::temp_directory_path() / ("qor_brep_changed_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> written;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    struct Seen {
      std::string counts, classId;
      std::vector<int> unread;
    };
    std::vector<Seen> before;
    for (auto& mo : model.m_object_table)
      if (ON_Brep* b = ON_Brep::Cast(mo.m_object.get())) {
        Seen seen{counts(*b), ON_UuidToString(b->ModelObjectClassUuid()), {}};
        for (size_t i = 0; i < b->m_S.size(); ++i)
          if (b->SurfaceIsUnread(static_cast<int>(i))) seen.unread.push_back(static_cast<int>(i));
        if (!seen.unread.empty()) {
          // Surfaces kept as read cannot follow a scale: refused whole.
          const ON_3dPoint p = b->m_V[0].point;
          EXPECT_FALSE(b->Scale(2));
          EXPECT_EQ(b->m_V[0].point, p);
        }
        before.push_back(seen);
        b->m_V[0].m_tolerance = 0.125;
      }
    ASSERT_FALSE(before.empty());
    written.push_back((dir / std::filesystem::path(path).filename()).string());
    int leftOut = -1;
    ASSERT_TRUE(model.Write(written.back().c_str(), model.m_3dm_file_version, nullptr, &leftOut));

    ONX_Model back;
    ASSERT_TRUE(back.Read(written.back().c_str()));
    EXPECT_EQ(back.m_crc_error_count, 0);
    size_t k = 0;
    for (const auto& mo : back.m_object_table)
      if (const ON_Brep* b = ON_Brep::Cast(mo.m_object.get())) {
        ASSERT_LT(k, before.size());
        EXPECT_EQ(counts(*b), before[k].counts);
        EXPECT_EQ(ON_UuidToString(b->ModelObjectClassUuid()), before[k].classId);
        EXPECT_EQ(b->m_V[0].m_tolerance, 0.125);
        for (int si : before[k].unread) EXPECT_TRUE(b->SurfaceIsUnread(si)) << "surface " << si;
        ++k;
      }
    EXPECT_EQ(k, before.size());

    // Across chunk layouts the surfaces kept as read cannot go: those
    // B-reps are left out and counted, and the archive stays sound.
    if (model.m_3dm_file_version < 50) {
      ON_WriteMemoryArchive out;
      ASSERT_TRUE(model.Write(out, 50, nullptr, &leftOut));
      EXPECT_GT(leftOut, 0);
      ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
      ONX_Model moved;
      ASSERT_TRUE(moved.Read(in));
      EXPECT_EQ(moved.m_crc_error_count, 0);
    }
  }

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  std::vector<std::string> both(std::begin(files), std::end(files));
  both.insert(both.end(), written.begin(), written.end());
  auto readings = IndependentReader::Read(both);
  for (size_t i = 0; i < written.size(); ++i) {
    auto breps = [&](const std::string& path) {
      std::vector<std::string> lines;
      for (const auto& line : readings[path].lines)
        if (line.rfind("BREP ", 0) == 0) lines.push_back(line);
      return lines;
    };
    EXPECT_EQ(breps(written[i]), breps(files[i])) << written[i];
    EXPECT_FALSE(breps(written[i]).empty());
  }
}

// B-reps in the layout of version 2 files (trimmed surfaces and B-reps):
// written as stored while unchanged in an archive of their chunk layout,
// else as today's B-reps, with the same topology for us and the
// independent reader.
// A surface of a class the library does not read is kept by its index; a B-rep holding one cannot follow a
// scale, and written from its changed fields it keeps the surface in its place.
TEST(ThreeDmBrep, SurfacesOfClassesNotReadStayInPlaceThroughAChange) {
  ON_Surface* surface = BilinearPatch({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  ON_Brep made;
  ASSERT_TRUE(made.Create(surface));
  const ON_UUID unknown = ON_UuidFromString("3F2B7C10-5A4E-4C1D-9B6A-0D8E2F4A6C11");
  const auto readUnknown = [&](const ON_Brep& b, bool stored) {
    ON_WriteMemoryArchive out;
    out.SetArchive3dmVersion(50);
    EXPECT_TRUE(out.WriteObject(b));
    const std::vector<unsigned char> bytes =
        stored ? withClassId(out.Bytes(), ON_NurbsSurface::m_ON_NurbsSurface_class_id.Uuid(), unknown) : out.Bytes();
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    in.SetArchive3dmVersion(50);
    ON_Object* o = nullptr;
    EXPECT_EQ(in.ReadObject(&o), 1);
    EXPECT_EQ(in.BadCRCCount(), 0);
    return std::unique_ptr<ON_Brep>(ON_Brep::Cast(o));
  };
  const std::unique_ptr<ON_Brep> read = readUnknown(made, true);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->SurfaceIsUnread(0));
  const ON_3dPoint p = read->m_V[0].point;
  EXPECT_FALSE(read->Scale(2));
  EXPECT_EQ(read->m_V[0].point, p);
  read->m_V[0].m_tolerance = 0.125;
  const std::unique_ptr<ON_Brep> back = readUnknown(*read, false);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->SurfaceIsUnread(0));
  EXPECT_EQ(back->m_V[0].m_tolerance, 0.125);
  EXPECT_EQ(counts(*back), counts(*read));
}

TEST(ThreeDmBrep, Version2BrepsChangedOrMovedAreWrittenAsTodaysBreps) {
  const std::string path = kCorpus + "/V2/v2_Soccer.3dm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  const std::string today = "60B5DBC5-E660-11D3-BFE4-0010830122F0";
  ONX_Model read, model;
  ASSERT_TRUE(read.Read(path.c_str()));
  std::vector<ON_Brep*> breps;
  std::vector<std::string> before, stored;
  for (auto& mo : read.m_object_table)
    if (auto* b = ON_Brep::Cast(mo.m_object.get())) {
      breps.push_back(b);
      before.push_back(counts(*b));
      stored.push_back(ON_UuidToString(b->ModelObjectClassUuid()));
      // New attributes: what is checked here is the B-rep records.
      mo.m_attributes = ON_3dmObjectAttributes();
      ON_CreateUuid(mo.m_attributes.m_uuid);
      model.m_object_table.push_back(std::move(mo));
    }
  // Both classes, the changed one of the first.
  ASSERT_GE(breps.size(), 2u);
  ASSERT_NE(std::find(stored.begin(), stored.end(), "2D4CFEDB-3E2A-11D4-800E-0010830122F0"), stored.end());
  ASSERT_EQ(stored[0], "0705FDEF-3E2A-11D4-800E-0010830122F0");
  ASSERT_TRUE(breps[0]->Scale(2));

  const auto dir = std::filesystem::temp_directory_path() / ("qor_brep_trimmed_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Version 5 keeps the chunk layout: only the changed one goes as today's.
  const std::pair<int, std::string> targets[] = {{5, (dir / "v5.3dm").string()}, {50, (dir / "v50.3dm").string()}};
  std::vector<std::string> written;
  for (const auto& [version, file] : targets) {
    SCOPED_TRACE(version);
    int leftOut = -1;
    ASSERT_TRUE(model.Write(file.c_str(), version, nullptr, &leftOut));
    EXPECT_EQ(leftOut, 0);
    written.push_back(file);
    ONX_Model back;
    ASSERT_TRUE(back.Read(file.c_str()));
    EXPECT_EQ(back.m_crc_error_count, 0);
    std::vector<std::string> after, ids;
    for (const auto& mo : back.m_object_table)
      if (const auto* b = ON_Brep::Cast(mo.m_object.get())) {
        after.push_back(counts(*b));
        ids.push_back(ON_UuidToString(b->ModelObjectClassUuid()));
      }
    EXPECT_EQ(after, before);
    ASSERT_EQ(ids.size(), breps.size());
    EXPECT_EQ(ids[0], today);
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], version < 50 ? stored[i] : today) << "B-rep " << i;
  }

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(written);
  for (const std::string& file : written) {
    std::vector<std::string> theirs;
    for (const auto& line : readings[file].lines)
      if (line.rfind("BREP ", 0) == 0) theirs.push_back(line);
    EXPECT_EQ(theirs, before) << file;
  }
}

// Indices of a damaged record are checked against the topology: the object
// is kept unread instead of being handed on.
TEST(ThreeDmBrep, DamagedRecordsAreKeptUnread) {
  const std::string path = kCorpus + "/V5/v5_my_brep.3dm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  ONX_Model model;
  ASSERT_TRUE(model.Read(path.c_str()));
  ASSERT_EQ(model.m_object_table.size(), 1u);
  const ON_Brep* brep = ON_Brep::Cast(model.m_object_table[0].m_object.get());
  ASSERT_NE(brep, nullptr);

  struct Damage {
    const char* what;
    void (*apply)(ON_Brep&);
  };
  const Damage damages[] = {
      {"edge curve out of range", [](ON_Brep& b) { b.m_E[0].m_c3i = 1000; }},
      {"trim loop out of range", [](ON_Brep& b) { b.m_T[3].m_li = -2; }},
      {"face surface out of range", [](ON_Brep& b) { b.m_F[0].m_si = static_cast<int>(b.m_S.size()); }},
      {"singular trim with an edge", [](ON_Brep& b) { b.m_T[0].m_type = ON_BrepTrim::singular; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ON_Brep damaged(*brep);
    d.apply(damaged);
    ON_WriteMemoryArchive out;
    out.SetArchive3dmVersion(50);
    ASSERT_TRUE(out.WriteObject(damaged));
    std::vector<unsigned char> bytes = out.Bytes();
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    in.SetArchive3dmVersion(50);
    ON_Object* o = nullptr;
    const int rc = in.ReadObject(&o);
    EXPECT_EQ(ON_Brep::Cast(o), nullptr) << "rc " << rc;
    EXPECT_NE(ON_UnknownObject::Cast(o), nullptr);
    delete o;
  }
}

// A reversed edge runs its curve from end to start: evaluation follows it,
// and standardising turns the curve round instead of pulling its ends onto
// the wrong vertices.
TEST(ThreeDmBrep, ReversedEdgesRunTheirCurvesBackwards) {
  ON_Brep b;
  b.NewVertex(ON_3dPoint(0, 0, 0));
  b.NewVertex(ON_3dPoint(4, 1, 0));
  // The curve runs from v1 to v0; the edge from v0 to v1.
  ON_NurbsCurve* c = new ON_NurbsCurve(3, false, 3, 3);
  c->m_knot = {0, 0, 2, 2};
  c->SetCV(0, ON_3dPoint(4, 1, 0));
  c->SetCV(1, ON_3dPoint(2, 3, 1));
  c->SetCV(2, ON_3dPoint(0, 0, 0));
  const ON_NurbsCurve curve = *c;
  const int c3i = b.AddEdgeCurve(c);
  ON_BrepEdge& e = b.NewEdge(b.m_V[0], b.m_V[1], c3i);
  e.m_bRev = 1;
  e.m_domain = ON_Interval(10, 11);
  for (double s : {0.0, 0.25, 1.0}) {
    const ON_3dPoint p = b.EdgePointAt(0, e.m_domain.ParameterAt(s)), q = curve.PointAt(2 - 2 * s);
    EXPECT_LT(p.DistanceTo(q), 1e-12) << s;
  }
  EXPECT_LT(b.EdgePointAt(0, 10).DistanceTo(b.m_V[0].point), 1e-12);
  ASSERT_TRUE(b.StandardizeEdgeCurves(true));
  EXPECT_EQ(b.m_E[0].m_bRev, 0);
  const ON_Curve* standard = b.m_C3[static_cast<size_t>(b.m_E[0].m_c3i)];
  EXPECT_LT(standard->PointAtStart().DistanceTo(b.m_V[0].point), 1e-12);
  EXPECT_LT(standard->PointAtEnd().DistanceTo(b.m_V[1].point), 1e-12);
  EXPECT_LT(standard->PointAt(standard->Domain().ParameterAt(0.25)).DistanceTo(curve.PointAt(1.5)), 1e-12);
}

// Corpus B-reps the independent check found wrong: the logo's reversed
// edge keeps its place when standardised, and a closed edge of a version 2
// B-rep has one vertex.
TEST(ThreeDmBrep, ReportedCorpusBrepsComeRight) {
  if (!std::filesystem::exists(kCorpus + "/V5/v5_rhino_logo.3dm")) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  ONX_Model logo;
  ASSERT_TRUE(logo.Read((kCorpus + "/V5/v5_rhino_logo.3dm").c_str()));
  const ON_Brep* first = nullptr;
  for (const auto& mo : logo.m_object_table)
    if ((first = ON_Brep::Cast(mo.m_object.get()))) break;
  ASSERT_NE(first, nullptr);
  ON_Brep standard(*first);
  standard.StandardizeEdgeCurves(true);
  for (size_t e = 0; e < first->m_E.size(); ++e)
    for (double s : {0.0, 0.5, 1.0}) {
      const ON_3dPoint before = first->EdgePointAt(static_cast<int>(e), first->m_E[e].m_domain.ParameterAt(s));
      const ON_3dPoint after = standard.EdgePointAt(static_cast<int>(e), standard.m_E[e].m_domain.ParameterAt(s));
      EXPECT_LT(before.DistanceTo(after), 1e-9) << "edge " << e << " at " << s;
    }
  ONX_Model camera;
  ASSERT_TRUE(camera.Read((kCorpus + "/V2/v2_Camera.3dm").c_str()));
  const ON_Brep* b = ON_Brep::Cast(camera.m_object_table.at(5).m_object.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_V.size(), 8u);
  for (const ON_BrepEdge& e : b->m_E) {
    const ON_Curve* c = b->m_C3[static_cast<size_t>(e.m_c3i)];
    if (c->PointAtStart().DistanceTo(c->PointAtEnd()) == 0) EXPECT_EQ(e.m_vi[0], e.m_vi[1]);
  }
}

// Read by a reader that leaves its objects as read, a B-rep takes no hash of its fields: written unchanged it
// gives the record as stored, and a copy of it, which may change, is written from its own fields.
TEST(ThreeDmBrep, ACopyOfABrepLeftAsReadIsWrittenFromItsFields) {
  ON_Brep stored;
  ON_Surface* patch = BilinearPatch({{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  ASSERT_TRUE(stored.Create(patch));
  const auto write = [](const ON_Brep& b) {
    ON_WriteMemoryArchive out;
    out.SetArchive3dmVersion(50);
    EXPECT_TRUE(out.WriteObject(b));
    return out.Bytes();
  };
  const auto read = [](const std::vector<unsigned char>& bytes, bool leftAsRead) {
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    in.SetArchive3dmVersion(50);
    in.SetObjectsLeftAsRead(leftAsRead);
    ON_Object* o = nullptr;
    EXPECT_EQ(in.ReadObject(&o), 1);
    return std::unique_ptr<ON_Brep>(ON_Brep::Cast(o));
  };
  const std::vector<unsigned char> bytes = write(stored);
  for (const bool leftAsRead : {false, true}) {
    SCOPED_TRACE(leftAsRead ? "left as read" : "hashed when read");
    const std::unique_ptr<ON_Brep> b = read(bytes, leftAsRead);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(write(*b), bytes);
    ON_Brep copy(*b);
    copy.m_V[0].m_tolerance = 0.125;
    const std::unique_ptr<ON_Brep> back = read(write(copy), false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_V[0].m_tolerance, 0.125);
  }
}
