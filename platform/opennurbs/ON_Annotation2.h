#pragma once
// Annotations: linear, aligned, radial, angular and ordinate dimensions,
// leaders and text blocks.  Each lies in a plane and is defined by 2D points
// of that plane; it carries a text, a text height and the index of its
// dimension style (of its font for text blocks).
#include <vector>

#include "platform/opennurbs/ON_2dPoint.h"
#include "platform/opennurbs/ON_Geometry.h"

namespace ON {
enum eAnnotationType : int {
  dtNothing = 0,
  dtDimLinear = 1,
  dtDimAligned = 2,
  dtDimAngular = 3,
  dtDimDiameter = 4,
  dtDimRadius = 5,
  dtLeader = 6,
  dtTextBlock = 7,
  dtDimOrdinate = 8,
};
}  // namespace ON

class ON_Annotation2 : public ON_Geometry {
public:
  static ON_Annotation2* Cast(ON_Object* p) { return dynamic_cast<ON_Annotation2*>(p); }
  static const ON_Annotation2* Cast(const ON_Object* p) { return dynamic_cast<const ON_Annotation2*>(p); }

  ON::object_type ObjectType() const override { return ON::annotation_object; }
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  // Scales the plane's origin, the points and the text height about the
  // world origin.
  bool Scale(double s) override;
  // Box of the plane's origin and the points (the text's extent needs its
  // font and is not included).
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;

  ON::eAnnotationType Type() const { return m_type; }
  void SetType(ON::eAnnotationType type) { m_type = type; }
  const ON_Plane& Plane() const { return m_plane; }
  void SetPlane(const ON_Plane& plane) { m_plane = plane; }
  int PointCount() const { return static_cast<int>(m_points.size()); }
  void SetPointCount(int count) { m_points.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  // The origin for an index outside the points.
  ON_2dPoint Point(int i) const;
  bool SetPoint(int i, const ON_2dPoint& p);
  // A point in world coordinates.
  ON_3dPoint Point3d(int i) const;
  const ON_wString& TextValue() const { return m_usertext; }
  void SetTextValue(const ON_wString& text) { m_usertext = text; }
  bool UserPositionedText() const { return m_userpositionedtext; }
  void SetUserPositionedText(bool b) { m_userpositionedtext = b; }
  // Dimension-style index; a text block keeps its font index here.
  int Index() const { return m_index; }
  void SetIndex(int index) { m_index = index; }
  double Height() const { return m_textheight; }
  void SetHeight(double height) { m_textheight = height; }
  int TextDisplayMode() const { return m_textdisplaymode; }
  void SetTextDisplayMode(int mode) { m_textdisplaymode = mode; }
  // Bits 0x10001 … 0x40004: row (bottom, middle, top) and column (left,
  // centre, right) of the text's anchor.
  unsigned Justification() const { return m_justification; }
  void SetJustification(unsigned justification) { m_justification = justification; }
  bool AnnotativeScaling() const { return m_annotative_scale; }
  void SetAnnotativeScaling(bool b) { m_annotative_scale = b; }

  ON::eAnnotationType m_type = ON::dtNothing;
  int m_textdisplaymode = 2;
  ON_Plane m_plane;
  std::vector<ON_2dPoint> m_points;
  ON_wString m_usertext;
  bool m_userpositionedtext = false;
  int m_index = 0;
  double m_textheight = 1.0;
  unsigned m_justification = 0;
  bool m_annotative_scale = true;
  // A second text of the record (empty in every file seen); kept as read.
  ON_wString m_unparsed_text;

protected:
  ON_Annotation2() = default;
  // True when the stored type belongs to this class.
  virtual bool IsKindType(int type) const = 0;
  // Fields a class stores after the common ones, in its record version.
  virtual bool ReadKindFields(ON_BinaryArchive&, int /*minor*/) { return true; }
  virtual bool WriteKindFields(ON_BinaryArchive&, int /*minor*/) const { return true; }
  // Minor version of the class's own record written for new objects.
  virtual int KindMinorVersion() const { return 0; }
  // True when the class wraps its record in chunks in archives before
  // version 50 too.
  virtual bool ChunkedInOlderArchives() const { return false; }
  // False when no layout of the class is known for the archive: a record
  // then goes only into an archive of the kind it was read from.
  virtual bool HasLayoutFor(const ON_BinaryArchive&) const { return true; }

private:
  bool ReadCommon(ON_BinaryArchive& archive);
  bool ReadCommonFields(ON_BinaryArchive& archive, int minor);
  bool WriteCommonFields(ON_BinaryArchive& archive, int minor) const;
  bool WriteCommon(ON_BinaryArchive& archive, int minor) const;
  bool ReadRecord(ON_BinaryArchive& archive);

  // The layout of a record.  Archives before version 5 store the common
  // fields after a version byte with the class's fields right after them
  // (ordinate dimensions wrap both in chunks); later ones put the common
  // fields into a chunk of their own inside the class's chunk, with the
  // justification and the annotative-scaling flag.  A record is written
  // back in the layout it was read in when the archive is of the same kind
  // (before 5, 5 up to 50, from 50 on); otherwise in the archive's standard
  // layout.
  struct Layout {
    bool chunked = true;
    int kind_minor = 0;
    int common_minor = 2;  // 0 stores a version byte inside the chunk
  };
  Layout StandardLayout(const ON_BinaryArchive& archive) const;
  Layout m_read_layout;
  int m_read_3dm_version = 0;  // 0: not read from an archive
};

class ON_LinearDimension2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_LinearDimension2)
public:
  ON_LinearDimension2();
  // Points: the first definition point, the dimension line's end above it,
  // the second definition point, the line's end above that, and the text
  // point.

