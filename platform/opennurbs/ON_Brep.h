#pragma once
// Boundary representations: surfaces, 2D trim curves and 3D edge curves
// shared by index, and the vertices, edges, trims, loops and faces that
// tie them together.
#include <map>
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_KeptFields.h"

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
  int m_bRev = 0;  // the edge runs its curve from end to start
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
  // A B-rep read under an older class id is written back under that id
  // when it is written as stored; else under today's.
  ON_UUID ModelObjectClassUuid() const override;
  ON_UUID ArchiveClassUuid(const ON_BinaryArchive& archive) const override;
  // A B-rep read from a file is written back as read while its fields keep
  // the values read.
  bool Read(ON_BinaryArchive& archive) override;
  bool Write(ON_BinaryArchive& archive) const override;
  bool Scale(double s) override;
  // Every element sits at its own index, every index of the topology lies
  // in its array, and edges, loops and faces list only trims and loops that
  // name them back.
  bool IsValid() const override;
  // Vertices, edge curves and surfaces.
  bool GetBBox(ON_BoundingBox& box, bool bGrowBox = false) const override;

  // Building (ON_BrepBuild.cpp).  Geometry handed in is owned by the B-rep;
  // the Add* calls give its index, or -1 for a null or unusable curve.
  int AddSurface(ON_Surface* surface);
  int AddEdgeCurve(ON_Curve* curve);  // three-dimensional
  int AddTrimCurve(ON_Curve* curve);  // in the surface's parameter plane
  // The references stay valid until the next element of the same kind is
  // made.
  ON_BrepVertex& NewVertex(const ON_3dPoint& point, double tolerance = ON_UNSET_VALUE);
  // An edge on the whole curve, or on sub_domain of it.
  ON_BrepEdge& NewEdge(ON_BrepVertex& start, ON_BrepVertex& end, int c3i, const ON_Interval* sub_domain = nullptr,
                       double tolerance = ON_UNSET_VALUE);
  ON_BrepFace& NewFace(int si);
  // An outer loop goes first in the face's list.
  ON_BrepLoop& NewLoop(ON_BrepLoop::TYPE type, ON_BrepFace& face);
  // A trim of the edge in the loop; bRev3d when the trim runs against the
  // edge.  Trim types follow from how many trims use the edge and where.
  ON_BrepTrim& NewTrim(ON_BrepEdge& edge, bool bRev3d, ON_BrepLoop& loop, int c2i);
  // A trim along a side of the surface that collapses to the vertex.
  ON_BrepTrim& NewSingularTrim(const ON_BrepVertex& vertex, ON_BrepLoop& loop, ON_Surface::ISO iso, int c2i);
  // Makes this a B-rep of one face on the whole surface, which it takes
  // over (surface is set to null).  NURBS surfaces clamped at both ends,
  // plane surfaces and sum surfaces (their sides the NURBS forms of their
  // curves, moved) are taken; sides that collapse to a point get singular
  // trims.  False leaves the B-rep and the surface untouched.
  bool Create(ON_Surface*& surface);
  // A trim's tolerances are the largest gaps, along u and along v, between
  // its ends and those of its neighbours in the loop.  bLazy sets only
  // unset ones.
  bool SetTrimTolerances(bool bLazy = false);
  // Marks trims that run along a constant u or v of their surface, and
  // which side of the domain they follow.
  bool SetTrimIsoFlags();
  // m_bbox becomes the computed box (GetBBox).
  void SetBoundingBox();

  // Clean-up (ON_BrepTopology.cpp).  Removal marks elements deleted
  // (index -1); Compact drops them, and the curves and surfaces nothing
  // uses, and renumbers the rest.
  // Every edge gets a curve of its own that runs as the edge does (a
  // reversed edge's curve is turned round), and its domain becomes its
  // curve's; bAdjustEnds moves the ends of clamped non-rational curves onto the
  // edge's vertices.  False when an edge uses only part of its curve (such
  // edges are left as they are).
  bool StandardizeEdgeCurves(bool bAdjustEnds);
  // Every trim gets a 2D curve of its own; false as for edges.
  bool StandardizeTrimCurves();
  // Polycurves inside polycurves are flattened; single segments taken out
  // of their polycurve when bExtractSingleSegments.
  bool RemoveNesting(bool bExtractSingleSegments, bool bEdges = true, bool bTrimCurves = true);
  // Vertices that no edge uses.
  int RemoveWireVertices();
  // Pairs of neighbouring trims of one loop that run along one edge forth
  // and back; loops left empty go too.
  bool RemoveSlits();
  bool Compact();
  // Every edge is used by at most two trims.  bIsOriented: every edge used
  // by two faces is run in opposite directions by them (face reversal
  // counted); bHasBoundary: some edge is used by one trim only.
  bool IsManifold(bool* bIsOriented = nullptr, bool* bHasBoundary = nullptr) const;
  // Manifold, oriented and without boundary: it encloses a volume.
  bool IsSolid() const;
  // Number of edges used by one trim only.
  int BoundaryEdgeCount() const;
  // Point of edge ei at t in the edge's domain: on the part of its curve
  // the edge uses, run backwards for a reversed edge.  The unset point for
  // an edge without a usable curve.
  ON_3dPoint EdgePointAt(int ei, double t) const;

  // Curves and surfaces of classes this library does not read are null in
  // m_C2, m_C3 and m_S; they are kept here by index and written back.
  using UnreadGeometry = std::map<int, std::shared_ptr<const ON_Object>>;
  bool SurfaceIsUnread(int si) const { return m_unread_S.count(si) != 0; }

  std::vector<ON_Curve*> m_C2;  // owned
  std::vector<ON_Curve*> m_C3;  // owned
  std::vector<ON_Surface*> m_S;  // owned
  std::vector<ON_BrepVertex> m_V;
  std::vector<ON_BrepEdge> m_E;
  std::vector<ON_BrepTrim> m_T;
  std::vector<ON_BrepLoop> m_L;
  std::vector<ON_BrepFace> m_F;
  // Box stored with the record; a changed B-rep writes it while it is
  // valid, else the computed one.
  ON_BoundingBox m_bbox;
  // Class id the record was stored under, when not today's.
  ON_UUID m_stored_class_uuid = ON_nil_uuid;

  // Older class under which files store B-reps of the same record layout.
  static const ON_ClassId m_legacy_brep_class_id;
  // Classes under which version 2 archives store B-reps in their own
  // layout: one-face ones as trimmed surfaces, and the others
  // (ON_BrepVersion2.cpp).
  static const ON_ClassId m_v2_trimmed_surface_class_id;
  static const ON_ClassId m_v2_brep_class_id;

private:
  void Destroy();
  bool StoredInVersion2Layout() const;
  bool ReadVersion2Layout(ON_BinaryArchive& archive);
  // The record read is written back: the archive takes its chunk layout
  // and the fields still hold the values read.
  bool WritesAsRead(const ON_BinaryArchive& archive) const;
  bool WriteFields(ON_BinaryArchive& archive) const;
  // Hash of the fields as this class writes them into an archive of the
  // given version.
  uint64_t FieldsFingerprint(int archive_3dm_version) const;
  void TakeKeptFingerprint(const ON_BinaryArchive& archive);
  void SetTrimTypes(const ON_BrepEdge& edge);
  // Records after the bounding box (meshes and later additions): nested
  // chunks with their type, or loose bytes when type is 0.
  struct Trailer {
    unsigned type = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<Trailer> m_trailer;
  bool m_trailer_read = false;  // false: written as for a B-rep without meshes
  ON_KeptRecord m_kept;
  ON_KeptFingerprint m_kept_fingerprint;
  UnreadGeometry m_unread_C2, m_unread_C3, m_unread_S;
  int m_minor_version = 2;
  int m_face_minor_version = 1;
};
