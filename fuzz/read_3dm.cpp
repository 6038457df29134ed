// Reads arbitrary bytes as a 3DM model, takes boxes and NURBS forms of the
// geometry, cleans up the B-reps and forms the extrusions read, then writes
// what was read (naming what is left out) and reads that again.
// links: qor_platform_opennurbs
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ON_ReadOnlyMemoryFile file(data, size);
  ONX_Model model;
  if (!model.Read(file)) return 0;
  for (const auto& mo : model.m_object_table) {
    if (const auto* geometry = dynamic_cast<const ON_Geometry*>(mo.m_object.get())) {
      geometry->IsValid();
      geometry->BoundingBox();
    }
    if (const auto* surface = dynamic_cast<const ON_Surface*>(mo.m_object.get())) {
      const ON_Interval u = surface->Domain(0), v = surface->Domain(1);
      surface->PointAt(u.ParameterAt(0.25), v.ParameterAt(0.75));
    }
    if (const auto* curve = dynamic_cast<const ON_Curve*>(mo.m_object.get())) {
      ON_Interval d = curve->Domain();
      curve->PointAt(d.ParameterAt(0.5));
      ON_NurbsCurve nurbs;
      if (curve->GetNurbForm(nurbs)) nurbs.ClampEnd(2);
    }
    // What the importer does with B-reps and extrusions before converting.
    if (const auto* brep = ON_Brep::Cast(mo.m_object.get())) {
      ON_Brep b(*brep);
      for (int i = 0; i < static_cast<int>(b.m_E.size()); ++i) b.EdgePointAt(i, b.m_E[static_cast<size_t>(i)].m_domain.ParameterAt(0.5));
      b.StandardizeEdgeCurves(true);
      b.StandardizeTrimCurves();
      b.RemoveNesting(true, true, true);
      b.RemoveWireVertices();
      b.RemoveSlits();
      b.Compact();
      b.IsValid();
      b.IsSolid();
      b.SetTrimTolerances(true);
      b.SetTrimIsoFlags();
      b.SetBoundingBox();
    }
    if (const auto* extrusion = ON_Extrusion::Cast(mo.m_object.get())) delete extrusion->BrepForm();
    if (const auto* a = ON_Annotation2::Cast(mo.m_object.get())) {
      for (int i = 0; i < a->PointCount(); ++i) a->Point3d(i);
      if (const auto* angular = ON_AngularDimension2::Cast(a)) {
        // The arc an angular dimension draws, with the calls its drawing makes.
        const ON_Arc arc(a->Plane(), angular->Radius(), angular->Angle());
        ON_NurbsCurve nurbs;
        arc.GetNurbForm(nurbs);
        double t = 0;
        ON_3dPoint p0, p1;
        arc.ClosestPointTo(a->Point3d(0), &t);
        ON_Intersect(ON_Plane::World_xy, arc, p0, p1);
        ON_Intersect(ON_Line(a->Point3d(1), a->Point3d(2)), arc, &t, p0, nullptr, p1);
      }
    }
  }
  ON_WriteMemoryArchive out;
  int version = model.m_3dm_file_version == 50 ? 50 : 5;
  int leftOut = 0;
  std::vector<std::string> log;
  if (model.Write(out, version, nullptr, &leftOut, &log)) {
    ON_ReadOnlyMemoryFile again(out.Bytes().data(), out.Bytes().size());
    ONX_Model copy;
    copy.Read(again);
  }
  return 0;
}
