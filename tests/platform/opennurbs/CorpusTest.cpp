// Every file of the shared 3DM corpus against what an independent reader
// (npm rhino3dm) saw in it: archive version, units, layer count and
// object counts by class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>
#include <string>

#include "CorpusFiles.h"
#include "IndependentReader.h"
#include "platform/opennurbs/opennurbs.h"

namespace {


// The independent reader's class names by stored class id.  Old classes
// that it converts on reading count as the class it converts them to.
const std::map<std::string, std::string>& classNames() {
  // Built once on the first call and shared after that. Lookup compares whole strings, so a new
  // key must be spelled exactly as ON_UuidToString writes it, upper case and hyphens included.
  // Several ids may share a name, and their counts then add up: one object of class 4ED7D4E0 and
  // one of EF638317 make PolyCurve 2.
  static const std::map<std::string, std::string> names = {
      {"C3101A1D-F157-11D3-BFE7-0010830122F0", "Point"},
      {"4ED7D4DB-E947-11D3-BFE5-0010830122F0", "LineCurve"},
      {"CF33BE2A-09B4-11D4-BFFB-0010830122F0", "ArcCurve"},
      {"4ED7D4E6-E947-11D3-BFE5-0010830122F0", "PolylineCurve"},
      {"4ED7D4E0-E947-11D3-BFE5-0010830122F0", "PolyCurve"},
      {"EF638317-154B-11D4-8000-0010830122F0", "PolyCurve"},
      {"4ED7D4DD-E947-11D3-BFE5-0010830122F0", "NurbsCurve"},
      {"5EAF1119-0B51-11D4-BFFE-0010830122F0", "NurbsCurve"},
      {"4ED7D4DE-E947-11D3-BFE5-0010830122F0", "NurbsSurface"},
      {"4ED7D4DF-E947-11D3-BFE5-0010830122F0", "Surface"},
      {"60B5DBC5-E660-11D3-BFE4-0010830122F0", "Brep"},
      {"F06FC243-A32A-4608-9DD8-A7D2C4CE2A36", "Brep"},
      {"2D4CFEDB-3E2A-11D4-800E-0010830122F0", "Brep"},
      {"0705FDEF-3E2A-11D4-800E-0010830122F0", "Brep"},
      {"4ED7D4E4-E947-11D3-BFE5-0010830122F0", "Mesh"},
      {"2488F347-F8FA-11D3-BFEC-0010830122F0", "PointCloud"},
      {"8BD94E19-59E1-11D4-8018-0010830122F0", "TextDot"},
      {"74198302-CDF4-4F95-9609-6D684F22AB37", "TextDot"},
      {"8BD94E1A-59E1-11D4-8018-0010830122F0", "LineCurve"},
      {"36F53175-72B8-4D47-BF1F-B4E6FC24F4B9", "Extrusion"},
      {"F9CFB638-B9D4-4340-87E3-C56E7865D96A", "InstanceReference"},
      {"0559733B-5332-49D1-A936-0532AC76ADE5", "Hatch"},
      {"BD57F33B-A1B2-46E9-9C6E-AF09D30FFDDE", "DimLinear"},
      {"841BC40B-A971-4A8E-94E5-BBA26D67348E", "DimAngular"},
      {"B2B683FC-7964-4E96-B1F9-9B356A76B08B", "DimRadial"},
      {"C8288D69-5BD8-4F50-9BAF-525A0086B0C3", "DimOrdinate"},
      {"46F75541-F46B-48BE-AA7E-B353BBE068A7", "Text"},
      {"14922B7A-5B65-4F11-8345-D415A9637129", "Leader"},
      {"C8C66EFA-B3CB-4E00-9440-2AD66203379E", "GeometryBase"},
  };
  return names;
}

// The strings must be spelled as the units field of summary.jsonl spells them, since the test
// compares them as text. A unit without a case here comes out as "other" and shows up as a
// mismatch, so a corpus file in a new unit needs a new case.
const char* unitName(ON::LengthUnitSystem u) {
  switch (u) {
    case ON::LengthUnitSystem::None: return "UnitSystem_None";
    case ON::LengthUnitSystem::Millimeters: return "UnitSystem_Millimeters";
    case ON::LengthUnitSystem::Meters: return "UnitSystem_Meters";
    case ON::LengthUnitSystem::Inches: return "UnitSystem_Inches";
    case ON::LengthUnitSystem::Feet: return "UnitSystem_Feet";
    case ON::LengthUnitSystem::Centimeters: return "UnitSystem_Centimeters";
    default: return "other";
  }
}

// summary() fills this by position, so the order file, units, version, layers, counts is part of
// its use; a member added in between shifts the values.
struct Expected {
  std::string file, units;
  int version = 0, layers = 0;
  std::map<std::string, int> counts;
};

// Reads the summary with two regular expressions instead of a JSON parser. This works only while
// each record is on one line, with the first four keys adjacent, in this order and without spaces.
// A line that does not match is passed over silently.
std::vector<Expected> summary() {
  std::vector<Expected> out;
  std::ifstream in(kCorpus + "/summary.jsonl");
  std::string line;
  // The raw string needs its own delimiter "re" because the pattern contains a parenthesis
  // followed by a quote, which would end a plain raw string early.
  const std::regex head(R"re("file":"([^"]+)","version":(\d+),"units":"([^"]+)","layers":(\d+))re");
  const std::regex count(R"re("(\w+)":(\d+))re");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, head)) continue;
    // The groups are taken out of order: the record has version before units, the struct has units
    // before version. A record with version 2, units UnitSystem_Feet and 3 layers gives {file,
    // "UnitSystem_Feet", 2, 3}.
    Expected e{m[1], m[3], std::stoi(m[2]), std::stoi(m[4]), {}};
    // Cutting the line at "counts" keeps the pair pattern from taking "version":2 or "layers":3
    // for class counts. The rest must stay in a named string, because the regex iterator holds
    // iterators into it. A record without the key makes substr throw.
    std::string counts = line.substr(line.find("\"counts\""));
    for (std::sregex_iterator it(counts.begin(), counts.end(), count), end; it != end; ++it)
      e.counts[(*it)[1]] = std::stoi((*it)[2]);
    out.push_back(e);
  }
  return out;
}

