#pragma once
// A profile swept along a straight path: the profile lies in the plane
// through the path's start, perpendicular to the path, with its y axis the
// up direction; optionally capped at both ends.
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_KeptFields.h"

class ON_Brep;

class ON_Extrusion : public ON_Surface {
  ON_OBJECT_DECLARE(ON_Extrusion)
public:
  ON_Extrusion() = default;
  ON_Extrusion(const ON_Extrusion& other);
  ON_Extrusion& operator=(const ON_Extrusion& other);
  ON::object_type ObjectType() const override { return ON::extrusion_object; }
  // An extrusion read from a file is written back as read while its fields
  // keep the values read.
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  // First parameter along the profile, second along the path (the other way
  // round when transposed).
  ON_Interval Domain(int dir) const override;
  bool Evaluate(double s, double t, double* point) const override;
  // Box of the B-rep form (of the profile swept along the path when the
  // form cannot be made).
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;

  // Profile plane: origin at the path's start, z along the path, y up.
  bool GetProfilePlane(ON_Plane& plane) const;
  // The profiles: the segments of a polycurve when there are several,
  // else the profile itself.
  int ProfileCount() const { return m_profile_count; }
  const ON_Curve* Profile(int i) const;
  // A new B-rep of the side faces and caps (caller owns); mitered ends cut
  // it in their planes.  Null for profiles that are not closed where caps
  // are asked for, and for miters (unit normals in the profile plane's
  // coordinates) within a thousandth of lying along the path.
  ON_Brep* BrepForm() const;

  std::unique_ptr<ON_Curve> m_profile;  // in the profile plane's coordinates
  ON_3dPoint m_path_from, m_path_to;
  ON_Interval m_t{0, 1};  // part of the path used
  ON_3dVector m_up{0, 1, 0};
  bool m_bHaveN[2] = {false, false};  // mitered ends
  ON_3dVector m_N[2];
  ON_Interval m_path_domain{0, 1};
  bool m_bTransposed = false;
  int m_profile_count = 0;
  bool m_bCap[2] = {false, false};

private:
  bool WriteFields(ON_BinaryArchive& archive) const;
  uint64_t FieldsFingerprint(int archive_3dm_version) const;
  int m_minor_version = 2;
  std::vector<unsigned char> m_later;  // fields of a later minor version, as read
  ON_KeptRecord m_kept;
  ON_KeptFingerprint m_kept_fingerprint;
};
