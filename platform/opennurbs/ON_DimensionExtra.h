#pragma once
// Settings of a linear dimension that its record has no place for, kept as
// user data attached to the dimension: where its arrowheads sit and the
// scale applied to the distance it shows.
#include "platform/opennurbs/ON_Annotation2.h"
#include "platform/opennurbs/ON_Object.h"

class ON_DimensionExtra : public ON_UserData {
  ON_OBJECT_DECLARE(ON_DimensionExtra)
public:
  ON_DimensionExtra();
  bool Archive() const override { return true; }
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;

  // The record attached to the dimension; with create, a new one is attached
  // when it has none.  Null for a null dimension, or without a record when
  // create is false.
  static ON_DimensionExtra* DimensionExtension(ON_LinearDimension2* dimension, bool create);
  static const ON_DimensionExtra* DimensionExtension(const ON_LinearDimension2* dimension);

  // 0 arrowheads as the dimension style says, 1 inside, -1 outside the
  // extension lines.
  int ArrowPosition() const { return m_arrow_position; }
  void SetArrowPosition(int position) { m_arrow_position = position; }
  double DistanceScale() const { return m_distance_scale; }
  void SetDistanceScale(double scale) { m_distance_scale = scale; }

  // An id and a number the record stores before the distance scale (nil and
  // 0 in every file seen); kept as read.
  ON_UUID m_unparsed_uuid = ON_nil_uuid;
  int m_arrow_position = 0;
  int m_unparsed_int = 0;
  double m_distance_scale = 1.0;
};