// Counts the objects under the independent reader's names, so that the result can be compared with
// Expected::counts as a whole map.
std::map<std::string, int> classCounts(const ONX_Model& model) {
  std::map<std::string, int> counts;
  for (const auto& mo : model.m_object_table) {
    std::string id = ON_UuidToString(mo.m_object->ModelObjectClassUuid());
    // An id missing from the table is counted under the id itself, so a failed comparison prints
    // which class is unknown instead of dropping the object.
    auto it = classNames().find(id);
    counts[it == classNames().end() ? id : it->second]++;
  }
  // Lights sit in a table of their own, outside the object table. The key is added only for a
  // nonzero number, since a map holding "Light" with 0 is not equal to one without the key.
  int lights = static_cast<int>(model.m_light_table.m_records.size());
  if (lights) counts["Light"] += lights;
  return counts;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed write
// the caller still gets the bytes and goes on.
std::vector<unsigned char> writeToMemory(const ONX_Model& model, int version) {
  ON_WriteMemoryArchive out;
  EXPECT_TRUE(model.Write(out, version));
  return out.Bytes();
}

// The sizes are asserted first, so the index below stays in range for both tables. The ASSERT
// leaves just this function; the calling test carries on with its next table.
void expectSameRawTable(const ONX_Model_RawTable& a, const ONX_Model_RawTable& b) {
  ASSERT_EQ(a.m_records.size(), b.m_records.size()) << std::hex << a.m_typecode;
  for (size_t i = 0; i < a.m_records.size(); ++i) {
    EXPECT_EQ(a.m_records[i].typecode, b.m_records[i].typecode);
    EXPECT_TRUE(a.m_records[i].body == b.m_records[i].body) << std::hex << a.m_typecode << " record " << i;
  }
}

}  // namespace

