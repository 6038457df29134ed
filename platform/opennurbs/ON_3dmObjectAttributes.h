#pragma once
// Attributes of an object-table record: id, name, layer, colour, mode and
// the rest.  Records read from a file keep their bytes and are written back
// unchanged while the fields still hold the values read.
#include <vector>

#include "platform/opennurbs/ON_Object.h"

class ON_3dmObjectAttributes : public ON_Object {
  ON_OBJECT_DECLARE(ON_3dmObjectAttributes)
public:
  enum class ColorSource : unsigned char { color_from_layer = 0, color_from_object = 1, color_from_material = 2, color_from_parent = 3 };

  ON::object_mode Mode() const { return m_mode; }
  bool SetMode(ON::object_mode mode);
  bool IsVisible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }

  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  // The record's user-data chunk (object-table records keep it apart).
  bool ReadUserDataChunk(ON_BinaryArchive& archive);
  bool WriteUserDataChunk(ON_BinaryArchive& archive) const;

  ON_UUID m_uuid = ON_nil_uuid;
  ON_wString m_name;
  ON_wString m_url;
  int m_layer_index = 0;
  int m_linetype_index = -1;
  int m_material_index = -1;
  ON_Color m_color;
  ColorSource m_color_source = ColorSource::color_from_layer;
  int m_wire_density = 1;
  std::vector<int> m_group;

private:
  struct Fields {
    ON_UUID uuid;
    ON_wString name, url;
    int layer = 0, linetype = -1, material = -1, wire = 1;
    uint32_t color = 0;
    ColorSource source = ColorSource::color_from_layer;
    ON::object_mode mode = ON::object_mode::normal_object;
    bool visible = true;
    std::vector<int> group;
    bool operator==(const Fields&) const = default;
  };
  Fields Snapshot() const;
  bool ReadV1(ON_BinaryArchive& archive, int minor);
  bool ReadV2(ON_BinaryArchive& archive);
  bool WriteV1(ON_BinaryArchive& archive) const;

  ON::object_mode m_mode = ON::object_mode::normal_object;
  bool m_visible = true;
  // Bytes and values of the record as read, to write it back unchanged.
  std::vector<unsigned char> m_raw;
  int m_raw_3dm_version = 0;
  Fields m_raw_fields;
};
