// Reads arbitrary bytes as a 3DM model, then writes what was read and reads
// that again.
// links: qor_platform_opennurbs
#include <cstddef>
#include <cstdint>

#include "platform/opennurbs/opennurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ON_ReadOnlyMemoryFile file(data, size);
  ONX_Model model;
  if (!model.Read(file)) return 0;
  for (const auto& mo : model.m_object_table) {
    if (const auto* curve = dynamic_cast<const ON_Curve*>(mo.m_object.get())) {
      ON_Interval d = curve->Domain();
      curve->PointAt(d.ParameterAt(0.5));
      ON_NurbsCurve nurbs;
      if (curve->GetNurbForm(nurbs)) nurbs.ClampEnd(2);
    }
  }
  ON_WriteMemoryArchive out;
  int version = model.m_3dm_file_version == 50 ? 50 : 5;
  if (model.Write(out, version)) {
    ON_ReadOnlyMemoryFile again(out.Bytes().data(), out.Bytes().size());
    ONX_Model copy;
    copy.Read(again);
  }
  return 0;
}
