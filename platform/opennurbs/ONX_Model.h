#pragma once
// A whole model file in memory: start section, properties, settings, the
// tables, the objects with their attributes and the user tables.  Tables
// the library does not interpret are kept as their records so that writing
// the model again keeps them.
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Layer.h"

class ON_BinaryArchive;

struct ONX_Model_Object {
  std::unique_ptr<ON_Object> m_object;
  ON_3dmObjectAttributes m_attributes;
};

struct ONX_Model_UserData {
  ON_UUID m_uuid = ON_nil_uuid;
  int m_usertable_3dm_version = 0;
  unsigned m_usertable_opennurbs_version = 0;
  std::vector<unsigned char> m_goo;
};

// A table kept as its records.
struct ONX_Model_RawTable {
  unsigned m_typecode = 0;
  bool m_present = false;
  int m_3dm_version = 0;
  std::vector<ON_3dmRawRecord> m_records;
};

class ONX_Model {
public:
  ONX_Model();
  void Destroy();

  // Reads a whole archive.  False when the archive is damaged before its
  // object table or its version is not readable (VersionError() then says so).
  bool Read(ON_BinaryArchive& archive);
  bool Read(const char* path);
  // Writes the model as a version 2, 3, 4, 5 or 50 archive.  Kept chunks
  // can only go into an archive with the chunk layout they came from
  // (versions 2-5 or 50); objects and records that cannot be written are
  // left out and counted in *left_out, and the rest is still written; log
  // gets a line naming each of them.
  bool Write(ON_BinaryArchive& archive, int version, const char* comment = nullptr, int* left_out = nullptr,
             std::vector<std::string>* log = nullptr) const;
  bool Write(const char* path, int version, const char* comment = nullptr, int* left_out = nullptr,
             std::vector<std::string>* log = nullptr) const;
  bool VersionError() const { return m_version_error; }
  // One table kept as its records, for readers that take a file table by
  // table: read (an absent table leaves m_present false), and written back
  // (records of another chunk layout are left out, each named in log).
  static void ReadRawTable(ON_BinaryArchive& archive, ONX_Model_RawTable& table);
  static bool WriteRawTable(ON_BinaryArchive& archive, const ONX_Model_RawTable& table, const char* kind,
                            std::vector<std::string>* log = nullptr);

  int m_3dm_file_version = 0;
  unsigned m_3dm_opennurbs_version = 0;
  ON_wString m_sStartSectionComments;
  ON_3dmProperties m_properties;
  ON_3dmSettings m_settings;

  ONX_Model_RawTable m_bitmap_table, m_texture_mapping_table, m_material_table, m_linetype_table, m_group_table,
      m_light_table, m_hatch_pattern_table, m_idef_table, m_history_record_table;
  std::vector<std::unique_ptr<ON_Layer>> m_layer_table;
  std::vector<std::unique_ptr<ON_Font>> m_font_table;
  std::vector<std::unique_ptr<ON_DimStyle>> m_dimstyle_table;
  std::vector<ONX_Model_Object> m_object_table;
  std::vector<ONX_Model_UserData> m_userdata_table;

  // Objects whose records could not be read.
  int m_damaged_object_count = 0;
  // Chunks whose CRC did not match, and known objects read only in part.
  int m_crc_error_count = 0;
  int m_partial_read_count = 0;

private:
  bool ReadV1(ON_BinaryArchive& archive);
  bool m_version_error = false;
};
