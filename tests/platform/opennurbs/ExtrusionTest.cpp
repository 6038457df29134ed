// Extrusions of the corpus: read, written back as stored, and their B-rep
// form with the topology the independent reader gives it, valid there and
// in OCCT's checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/IndependentReader.h"
#include "tests/platform/opennurbs/CorpusFiles.h"

namespace {

// The order matters: the test of changed extrusions uses the first entry alone and needs at least
// two extrusions in it. Paths start with a slash because they are appended straight to kCorpus.
const char* const kFiles[] = {"/V5/v5_extrusions.3dm", "/V5/v5_example_file.3dm"};

std::string extrusionTempPath(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("qor_extrusion_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Faces, edges, loops and vertices, then a fixed 1, laid out like the end of the independent
// reader's line so that the two compare as text. A form with 6 faces, 12 edges, 6 loops and 8
// vertices gives "6 12 6 8 1".
std::string brepCounts(const ON_Brep& b) {
  std::ostringstream s;
  s << b.m_F.size() << ' ' << b.m_E.size() << ' ' << b.m_L.size() << ' ' << b.m_V.size() << " 1";
  return s.str();
}

// Builds the line expected from the reader: profile count, bottom cap, top cap, then the counts of
// the form. With one profile, both caps and the counts above it is "EXTRUSION 1 1 1 6 12 6 8 1".
std::string line(const ON_Extrusion& e, const ON_Brep& form) {
  return "EXTRUSION " + std::to_string(e.ProfileCount()) + ' ' + (e.m_bCap[0] ? '1' : '0') + ' ' +
         (e.m_bCap[1] ? '1' : '0') + ' ' + brepCounts(form);
}

// Keeps the reader's order, which the callers rely on when they compare line i with extrusion i.
std::vector<std::string> linesOf(const IndependentReading& r, const char* tag) {
  std::vector<std::string> out;
  for (const std::string& l : r.lines)
    if (l.rfind(tag, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST(ThreeDmExtrusion, CorpusExtrusionsAndTheirBrepForms) {
  std::vector<std::string> files, mine, formFiles, forms;
  int extrusions = 0;
  for (const char* f : kFiles) {
    const std::string path = kCorpus + f;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    SCOPED_TRACE(path);
    files.push_back(path);
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    ONX_Model formModel;
    for (const auto& mo : model.m_object_table) {
      // Selects by class id and not by cast, so an extrusion that was kept raw is still found here
      // and fails at the assertion below instead of being passed over.
      if (ON_UuidToString(mo.m_object->ModelObjectClassUuid()).rfind("36F53175", 0) != 0) continue;
      const ON_Extrusion* e = ON_Extrusion::Cast(mo.m_object.get());
      ASSERT_NE(e, nullptr) << "extrusion " << extrusions << " kept unread";
      ++extrusions;
      std::unique_ptr<ON_Brep> form(e->BrepForm());
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->IsValid());
      bool oriented = false;
      EXPECT_TRUE(form->IsManifold(&oriented));
      EXPECT_TRUE(oriented);
      // The form is closed exactly when both ends are capped; one open end must leave it not
      // solid.
      EXPECT_EQ(form->IsSolid(), e->m_bCap[0] && e->m_bCap[1]);
      mine.push_back(line(*e, *form));

      // The reader's BREP line has the surface count before the last field, so it is inserted at
      // the last space: "6 12 6 8 1" with 6 surfaces becomes "6 12 6 8 6 1".
      forms.push_back("BREP " + brepCounts(*form).insert(brepCounts(*form).rfind(' '), ' ' + std::to_string(form->m_S.size())));
      ONX_Model_Object fo;
      // Hands the form over to the model, so this has to come after the last use of form.
      fo.m_object.reset(form.release());
      ON_CreateUuid(fo.m_attributes.m_uuid);
      formModel.m_object_table.push_back(std::move(fo));
    }
    formFiles.push_back(extrusionTempPath("forms_" + std::filesystem::path(path).filename().string()));
    ASSERT_TRUE(formModel.Write(formFiles.back().c_str(), 50));
  }
  EXPECT_EQ(extrusions, 10);

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  std::vector<std::string> all = files;
  all.insert(all.end(), formFiles.begin(), formFiles.end());
  auto readings = IndependentReader::Read(all);
  // Collected by going through files, not through the map of readings, so the order is the one in
  // which mine was filled.
  std::vector<std::string> theirs;
  for (const std::string& f : files)
    for (const std::string& l : linesOf(readings[f], "EXTRUSION ")) theirs.push_back(l);
  ASSERT_EQ(theirs.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], theirs[i]) << "extrusion " << i;
  std::vector<std::string> formsRead;
  for (const std::string& f : formFiles)
    for (const std::string& l : linesOf(readings[f], "BREP ")) formsRead.push_back(l);
  EXPECT_EQ(formsRead, forms);
}

// A changed extrusion is written from its fields; unchanged ones as stored.
TEST(ThreeDmExtrusion, ChangedExtrusionsAreWrittenFromTheirFields) {
  const std::string path = kCorpus + kFiles[0];
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  ONX_Model model;
  ASSERT_TRUE(model.Read(path.c_str()));
  std::vector<ON_Extrusion*> extrusions;
  for (const auto& mo : model.m_object_table)
    if (auto* e = ON_Extrusion::Cast(mo.m_object.get())) extrusions.push_back(e);
  // One extrusion to change and at least one more to show that the others stay as they were.
  ASSERT_GE(extrusions.size(), 2u);
  // The first loses its top cap and moves; the others stay as read.
  extrusions[0]->m_bCap[1] = false;
  extrusions[0]->Scale(2);
  // Taken after scaling, so it is the end point that the written file must give back.
  const ON_3dPoint to = extrusions[0]->m_path_to;
  const std::string written = extrusionTempPath("changed.3dm");
  ASSERT_TRUE(model.Write(written.c_str(), 50));

  ONX_Model back;
  ASSERT_TRUE(back.Read(written.c_str()));
  EXPECT_EQ(back.m_crc_error_count, 0);
  std::vector<const ON_Extrusion*> read;
  for (const auto& mo : back.m_object_table)
    if (const auto* e = ON_Extrusion::Cast(mo.m_object.get())) read.push_back(e);
  ASSERT_EQ(read.size(), extrusions.size());
  EXPECT_FALSE(read[0]->m_bCap[1]);
  EXPECT_EQ(read[0]->m_path_to, to);

  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read({path, written});
  const auto before = linesOf(readings[path], "EXTRUSION ");
  const auto after = linesOf(readings[written], "EXTRUSION ");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[0], before[0]);
  // "EXTRUSION " takes 10 characters, so with a one-digit profile count the bottom cap is at 12
  // and the top cap at 14. The first 14 characters must be unchanged and the next two be "0 ". The
  // counts after them are left out, as losing a cap changes the topology.
  EXPECT_EQ(after[0].substr(0, 16), before[0].substr(0, 14) + "0 ");
  for (size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

// Extrusions made here (a capped box and one mitered at its capped top)
// open in the independent reader with the profile and caps given, and
// their B-rep forms have the topology it gives them.
TEST(ThreeDmExtrusion, NewExtrusionsOpenInTheIndependentReader) {
  auto box = std::make_unique<ON_Extrusion>();
  auto* rectangle = new ON_PolylineCurve();
  // The first point is repeated at the end to close the profile. The parameters below, one for
  // each point, are running lengths: sides of 2, 1, 2 and 1 give 0, 2, 3, 5, 6.
  rectangle->m_pline = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  rectangle->m_t = {0, 2, 3, 5, 6};
  rectangle->m_dim = 2;
  box->m_profile.reset(rectangle);
  box->m_path_to = ON_3dPoint(0, 0, 3);
  box->m_path_domain = ON_Interval(0, 3);
  box->m_profile_count = 1;
  box->m_bCap[0] = box->m_bCap[1] = true;
  // Copied once the box is complete, so that it has the same profile, path and caps and differs
  // only in the miter set next.
  auto mitered = std::make_unique<ON_Extrusion>(*box);
  mitered->m_bHaveN[1] = true;
  mitered->m_N[1] = ON_3dVector(0, 0.5, 0.866);
  std::vector<std::string> want;
  for (const ON_Extrusion* e : {box.get(), mitered.get()}) {
    std::unique_ptr<ON_Brep> form(e->BrepForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsSolid());
    want.push_back(line(*e, *form));
  }
  // The mitered top lies in its tilted plane: from height 3 at y = 0 down
  // by tan(30 deg) at y = 1.
  std::unique_ptr<ON_Brep> form(mitered->BrepForm());
  double low = HUGE_VAL, high = -HUGE_VAL;
  // A height above 1 picks out the top vertices: the bottom lies at 0 and the top between about
  // 2.42 and 3.
  for (const ON_BrepVertex& v : form->m_V)
    if (v.point.z > 1) {
      low = std::min(low, v.point.z);
      high = std::max(high, v.point.z);
    }
  // The plane's normal (0, 0.5, 0.866) drops z by 0.5 / 0.866, about 0.577, for each unit of y.
  // Using the ratio itself keeps the rounding of 0.866 out of the tight tolerance.
  EXPECT_NEAR(low, 3 - 0.5 / 0.866, 1e-12);
  EXPECT_NEAR(high, 3, 1e-12);

  ONX_Model model;
  // Ownership passes to the model here and both pointers are null afterwards. The order, box then
  // mitered, has to match the one in which want was filled.
  for (ON_Extrusion* e : {box.release(), mitered.release()}) {
    ONX_Model_Object mo;
    mo.m_object.reset(e);
    ON_CreateUuid(mo.m_attributes.m_uuid);
    model.m_object_table.push_back(std::move(mo));
  }
  const std::string path = extrusionTempPath("new.3dm");
  ASSERT_TRUE(model.Write(path.c_str(), 50));
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read({path});
  const auto lines = linesOf(readings[path], "EXTRUSION ");
  EXPECT_EQ(lines, want);
}
