// Classes of this library register themselves from static objects; naming
// them here makes a program that links the library statically keep them,
// even when it never names a class itself (it only reads files).
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmTables.h"
#include "platform/opennurbs/ON_Geometry.h"

int ON_BuiltInClassCount() {
  static const ON_ClassId* const volatile classes[] = {
      &ON_Point::m_ON_Point_class_id,           &ON_LineCurve::m_ON_LineCurve_class_id,
      &ON_ArcCurve::m_ON_ArcCurve_class_id,     &ON_PolylineCurve::m_ON_PolylineCurve_class_id,
      &ON_PolyCurve::m_ON_PolyCurve_class_id,   &ON_NurbsCurve::m_ON_NurbsCurve_class_id,  &ON_NurbsCurve::m_legacy_class_id,
      &ON_NurbsSurface::m_ON_NurbsSurface_class_id, &ON_Layer::m_ON_Layer_class_id,
      &ON_Font::m_ON_Font_class_id,             &ON_DimStyle::m_ON_DimStyle_class_id,
      &ON_Group::m_ON_Group_class_id,           &ON_3dmObjectAttributes::m_ON_3dmObjectAttributes_class_id,
  };
  // Reading the entries through volatile keeps the references in the program.
  int count = 0;
  for (const ON_ClassId* const volatile& c : classes) count += c != nullptr ? 1 : 0;
  return count;
}
