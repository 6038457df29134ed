#include "platform/opennurbs/ONX_Model.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Tcodes.h"

namespace {

ONX_Model_RawTable rawTable(unsigned typecode) {
  ONX_Model_RawTable t;
  t.m_typecode = typecode;
  return t;
}

void readRawTable(ON_BinaryArchive& a, ONX_Model_RawTable& t) {
  t.m_present = false;
  t.m_records.clear();
  t.m_3dm_version = a.Archive3dmVersion();
  if (!a.BeginRead3dmTable(t.m_typecode)) return;
  t.m_present = true;
  while (a.BytesLeftInChunk() > 0) {
    unsigned code = 0;
    int64_t v = 0;
    if (!a.PeekAt3dmChunkType(&code, &v) || code == ON_Tcode::ENDOFTABLE) break;
    ON_3dmRawRecord r;
    if (!a.ReadRawChunk(&r.typecode, r.body)) break;
    t.m_records.push_back(std::move(r));
  }
  a.EndRead3dmTable(t.m_typecode);
}

bool sameLayout(int version, const ON_BinaryArchive& a) {
  return version >= 2 && (version >= 50) == (a.Archive3dmVersion() >= 50);
}

// Where a left-out item is named: its kind and its index.
using LeftOut = std::function<void(const std::string& what)>;

bool writeRawTable(ON_BinaryArchive& a, const ONX_Model_RawTable& t, const char* kind, const LeftOut& leave) {
  bool ok = a.BeginWrite3dmTable(t.m_typecode);
  // Records keep the chunk layout of the file they came from.
  const bool fits = sameLayout(t.m_3dm_version, a);
  const bool rewriteLights =
      t.m_typecode == ON_Tcode::LIGHT_TABLE && t.m_3dm_version < 5 && a.Archive3dmVersion() >= 5;
  for (size_t i = 0; ok && i < t.m_records.size(); ++i) {
    const ON_3dmRawRecord& r = t.m_records[i];
    bool written = false;
    if (fits && rewriteLights && r.typecode == ON_Tcode::LIGHT_RECORD)
      written = a.Write3dmLightRecordInOwnLayout(r, t.m_3dm_version);
    else if (fits)
      written = ok = a.WriteRawChunk(r.typecode, r.body);
    if (!written)
      leave(std::string(kind) + " " + std::to_string(i) + ": a record of a version " +
            std::to_string(t.m_3dm_version) + " archive that does not fit a version " +
            std::to_string(a.Archive3dmVersion()) + " archive");
  }
  return a.EndWrite3dmTable(t.m_typecode) && ok;
}

template <typename T, typename ReadFn>
void readTable(ON_BinaryArchive& a, unsigned typecode, std::vector<std::unique_ptr<T>>& out, ReadFn read) {
  out.clear();
  if (!a.BeginRead3dmTable(typecode)) return;
  for (;;) {
    T* record = nullptr;
    const uint64_t before = a.CurrentPosition();
    int rc = read(&record);
    if (rc == 0) break;
    if (rc < 0 || !record) {
      delete record;
      // A record that cannot even be skipped ends the table.
      if (a.BytesLeftInChunk() == 0 || a.CurrentPosition() == before) break;
      // A damaged record takes its place as a default one.
      record = new T();
    }
    out.emplace_back(record);
  }
  a.EndRead3dmTable(typecode);
}

}  // namespace

ONX_Model::ONX_Model() { Destroy(); }

void ONX_Model::ReadRawTable(ON_BinaryArchive& archive, ONX_Model_RawTable& table) { readRawTable(archive, table); }

bool ONX_Model::WriteRawTable(ON_BinaryArchive& archive, const ONX_Model_RawTable& table, const char* kind,
                              std::vector<std::string>* log) {
  return writeRawTable(archive, table, kind, [&](const std::string& what) {
    if (log) log->push_back(what + " left out");
  });
}

