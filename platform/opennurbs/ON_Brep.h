#pragma once
// Boundary representations: surfaces, 2D trim curves and 3D edge curves
// shared by index, and the vertices, edges, trims, loops and faces that
// tie them together.
#include <vector>

#include "platform/opennurbs/ON_Geometry.h"

// The value files store for a tolerance or number that was never set.
inline constexpr double ON_UNSET_VALUE = -1.23432101234321e+308;

class ON_BrepVertex {
public:
  int m_vertex_index = -1;
  ON_3dPoint point;
  std::vector<int> m_ei;  // edges meeting here
  double m_tolerance = ON_UNSET_VALUE;
};

class ON_BrepEdge {
public:
  int m_edge_index = -1;
  int m_c3i = -1;  // index into ON_Brep::m_C3
  int m_bRev = 0;  // stored after the curve index; kept as read
  ON_Interval m_proxy_domain;  // part of the curve the edge uses
  int m_vi[2] = {-1, -1};
  std::vector<int> m_ti;  // trims using this edge
  double m_tolerance = ON_UNSET_VALUE;
  ON_Interval m_domain;
};

class ON_BrepTrim {
public:
  enum TYPE { unknown = 0, boundary = 1, mated = 2, seam = 3, singular = 4, crvonsrf = 5, ptonsrf = 6, slit = 7 };
  int m_trim_index = -1;
  int m_c2i = -1;  // index into ON_Brep::m_C2
  ON_Interval m_proxy_domain;
  int m_ei = -1;  // -1 for a singular trim
  int m_vi[2] = {-1, -1};
  int m_bRev3d = 0;  // the trim runs against its edge
  int m_type = unknown;
  int m_iso = 0;
  int m_li = -1;
  double m_tolerance[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};
  // Six values stored after the tolerances that this library does not
  // interpret; kept so that the record is written back as read.
  double m_unparsed[6] = {0, 0, 0, 0, 0, 0};
  double m_legacy_tolerance[2] = {ON_UNSET_VALUE, ON_UNSET_VALUE};
};

class ON_BrepLoop {
public:
  enum TYPE { unknown = 0, outer = 1, inner = 2, slit = 3, crvonsrf = 4, ptonsrf = 5 };
  int m_loop_index = -1;
  std::vector<int> m_ti;
  int m_type = unknown;
  int m_fi = -1;
};

class ON_BrepFace {
public:
  int m_face_index = -1;
  std::vector<int> m_li;  // first loop is the outer one
  int m_si = -1;          // index into ON_Brep::m_S
  int m_bRev = 0;         // normal opposite to the surface's
  int m_face_material_channel = 0;
  ON_UUID m_face_uuid = ON_nil_uuid;
};

class ON_Brep : public ON_Geometry {
  ON_OBJECT_DECLARE(ON_Brep)
public:
  ON_Brep() = default;
  ON_Brep(const ON_Brep& other);
  ON_Brep& operator=(const ON_Brep& other);
  ~ON_Brep() override;
  static ON_Brep* New() { return new ON_Brep(); }
  ON::object_type ObjectType() const override { return ON::brep_object; }
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  // Every index of the topology lies in its array and points back.
  bool IsValid() const;

  std::vector<ON_Curve*> m_C2;  // owned
  std::vector<ON_Curve*> m_C3;  // owned
  std::vector<ON_Surface*> m_S;  // owned
  std::vector<ON_BrepVertex> m_V;
  std::vector<ON_BrepEdge> m_E;
  std::vector<ON_BrepTrim> m_T;
  std::vector<ON_BrepLoop> m_L;
  std::vector<ON_BrepFace> m_F;
  ON_BoundingBox m_bbox;

private:
  void Destroy();
  // Records after the bounding box (meshes and later additions): nested
  // chunks with their type, or loose bytes when type is 0.
  struct Trailer {
    unsigned type = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<Trailer> m_trailer;
  int m_minor_version = 2;
  int m_face_minor_version = 1;
};
