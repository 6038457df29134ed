// Every B-rep read from the corpus is rebuilt in the kernel; OCCT's checker
// accepts the shape, or the B-rep is reported with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "fileio/ONBrepConversion.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/CorpusFiles.h"

namespace {

IwContext& Context() {
  static IwContext context(nullptr, 1000, 200, 200, 200);
  return context;
}

double tolerance(const ONX_Model& model) {
  const double t = model.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance;
  return t > 0 ? t : 0.001;
}

}  // namespace

TEST(ThreeDmBrepConversion, EveryCorpusBrepIsValidOrReportedWithItsReason) {
  const std::vector<std::string> files = corpusFiles({"V1", "V2", "V3", "V4", "V5"});
  if (files.empty()) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;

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
      SCOPED_TRACE(path + " B-rep " + std::to_string(index++));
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
  EXPECT_GT(valid, breps / 2);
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
