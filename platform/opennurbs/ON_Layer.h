#pragma once
// A layer record.  A layer read from a file is written back as read while
// its fields hold the values read; a changed or new layer is written in the
// latest record layout, with what it kept of its record (rendering
// attributes and the fields after them) in place.
#include <vector>

#include "platform/opennurbs/ON_3dmTables.h"

class ON_Layer : public ON_Object {
  ON_OBJECT_DECLARE(ON_Layer)
public:
  ON::object_type ObjectType() const override { return ON::layer_object; }
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;

  int LayerIndex() const { return m_layer_index; }
  void SetLayerIndex(int index) { m_layer_index = index; }
  const ON_wString& Name() const { return m_name; }
  void SetLayerName(const wchar_t* name) { m_name = name ? name : L""; }
  ON_Color Color() const { return m_color; }
  void SetColor(ON_Color c) { m_color = c; }
  bool IsVisible() const { return m_mode != 1 && m_visible; }
  bool IsLocked() const { return m_mode == 2 || m_locked; }
  void SetVisible(bool visible) { m_visible = visible; if (visible && m_mode == 1) m_mode = 0; }
  void SetLocked(bool locked) {
    m_locked = locked;
    m_mode = locked ? 2 : (m_mode == 2 ? 0 : m_mode);
  }

  ON_UUID m_layer_id = ON_nil_uuid;
  ON_UUID m_parent_layer_id = ON_nil_uuid;
  ON_UUID m_display_material_id = ON_nil_uuid;
  int m_layer_index = 0;
  int m_linetype_index = -1;
  int m_material_index = -1;
  int m_iges_level = -1;
  ON_wString m_name;
  ON_Color m_color;
  ON_Color m_plot_color;
  double m_plot_weight_mm = 0.0;
  int m_mode = 0;  // 0 normal, 1 hidden, 2 locked
  bool m_visible = true;
  bool m_locked = false;

  // Layout written for changed and new layers (record version 1.8).
  static constexpr int kLatestMinor = 8;

private:
  struct Fields {
    ON_UUID id, parent, display_material;
    int index = 0, linetype = 0, material = 0, iges = 0, mode = 0;
    ON_wString name;
    uint32_t color = 0, plot_color = 0;
    double plot_weight = 0;
    bool visible = true, locked = false;
    bool operator==(const Fields&) const = default;
  };
  Fields Snapshot() const;
  // The flag, rendering attributes, display material and later bytes of
  // layouts 1.7 and on; false (and back where it started) when they do not read.
  bool ReadLaterFields(ON_BinaryArchive& archive, int minor);
  bool WriteFields(ON_BinaryArchive& archive, int minor) const;

  ON_KeptRecord m_kept;
  Fields m_kept_fields;
  int m_kept_minor = kLatestMinor;
  // Parts of the record this class does not interpret, written back in
  // place: an unused integer, the obsolete line style, a flag of layout 1.7
  // (1 in every file seen) and the rendering-attributes chunk (body with
  // its CRC, from an archive with the kept record's chunk layout), and the
  // bytes after the display material of later layouts.
  int m_obsolete = 0;
  unsigned char m_line_style[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  unsigned char m_flag = 1;
  std::vector<unsigned char> m_rendering_attributes;
  std::vector<unsigned char> m_later;
};