TEST(ThreeDmCorpus, EveryFileMatchesTheIndependentReader) {
  if (!std::filesystem::exists(kCorpus + "/summary.jsonl")) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  const auto files = summary();
  // Guards against a summary that is empty or has changed its format: without records the loop
  // below would check nothing.
  ASSERT_GT(files.size(), 100u);
  int compared = 0;
  for (const Expected& e : files) {
    SCOPED_TRACE(e.file);
    ONX_Model model;
    bool ok = model.Read((kCorpus + "/" + e.file).c_str());
    // Files of version 60 and above must be refused, and with the version error rather than some
    // other failure. They leave the loop here and are not part of the compared count.
    if (e.version >= 60) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(model.VersionError());
      continue;
    }
    // A file that cannot be read ends the whole test, so the files after it are not checked in
    // that run. The EXPECT lines below let the loop go on.
    ASSERT_TRUE(ok);
    EXPECT_EQ(model.m_3dm_file_version, e.version);
    ++compared;
    EXPECT_EQ(unitName(model.m_settings.m_ModelUnitsAndTolerances.m_unit_system), e.units);
    EXPECT_EQ(static_cast<int>(model.m_layer_table.size()), e.layers);
    EXPECT_EQ(model.m_damaged_object_count, 0);
    EXPECT_EQ(model.m_crc_error_count, 0);
    // Objects of the classes the library reads are read, not kept raw (the
    // first version's curves have a layout of their own and are kept), except
    // B-reps in a layout the library does not write back exactly.
    int rawBreps = 0;
    // Counts the B-reps kept raw, to be matched with the model's own count of partial reads after
    // the loop.
    for (const auto& mo : model.m_object_table) {
      const auto* raw = ON_UnknownObject::Cast(mo.m_object.get());
      if (e.version >= 2 && raw && raw->m_class_uuid == ON_Brep::m_ON_Brep_class_id.Uuid()) {
        ++rawBreps;
      } else if (e.version >= 2 && raw) {
        // A raw object of another class is accepted only if the library has no class registered
        // for its id. Registering a new class therefore makes this fail until the corpus objects
        // of that class are really read.
        EXPECT_EQ(ON_ClassId::ClassId(raw->m_class_uuid), nullptr) << ON_UuidToString(raw->m_class_uuid);
      }
    }
    // In a version 1 file rawBreps stays 0, so there the model must report no partial reads even
    // though its curves are kept raw.
    EXPECT_EQ(model.m_partial_read_count, rawBreps);
    EXPECT_EQ(classCounts(model), e.counts);
  }
  // The number of corpus files below version 60. It has to be changed along with the corpus; it
  // also catches summary lines that stopped matching the pattern.
  EXPECT_EQ(compared, 120);
}