void ONX_Model::Destroy() {
  m_3dm_file_version = 0;
  m_3dm_opennurbs_version = 0;
  m_sStartSectionComments.clear();
  m_properties = ON_3dmProperties();
  m_settings = ON_3dmSettings();
  m_bitmap_table = rawTable(ON_Tcode::BITMAP_TABLE);
  m_texture_mapping_table = rawTable(ON_Tcode::TEXTURE_MAPPING_TABLE);
  m_material_table = rawTable(ON_Tcode::MATERIAL_TABLE);
  m_linetype_table = rawTable(ON_Tcode::LINETYPE_TABLE);
  m_group_table = rawTable(ON_Tcode::GROUP_TABLE);
  m_light_table = rawTable(ON_Tcode::LIGHT_TABLE);
  m_hatch_pattern_table = rawTable(ON_Tcode::HATCHPATTERN_TABLE);
  m_idef_table = rawTable(ON_Tcode::INSTANCE_DEFINITION_TABLE);
  m_history_record_table = rawTable(ON_Tcode::HISTORYRECORD_TABLE);
  m_layer_table.clear();
  m_font_table.clear();
  m_dimstyle_table.clear();
  m_object_table.clear();
  m_userdata_table.clear();
  m_damaged_object_count = 0;
  m_crc_error_count = 0;
  m_partial_read_count = 0;
  m_version_error = false;
}

bool ONX_Model::Read(ON_BinaryArchive& a) {
  Destroy();
  if (!a.Read3dmStartSection(&m_3dm_file_version, m_sStartSectionComments)) return false;
  if (m_3dm_file_version >= 60) {
    m_version_error = true;
    return false;
  }
  if (m_3dm_file_version < 2) return ReadV1(a);
  if (!a.Read3dmProperties(m_properties)) return false;
  m_3dm_opennurbs_version = a.ArchiveOpenNURBSVersion();
  if (!a.Read3dmSettings(m_settings)) return false;
  readRawTable(a, m_bitmap_table);
  readRawTable(a, m_texture_mapping_table);
  readRawTable(a, m_material_table);
  readRawTable(a, m_linetype_table);
  readTable(a, ON_Tcode::LAYER_TABLE, m_layer_table, [&](ON_Layer** p) { return a.Read3dmLayer(p); });
  readRawTable(a, m_group_table);
  readTable(a, ON_Tcode::FONT_TABLE, m_font_table, [&](ON_Font** p) { return a.Read3dmFont(p); });
  readTable(a, ON_Tcode::DIMSTYLE_TABLE, m_dimstyle_table, [&](ON_DimStyle** p) { return a.Read3dmDimStyle(p); });
  for (size_t i = 0; i < m_font_table.size(); ++i) m_font_table[i]->SetFontIndex(static_cast<int>(i));
  readRawTable(a, m_light_table);
  readRawTable(a, m_hatch_pattern_table);
  readRawTable(a, m_idef_table);
  if (a.BeginRead3dmObjectTable()) {
    for (;;) {
      ONX_Model_Object mo;
      ON_Object* object = nullptr;
      const uint64_t before = a.CurrentPosition();
      int rc = a.Read3dmObject(&object, &mo.m_attributes);
      if (rc == 0) break;
      if (rc < 0) {
        ++m_damaged_object_count;
        if (a.BytesLeftInChunk() == 0 || a.CurrentPosition() == before) break;
        continue;
      }
      if (!object) continue;
      // Every object has an id of its own: one stored without (older
      // writers left some nil) gets a fresh one.
      if (ON_UuidIsNil(mo.m_attributes.m_uuid)) ON_CreateUuid(mo.m_attributes.m_uuid);
      mo.m_object.reset(object);
      m_object_table.push_back(std::move(mo));
    }
    a.EndRead3dmObjectTable();
  }
  readRawTable(a, m_history_record_table);
  // User tables: skip anything else up to them.
  for (;;) {
    unsigned t = 0;
    int64_t v = 0;
    if (!a.PeekAt3dmChunkType(&t, &v) || t == ON_Tcode::ENDOFFILE || t == ON_Tcode::ENDOFFILE_GOO) break;
    if (t != ON_Tcode::USER_TABLE) {
      if (!a.BeginRead3dmChunk(&t, &v) || !a.EndRead3dmChunk()) break;
      continue;
    }
    ONX_Model_UserData ud;
    bool goo = false;
    if (!a.BeginRead3dmUserTable(ud.m_uuid, &goo, &ud.m_usertable_3dm_version, &ud.m_usertable_opennurbs_version))
      break;
    ud.m_usertable_3dm_version = a.Archive3dmVersion();
    if (a.Read3dmAnonymousUserTable(ud.m_usertable_3dm_version, ud.m_usertable_opennurbs_version, ud.m_goo))
      m_userdata_table.push_back(std::move(ud));
    if (!a.EndRead3dmUserTable()) break;
  }
  m_crc_error_count = a.BadCRCCount();
  m_partial_read_count = a.PartialReadCount();
  return true;
}

