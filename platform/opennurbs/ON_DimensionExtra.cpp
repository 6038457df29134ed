#include "platform/opennurbs/ON_DimensionExtra.h"

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Tcodes.h"

ON_OBJECT_IMPLEMENT(ON_DimensionExtra, ON_UserData, "8AD5B9FC-0D5C-47FB-ADFD-74C28B6F661E")

// The application files name as the writer of this record.
static const ON_UUID kApplicationId = ON_UuidFromString("C8CDA597-D957-4625-A4B3-A0B510FC30D4");

ON_DimensionExtra::ON_DimensionExtra() {
  m_userdata_uuid = m_ON_DimensionExtra_class_id.Uuid();
  m_application_uuid = kApplicationId;
  m_userdata_copycount = 1;
}

ON_DimensionExtra* ON_DimensionExtra::DimensionExtension(ON_LinearDimension2* dimension, bool create) {
  if (!dimension) return nullptr;
  ON_UserData* attached = dimension->GetUserData(m_ON_DimensionExtra_class_id.Uuid());
  ON_DimensionExtra* extra = Cast(attached);
  // A record of that id the library could not read is left alone.
  if (attached && !extra) return nullptr;
  if (!extra && create) {
    extra = new ON_DimensionExtra();
    if (!dimension->AttachUserData(extra)) {
      delete extra;
      return nullptr;
    }
  }
  return extra;
}

const ON_DimensionExtra* ON_DimensionExtra::DimensionExtension(const ON_LinearDimension2* dimension) {
  return DimensionExtension(const_cast<ON_LinearDimension2*>(dimension), false);
}

bool ON_DimensionExtra::Read(ON_BinaryArchive& a) {
  int major = 0, minor = 0;
  if (!a.BeginRead3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, &major, &minor)) return false;
  bool ok = major == 1 && a.ReadUuid(m_unparsed_uuid) && a.ReadInt(&m_arrow_position);
  if (ok && minor >= 1) ok = a.ReadInt(&m_unparsed_int) && a.ReadDouble(&m_distance_scale);
  return a.EndRead3dmChunk() && ok;
}

bool ON_DimensionExtra::Write(ON_BinaryArchive& a) const {
  bool ok = a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, 1, 1) && a.WriteUuid(m_unparsed_uuid) &&
            a.WriteInt(m_arrow_position) && a.WriteInt(m_unparsed_int) && a.WriteDouble(m_distance_scale);
  return a.EndWrite3dmChunk() && ok;
}