// Reading, writing in the same version and reading again keeps every kept
// chunk byte for byte; the independent reader sees the written file as it
// saw the original.
TEST(ThreeDmCorpus, WritingAgainKeepsEverythingRead) {
  if (!std::filesystem::exists(kCorpus + "/summary.jsonl")) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  std::vector<std::string> written;
  // Keyed by the path of the written file, because the reader's results are looked up by that path
  // after the loop.
  std::map<std::string, Expected> expectedByWritten;
  // The process id keeps test processes running at the same time from writing over each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("qor_opennurbs_rt_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Expected& e : summary()) {
    if (e.version < 2 || e.version >= 60) continue;
    SCOPED_TRACE(e.file);
    ONX_Model original;
    ASSERT_TRUE(original.Read((kCorpus + "/" + e.file).c_str()));
    // Written in the version it was read in, since objects kept raw are left out when the chunk
    // layout changes, and the sizes compared below would then differ.
    const std::vector<unsigned char> bytes = writeToMemory(original, original.m_3dm_file_version);
    ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
    ONX_Model copy;
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.m_crc_error_count, 0);
    EXPECT_EQ(copy.m_3dm_file_version, original.m_3dm_file_version);
    EXPECT_EQ(copy.m_settings.m_ModelUnitsAndTolerances.m_unit_system,
              original.m_settings.m_ModelUnitsAndTolerances.m_unit_system);
    ASSERT_EQ(copy.m_layer_table.size(), original.m_layer_table.size());
    for (size_t i = 0; i < copy.m_layer_table.size(); ++i)
      EXPECT_EQ(copy.m_layer_table[i]->Name(), original.m_layer_table[i]->Name());
    // Works on pointers to members, so one loop covers both models. The tables listed must all
    // have the same type for the braced list to compile.
    for (auto table : {&ONX_Model::m_bitmap_table, &ONX_Model::m_texture_mapping_table, &ONX_Model::m_material_table,
                       &ONX_Model::m_linetype_table, &ONX_Model::m_group_table, &ONX_Model::m_light_table,
                       &ONX_Model::m_hatch_pattern_table, &ONX_Model::m_idef_table, &ONX_Model::m_history_record_table})
      expectSameRawTable(original.*table, copy.*table);
    ASSERT_EQ(copy.m_object_table.size(), original.m_object_table.size());
    for (size_t i = 0; i < copy.m_object_table.size(); ++i) {
      const ON_Object* a = original.m_object_table[i].m_object.get();
      const ON_Object* b = copy.m_object_table[i].m_object.get();
      EXPECT_EQ(a->ModelObjectClassUuid(), b->ModelObjectClassUuid());
      EXPECT_EQ(copy.m_object_table[i].m_attributes.m_uuid, original.m_object_table[i].m_attributes.m_uuid);
      // Only raw objects can be compared by their stored bytes. For the parsed ones this loop
      // checks class and id, and the second writing further down covers their contents.
      if (const auto* raw = ON_UnknownObject::Cast(a)) {
        const auto* rawCopy = ON_UnknownObject::Cast(b);
        ASSERT_NE(rawCopy, nullptr);
        EXPECT_TRUE(raw->m_data == rawCopy->m_data) << "object " << i;
      }
    }
    ASSERT_EQ(copy.m_userdata_table.size(), original.m_userdata_table.size());
    for (size_t i = 0; i < copy.m_userdata_table.size(); ++i)
      EXPECT_TRUE(copy.m_userdata_table[i].m_goo == original.m_userdata_table[i].m_goo);
    // A second pass writes the same bytes.
    EXPECT_TRUE(writeToMemory(copy, copy.m_3dm_file_version) == bytes);

    // The folder is dropped, so file names must be unique across the corpus: V2/a.3dm and V4/a.3dm
    // would both become a.3dm here.
    const std::string path = (dir / std::filesystem::path(e.file).filename()).string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the reader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    written.push_back(path);
    expectedByWritten[path] = e;
  }
  // The skip comes after the loop on purpose of order: the checks inside the library have run by
  // then, with or without the reader.
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(written);
  for (const auto& path : written) {
    SCOPED_TRACE(path);
    const IndependentReading& r = readings[path];
    const Expected& e = expectedByWritten[path];
    ASSERT_TRUE(r.readable);
    EXPECT_EQ(r.version, std::to_string(e.version));
    EXPECT_EQ(static_cast<int>(r.layers.size()), e.layers);
    std::map<std::string, int> counts;
    // The class name runs from position 7 to the next space. In "OBJECT Brep 5" that space is at
    // 11, so 4 characters, "Brep", are taken. Without a further space the length is clipped to the
    // rest of the line.
    for (const auto& line : r.lines)
      if (line.rfind("OBJECT ", 0) == 0) counts[line.substr(7, line.find(' ', 7) - 7)]++;
    EXPECT_EQ(counts, e.counts);
  }
}