bool ONX_Model::Read(const char* path) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  bool ok;
  {
    ON_BinaryFile file(ON::read3dm, fp);
    ok = Read(file);
  }
  std::fclose(fp);
  return ok;
}

bool ONX_Model::Write(ON_BinaryArchive& a, int version, const char* comment, int* left_out,
                      std::vector<std::string>* log) const {
  int dropped = 0;
  const LeftOut leave = [&](const std::string& what) {
    ++dropped;
    if (log) log->push_back(what + " left out");
  };
  // Records a table writer refuses (kept bytes of another layout) are left out.
  auto record = [&](bool written, const char* kind, size_t index, const ON_Object& object) {
    if (written) return;
    const ON_ClassId* cls = ON_ClassId::ClassId(object.ModelObjectClassUuid());
    leave(std::string(kind) + " " + std::to_string(index) + " (" + (cls ? cls->ClassName() : "class") + " " +
          ON_UuidToString(object.ModelObjectClassUuid()) + ")");
  };
  bool ok = a.Write3dmStartSection(version, comment ? comment : "");
  ok = ok && a.Write3dmProperties(m_properties) && a.Write3dmSettings(m_settings);
  ok = ok && writeRawTable(a, m_bitmap_table, "bitmap", leave);
  if (version >= 4) ok = ok && writeRawTable(a, m_texture_mapping_table, "texture mapping", leave);
  ok = ok && writeRawTable(a, m_material_table, "material", leave);
  if (version >= 4) ok = ok && writeRawTable(a, m_linetype_table, "linetype", leave);
  ok = ok && a.BeginWrite3dmLayerTable();
  for (size_t i = 0; ok && i < m_layer_table.size(); ++i)
    record(a.Write3dmLayer(*m_layer_table[i]), "layer", i, *m_layer_table[i]);
  ok = ok && a.EndWrite3dmLayerTable();
  ok = ok && writeRawTable(a, m_group_table, "group", leave);
  if (version >= 3) {
    ok = ok && a.BeginWrite3dmFontTable();
    for (size_t i = 0; ok && i < m_font_table.size(); ++i)
      record(a.Write3dmFont(*m_font_table[i]), "font", i, *m_font_table[i]);
    ok = ok && a.EndWrite3dmFontTable() && a.BeginWrite3dmDimStyleTable();
    for (size_t i = 0; ok && i < m_dimstyle_table.size(); ++i)
      record(a.Write3dmDimStyle(*m_dimstyle_table[i]), "dimension style", i, *m_dimstyle_table[i]);
    ok = ok && a.EndWrite3dmDimStyleTable();
  }
  ok = ok && writeRawTable(a, m_light_table, "light", leave);
  if (version >= 4) ok = ok && writeRawTable(a, m_hatch_pattern_table, "hatch pattern", leave);
  if (version >= 3) ok = ok && writeRawTable(a, m_idef_table, "instance definition", leave);
  ok = ok && a.BeginWrite3dmObjectTable();
  for (size_t i = 0; ok && i < m_object_table.size(); ++i)
    if (const ON_Object* o = m_object_table[i].m_object.get())
      record(a.Write3dmObject(*o, &m_object_table[i].m_attributes), "object", i, *o);
  ok = ok && a.EndWrite3dmObjectTable();
  if (version >= 4) ok = ok && writeRawTable(a, m_history_record_table, "history record", leave);
  for (size_t i = 0; ok && i < m_userdata_table.size(); ++i) {
    const ONX_Model_UserData& ud = m_userdata_table[i];
    if (!a.Write3dmAnonymousUserTableRecord(ud.m_uuid, ud.m_usertable_3dm_version, ud.m_usertable_opennurbs_version,
                                            ud.m_goo))
      leave("user table " + std::to_string(i) + " (" + ON_UuidToString(ud.m_uuid) + ")");
  }
  if (left_out) *left_out = dropped;
  return ok && a.Write3dmEndMark();
}

bool ONX_Model::Write(const char* path, int version, const char* comment, int* left_out,
                      std::vector<std::string>* log) const {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return false;
  bool ok;
  {
    ON_BinaryFile file(ON::write3dm, fp);
    file.EnableMemoryBuffer(16384);
    ok = Write(file, version, comment, left_out, log);
  }
  return std::fclose(fp) == 0 && ok;
}
