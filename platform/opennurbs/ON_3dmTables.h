#pragma once
// Records of the model tables the system reads: fonts, dimension styles and
// groups (layers have their own header).  A record read from a file keeps its bytes and is
// written back unchanged while its fields hold the values read.
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_Object.h"

// The bytes of a table record as read, with the archive layout they use.
struct ON_KeptRecord {
  std::vector<unsigned char> bytes;
  int archive_3dm_version = 0;
  bool Usable(const ON_BinaryArchive& archive) const;
  bool Keep(ON_BinaryArchive& archive, uint64_t start);
};

// True when the object, written again into an archive of the reading
// archive's version, gives exactly the class-data bytes from start to the
// end of the open chunk, its CRC included.  Reading moves to that end.
bool ON_WritesAsStored(ON_BinaryArchive& archive, uint64_t start, const ON_Object& object);

// A font (text style) record.  A font read from a file is written back as
// read while its fields keep the values read.
class ON_Font : public ON_Object {
  ON_OBJECT_DECLARE(ON_Font)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  int FontIndex() const { return m_font_index; }
  void SetFontIndex(int index) { m_font_index = index; }
  const ON_wString& FontName() const { return m_font_name; }
  const ON_wString& FontFaceName() const { return m_font_face_name; }
  int FontWeight() const { return m_font_weight; }
  bool IsItalic() const { return m_font_italic; }
  bool IsUnderlined() const { return m_font_underlined; }
  double LinefeedRatio() const { return m_linefeed_ratio; }

  // Longest face name the record holds, in UTF-16 units.
  static constexpr int kFaceNameCapacity = 64;

  int m_font_index = -1;
  ON_wString m_font_name;
  ON_wString m_font_face_name{L"Arial"};
  int m_font_weight = 400;
  bool m_font_italic = false;
  bool m_font_underlined = false;
  double m_linefeed_ratio = 1.6;
  ON_UUID m_font_id = ON_nil_uuid;

private:
  struct Fields {
    int index = 0, weight = 0;
    ON_wString name, face;
    bool italic = false, underlined = false;
    double linefeed = 0;
    ON_UUID id;
    bool operator==(const Fields&) const = default;
  };
  Fields Snapshot() const;
  ON_KeptRecord m_kept;
  Fields m_kept_fields;
};

// A dimension style.  Its leading fields are read; a style read from a
// file keeps the rest of its record and writes it back after them.
class ON_DimStyle : public ON_Object {
  ON_OBJECT_DECLARE(ON_DimStyle)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  int Index() const { return m_dimstyle_index; }
  void SetIndex(int index) { m_dimstyle_index = index; }
  int FontIndex() const { return m_fontindex; }
  void SetFontIndex(int index) { m_fontindex = index; }
  const ON_wString& Name() const { return m_dimstyle_name; }
  // True when every field read and written here is equal.
  bool CompareFields(const ON_DimStyle& other) const;

  int m_dimstyle_index = -1;
  ON_wString m_dimstyle_name;
  double m_extextension = 0.5;
  double m_extoffset = 0.5;
  double m_arrowsize = 1.0;
  double m_centermark = 0.5;
  double m_textgap = 0.25;
  double m_textheight = 1.0;
  int m_textalignment = 2;  // above the dimension line
  int m_arrowtype = 0;
  int m_angularunits = 0;
  int m_lengthformat = 0;  // 0 decimal, 2 feet and inches
  int m_angleformat = 0;
  int m_lengthresolution = 2;
  int m_angleresolution = 2;
  int m_fontindex = 0;

private:
  bool WriteFields(ON_BinaryArchive& archive, int minor) const;
  // Bytes of the record after the fields above, with the record's CRC.
  ON_KeptRecord m_kept;
  int m_kept_minor = 0;
  std::shared_ptr<const ON_DimStyle> m_as_read;
};

class ON_Group : public ON_Object {
  ON_OBJECT_DECLARE(ON_Group)
public:
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  int m_group_index = -1;

private:
  ON_KeptRecord m_kept;
};