TEST(ThreeDmCorpus, NotesAndCommentComeThrough) {
  const std::string path = kCorpus + "/V2/v2_Flow1.3dm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  ONX_Model model;
  ASSERT_TRUE(model.Read(path.c_str()));
  // rfind with start 0 can match only at the very beginning, so this tests for a prefix.
  EXPECT_EQ(model.m_properties.m_Notes.m_notes.rfind(L"Using the Flow command", 0), 0u);
  EXPECT_TRUE(model.m_properties.m_Notes.m_bVisible);
  EXPECT_FALSE(model.m_sStartSectionComments.empty());
  EXPECT_EQ(model.m_settings.m_ModelUnitsAndTolerances.m_absolute_tolerance, 0.01);
  // Notes written again read back the same.  Written in the other chunk
  // layout, the objects kept as read are left out.
  model.m_properties.m_Notes.m_notes = L"Zwei Kr\u00e4he \U0001F426";
  ON_WriteMemoryArchive out;
  // Write reports here how many items it could not put into the requested version.
  int leftOut = 0;
  ASSERT_TRUE(model.Write(out, 50, nullptr, &leftOut));
  size_t kept = 0;
  for (const auto& mo : model.m_object_table) kept += ON_UnknownObject::Cast(mo.m_object.get()) ? 1 : 0;
  // Without at least one raw object the checks on what is left out would prove nothing.
  EXPECT_GT(kept, 0u);
  // At least, not exactly: the number may include more than the raw objects. The exact loss in the
  // object table is checked on the model read back.
  EXPECT_GE(leftOut, static_cast<int>(kept));
  ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
  ONX_Model back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back.m_properties.m_Notes.m_notes, model.m_properties.m_Notes.m_notes);
  EXPECT_EQ(back.m_properties.m_Notes.m_window_right, model.m_properties.m_Notes.m_window_right);
  EXPECT_EQ(back.m_object_table.size(), model.m_object_table.size() - kept);
  EXPECT_EQ(back.m_crc_error_count, 0);
}

TEST(ThreeDmCorpus, DimensionStylesTakeANewIndex) {
  const std::string path = kCorpus + "/V4/v4_example_file.3dm";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
  ONX_Model model;
  ASSERT_TRUE(model.Read(path.c_str()));
  ASSERT_FALSE(model.m_dimstyle_table.empty());
  model.m_dimstyle_table[0]->SetIndex(7);
  ON_WriteMemoryArchive out;
  // Starts at -1 so that the 0 expected below can only come from Write.
  int leftOut = -1;
  ASSERT_TRUE(model.Write(out, 4, nullptr, &leftOut));
  EXPECT_EQ(leftOut, 0);
  ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
  ONX_Model back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_EQ(back.m_crc_error_count, 0);
  ASSERT_EQ(back.m_dimstyle_table.size(), model.m_dimstyle_table.size());
  EXPECT_EQ(back.m_dimstyle_table[0]->Index(), 7);
  EXPECT_EQ(back.m_dimstyle_table[0]->m_dimstyle_name, model.m_dimstyle_table[0]->m_dimstyle_name);
}