protected:
  bool IsKindType(int type) const override { return type == ON::dtDimLinear || type == ON::dtDimAligned; }
};

class ON_RadialDimension2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_RadialDimension2)
public:
  ON_RadialDimension2();
  // Points: centre, point on the circle, the dimension line's end and its
  // knee.

protected:
  bool IsKindType(int type) const override { return type == ON::dtDimDiameter || type == ON::dtDimRadius; }
};

class ON_AngularDimension2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_AngularDimension2)
public:
  ON_AngularDimension2();
  bool Scale(double s) override;
  // The angle in radians and the radius of the dimension's arc.
  double Angle() const { return m_angle; }
  void SetAngle(double angle) { m_angle = angle; }
  double Radius() const { return m_radius; }
  void SetRadius(double radius) { m_radius = radius; }

  double m_angle = 0.0;
  double m_radius = 1.0;

protected:
  bool IsKindType(int type) const override { return type == ON::dtDimAngular; }
  bool ReadKindFields(ON_BinaryArchive& archive, int minor) override;
  bool WriteKindFields(ON_BinaryArchive& archive, int minor) const override;
};

class ON_OrdinateDimension2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_OrdinateDimension2)
public:
  ON_OrdinateDimension2();
  bool Scale(double s) override;
  // Axis measured: -1 from the points, 0 x, 1 y.
  int m_direction = -1;
  // Offsets of the leader's two kinks; unset values mean the defaults.
  double m_kink_offset_0;
  double m_kink_offset_1;

protected:
  bool IsKindType(int type) const override { return type == ON::dtDimOrdinate; }
  bool ReadKindFields(ON_BinaryArchive& archive, int minor) override;
  bool WriteKindFields(ON_BinaryArchive& archive, int minor) const override;
  int KindMinorVersion() const override { return 1; }
  bool ChunkedInOlderArchives() const override { return true; }
  // Archives from version 5 on seen so far hold no ordinate dimension, and
  // other readers take neither the older layout nor one guessed from the
  // other classes there: they lose every object after it.
  bool HasLayoutFor(const ON_BinaryArchive& archive) const override;
};

class ON_Leader2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_Leader2)
public:
  ON_Leader2();
  // Points: the arrow's tip first, then the leader's vertices.

protected:
  bool IsKindType(int type) const override { return type == ON::dtLeader; }
};

class ON_TextEntity2 : public ON_Annotation2 {
  ON_OBJECT_DECLARE(ON_TextEntity2)
public:
  ON_TextEntity2();
  // A text block names its font, not a dimension style, by its index.
  int FontIndex() const { return m_index; }
  void SetFontIndex(int index) { m_index = index; }

protected:
  bool IsKindType(int type) const override { return type == ON::dtTextBlock; }
};
