// Classes of this library register themselves from static objects; naming
// them here makes a program that links the library statically keep them,
// even when it never names a class itself (it only reads files).
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Annotation2.h"
#include "platform/opennurbs/ON_DimensionExtra.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Extrusion.h"
#include "platform/opennurbs/ON_Geometry.h"

// Archives of the first versions store some classes under other class ids
// with the same record; those read as the current class (and are written
// under its id).
template <typename T>
static ON_Object* createAs() {
  return new T();
}
static const ON_ClassId s_legacyNurbsCurve("ON_LegacyNurbsCurve", "ON_NurbsCurve", createAs<ON_NurbsCurve>,
                                           "5EAF1119-0B51-11d4-BFFE-0010830122F0");
static const ON_ClassId s_legacyPolyCurveSegment("ON_LegacyPolyCurveSegment", "ON_NurbsCurve", createAs<ON_NurbsCurve>,
                                                 "76A709D5-1550-11d4-8000-0010830122F0");
static const ON_ClassId s_legacyPolyCurve("ON_LegacyPolyCurve", "ON_PolyCurve", createAs<ON_PolyCurve>,
                                          "EF638317-154B-11d4-8000-0010830122F0");
// Revolution surfaces of version 4 and 5 archives come under a second class id with the same record.
static const ON_ClassId s_otherRevSurface("ON_OtherRevSurface", "ON_RevSurface", createAs<ON_RevSurface>,
                                          "0A8401B6-4D34-4B99-8615-1B4E723DC4E5");
static const ON_ClassId s_legacyNurbsSurface("ON_LegacyNurbsSurface", "ON_NurbsSurface", createAs<ON_NurbsSurface>,
                                             "4760C817-0BE3-11d4-BFFE-0010830122F0");

int ON_BuiltInClassCount() {
  static const ON_ClassId* const volatile classes[] = {
      &ON_Point::m_ON_Point_class_id,           &ON_LineCurve::m_ON_LineCurve_class_id,
      &ON_ArcCurve::m_ON_ArcCurve_class_id,     &ON_PolylineCurve::m_ON_PolylineCurve_class_id,
      &ON_PolyCurve::m_ON_PolyCurve_class_id,   &ON_NurbsCurve::m_ON_NurbsCurve_class_id,
      &ON_NurbsSurface::m_ON_NurbsSurface_class_id, &ON_PlaneSurface::m_ON_PlaneSurface_class_id,
      &ON_RevSurface::m_ON_RevSurface_class_id, &ON_SumSurface::m_ON_SumSurface_class_id,
      &ON_Layer::m_ON_Layer_class_id,
      &ON_Font::m_ON_Font_class_id,             &ON_DimStyle::m_ON_DimStyle_class_id,
      &ON_Group::m_ON_Group_class_id,           &ON_3dmObjectAttributes::m_ON_3dmObjectAttributes_class_id,
      &s_legacyNurbsCurve,                      &s_legacyPolyCurveSegment,
      &s_legacyPolyCurve,                       &ON_Brep::m_ON_Brep_class_id,
      &ON_Brep::m_legacy_brep_class_id,         &ON_Brep::m_v2_trimmed_surface_class_id, &ON_Brep::m_v2_brep_class_id,
      &s_legacyNurbsSurface,                    &s_otherRevSurface,
      &ON_Extrusion::m_ON_Extrusion_class_id,
      &ON_LinearDimension2::m_ON_LinearDimension2_class_id, &ON_RadialDimension2::m_ON_RadialDimension2_class_id,
      &ON_AngularDimension2::m_ON_AngularDimension2_class_id, &ON_OrdinateDimension2::m_ON_OrdinateDimension2_class_id,
      &ON_Leader2::m_ON_Leader2_class_id,       &ON_TextEntity2::m_ON_TextEntity2_class_id,
      &ON_DimensionExtra::m_ON_DimensionExtra_class_id,
  };
  // Reading the entries through volatile keeps the references in the program.
  int count = 0;
  for (const ON_ClassId* const volatile& c : classes) count += c != nullptr ? 1 : 0;
  return count;
}