// A layer changed after reading keeps everything else of its record: id,
// parent, line type, plot colour and weight, visibility, lock and the parts
// kept unread, in each record layout of the corpus and in the chunk layout
// it came from or the other one.
TEST(ThreeDmCorpus, ChangedLayersKeepTheirOtherProperties) {
  // Two files appear twice, v5_dril.3dm with 50 and 5 and v4_example_file.3dm with 4 and 50, so
  // the same layers are written in both layouts.
  const struct {
    const char* file;
    int writeVersion;
  } cases[] = {{"/V2/v2_23_points.3dm", 2},      {"/V2/v2_my_brep.3dm", 2}, {"/V3/v3_Camera.3dm", 3},
               {"/V4/v4_example_file.3dm", 4}, {"/V4/v4_DinerMug.3dm", 4}, {"/V5/v5_dril.3dm", 50},
               {"/V5/v5_dril.3dm", 5},         {"/V4/v4_example_file.3dm", 50}};
  std::vector<std::string> written;
  // Runs parallel to written: entry i holds the expected layer lines of file i, so both must be
  // appended to together.
  std::vector<std::vector<std::string>> wantLayers;
  const auto dir = std::filesystem::temp_directory_path() / ("qor_3dm_layers_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    const std::string path = kCorpus + c.file;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no 3DM file " << path;
    SCOPED_TRACE(std::string(c.file) + " as " + std::to_string(c.writeVersion));
    ONX_Model model;
    ASSERT_TRUE(model.Read(path.c_str()));
    ASSERT_FALSE(model.m_layer_table.empty());
    std::vector<ON_Layer> before;
    std::vector<std::string> names;
    for (auto& layer : model.m_layer_table) {
      // The copy must be taken before the setters below, as it is the reference for the properties
      // that should not change.
      before.push_back(*layer);
      layer->SetLayerName((std::wstring(layer->Name().c_str()) + L" changed").c_str());
      layer->SetColor(ON_Color(1, 2, 3));
      // Narrows one wide character to one char, which gives the right text for ASCII names.
      const std::string name(layer->Name().begin(), layer->Name().end());
      // The reader makes up ids for layers stored without one.
      names.push_back(name + " 1 2 3 " + (layer->m_layer_id == ON_nil_uuid ? "" : ON_UuidToString(layer->m_layer_id)));
    }
    ON_WriteMemoryArchive out;
    ASSERT_TRUE(model.Write(out, c.writeVersion));
    ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
    ONX_Model back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.m_crc_error_count, 0);
    ASSERT_EQ(back.m_layer_table.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      const ON_Layer &a = before[i], &b = *back.m_layer_table[i];
      // Name and colour are compared with the changed values; the checks from the layer id on use
      // the copy made before the change.
      EXPECT_EQ(b.Name(), model.m_layer_table[i]->Name());
      EXPECT_EQ(b.Color().m_color, ON_Color(1, 2, 3).m_color);
      EXPECT_EQ(b.m_layer_id, a.m_layer_id);
      EXPECT_EQ(b.m_parent_layer_id, a.m_parent_layer_id);
      EXPECT_EQ(b.m_display_material_id, a.m_display_material_id);
      EXPECT_EQ(b.LayerIndex(), a.LayerIndex());
      EXPECT_EQ(b.m_linetype_index, a.m_linetype_index);
      EXPECT_EQ(b.m_material_index, a.m_material_index);
      EXPECT_EQ(b.m_iges_level, a.m_iges_level);
      EXPECT_EQ(b.m_plot_color.m_color, a.m_plot_color.m_color);
      EXPECT_EQ(b.m_plot_weight_mm, a.m_plot_weight_mm);
      EXPECT_EQ(b.IsVisible(), a.IsVisible());
      EXPECT_EQ(b.IsLocked(), a.IsLocked());
    }
    // Written again unchanged, the new records stay as they are.
    ON_WriteMemoryArchive again;
    ASSERT_TRUE(back.Write(again, c.writeVersion));
    EXPECT_TRUE(again.Bytes() == out.Bytes());
    // Numbered by position, layers_0.3dm first, because the cases repeat file names and the later
    // one would replace the earlier.
    const std::string file = (dir / ("layers_" + std::to_string(written.size()) + ".3dm")).string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size());
    written.push_back(file);
    wantLayers.push_back(names);
  }
  if (IndependentReader::ModuleDir().empty()) GTEST_SKIP() << IndependentReader::Why();
  auto readings = IndependentReader::Read(written);
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i]);
    ASSERT_TRUE(readings[written[i]].readable);
    const auto& got = readings[written[i]].layers;
    ASSERT_EQ(got.size(), wantLayers[i].size());
    // Compares a prefix only, so the reader may add more after the id, or an id of its own where
    // none was stored.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].rfind(wantLayers[i][k], 0), 0u) << got[k];
  }
}
