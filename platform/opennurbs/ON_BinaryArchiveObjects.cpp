// Objects in archives: the class chunk with its id, data and user data, and
// the records of the object table.
#include <cstring>
#include <memory>

#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_3dmRawRecord.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Geometry.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Tcodes.h"

namespace {

// Header of a user-data record: its class, its record id, copy count,
// transformation and application, and where the bytes came from.
struct UserDataHeader {
  ON_UUID class_uuid, userdata_uuid, application_uuid;
  int copycount = 0;
  double xform[4][4] = {};
  bool unknown_goo = false;
  int archive_3dm_version = 0;
  unsigned archive_opennurbs_version = 0;
};

bool readUserDataHeader(ON_BinaryArchive& a, UserDataHeader& h) {
  unsigned t = 0;
  int64_t v = 0;
  if (!a.BeginRead3dmChunk(&t, &v)) return false;
  bool ok = t == ON_Tcode::OPENNURBS_CLASS_USERDATA_HEADER && a.ReadUuid(h.class_uuid) &&
            a.ReadUuid(h.userdata_uuid) && a.ReadInt(&h.copycount) && a.ReadDouble(16, &h.xform[0][0]);
  if (ok && a.BytesLeftInChunk() > 4) {
    ok = a.ReadUuid(h.application_uuid);
    if (ok && a.BytesLeftInChunk() > 4)
      ok = a.ReadBool(&h.unknown_goo) && a.ReadInt(&h.archive_3dm_version) && a.ReadInt(&h.archive_opennurbs_version);
  }
  return a.EndRead3dmChunk() && ok;
}

// Reads one user-data chunk into a new record attached to the object.
bool readUserDataChunk(ON_BinaryArchive& a, ON_Object& owner, uint64_t body_start, uint64_t body_end) {
  int major = 0, minor = 0;
  UserDataHeader h;
  if (!a.Read3dmChunkVersion(&major, &minor) || major != 2 || !readUserDataHeader(a, h)) return false;
  const ON_ClassId* cls = ON_ClassId::ClassId(h.class_uuid);
  ON_Object* created = cls ? cls->Create() : nullptr;
  ON_UserData* ud = ON_UserData::Cast(created);
  if (!ud) {
    delete created;
    // Unknown class: keep the whole body for the next save.
    auto* unknown = new ON_UnknownUserData();
    unknown->m_unknownclass_uuid = h.class_uuid;
    unknown->m_userdata_uuid = h.userdata_uuid;
    unknown->m_application_uuid = h.application_uuid;
    unknown->m_userdata_copycount = h.copycount;
    std::memcpy(unknown->m_userdata_xform, h.xform, sizeof h.xform);
    unknown->m_3dm_version = a.Archive3dmVersion();
    unknown->m_3dm_opennurbs_version = a.ArchiveOpenNURBSVersion();
    if (!a.SeekFromStart(body_start)) {
      delete unknown;
      return false;
    }
    unknown->m_goo.resize(static_cast<size_t>(body_end - body_start));
    if (!a.ReadByte(unknown->m_goo.size(), unknown->m_goo.data()) || !owner.AttachUserData(unknown)) {
      delete unknown;
      return false;
    }
    return true;
  }
  ud->m_userdata_uuid = h.userdata_uuid;
  ud->m_application_uuid = h.application_uuid;
  ud->m_userdata_copycount = h.copycount;
  std::memcpy(ud->m_userdata_xform, h.xform, sizeof h.xform);
  unsigned t = 0;
  int64_t v = 0;
  bool ok = a.BeginRead3dmChunk(&t, &v);
  if (ok) {
    ok = t == ON_Tcode::ANONYMOUS_CHUNK && ud->Read(a);
    ok = a.EndRead3dmChunk() && ok;
  }
  if (!ok || !owner.AttachUserData(ud)) {
    delete ud;
    return false;
  }
  return true;
}

bool writeUserData(ON_BinaryArchive& a, const ON_UserData& ud) {
  if (const auto* unknown = ON_UnknownUserData::Cast(&ud)) {
    // Bytes kept from a file are only valid in an archive of the same chunk layout.
    bool sameLayout = (unknown->m_3dm_version >= 50) == (a.Archive3dmVersion() >= 50);
    if (!sameLayout) return true;
    return a.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_USERDATA, int64_t(0)) &&
           a.WriteByte(unknown->m_goo.size(), unknown->m_goo.data()) && a.EndWrite3dmChunk();
  }
  bool ok = a.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_USERDATA, int64_t(0)) && a.Write3dmChunkVersion(2, 2);
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_USERDATA_HEADER, int64_t(0)) &&
       a.WriteUuid(ud.ClassId()->Uuid()) && a.WriteUuid(ud.m_userdata_uuid) && a.WriteInt(ud.m_userdata_copycount) &&
       a.WriteDouble(16, &ud.m_userdata_xform[0][0]) && a.WriteUuid(ud.m_application_uuid) && a.WriteBool(false) &&
       a.WriteInt(a.Archive3dmVersion()) && a.WriteInt(ON::Version()) && a.EndWrite3dmChunk();
  ok = ok && a.BeginWrite3dmChunk(ON_Tcode::ANONYMOUS_CHUNK, int64_t(0)) && ud.Write(a) && a.EndWrite3dmChunk();
  return a.EndWrite3dmChunk() && ok;
}

}  // namespace

int ON_BinaryArchive::ReadObject(ON_Object** object) {
  if (!object) return 0;
  *object = nullptr;
  unsigned t = 0;
  int64_t v = 0;
  if (!BeginRead3dmChunk(&t, &v)) return 0;
  if (t != ON_Tcode::OPENNURBS_CLASS) {
    EndRead3dmChunk();
    return 0;
  }
  int rc = 0;
  ON_Object* obj = nullptr;
  ON_UUID class_uuid;
  if (BeginRead3dmChunk(&t, &v)) {
    bool ok = t == ON_Tcode::OPENNURBS_CLASS_UUID && ReadUuid(class_uuid);
    if (!EndRead3dmChunk() || !ok) class_uuid = ON_nil_uuid;
  }
  if (!ON_UuidIsNil(class_uuid) && BeginRead3dmChunk(&t, &v)) {
    if (t == ON_Tcode::OPENNURBS_CLASS_DATA) {
      const uint64_t data_start = CurrentPosition();
      const ON_ClassId* cls = ON_ClassId::ClassId(class_uuid);
      obj = cls ? cls->Create() : nullptr;
      if (ON_UserData::Cast(obj)) {
        delete obj;
        obj = nullptr;
      }
      if (obj) {
        rc = obj->Read(*this) ? 1 : 0;
        if (rc && BytesLeftInChunk() > 4) ++m_partial_read_count;
        // Geometry that does not describe a shape (knots out of order, numbers
        // not finite) is never presented as geometry.
        const auto* geometry = dynamic_cast<const ON_Geometry*>(obj);
        if (rc && geometry && !geometry->IsValid()) rc = 0;
        if (!rc) {
          // A layout this library does not read, or an invalid record: keep
          // the object as it is.
          ++m_partial_read_count;
          delete obj;
          obj = nullptr;
          m_chunks.back().children.clear();
          if (!SeekFromStart(data_start)) rc = -1;
        }
      }
      if (!obj && rc == 0) {
        auto* unknown = new ON_UnknownObject();
        unknown->m_class_uuid = class_uuid;
        unknown->m_3dm_version = Archive3dmVersion();
        rc = ReadChunkRemainderVerbatim(unknown->m_data) ? 3 : 0;
        obj = unknown;
      }
      if (rc < 0) rc = 0;
    }
    if (!EndRead3dmChunk()) rc = 0;
  }
  // User data and the end mark of the class.
  while (rc && BytesLeftInChunk() > 0) {
    if (!BeginRead3dmChunk(&t, &v)) {
      rc = 0;
      break;
    }
    if (t == ON_Tcode::OPENNURBS_CLASS_USERDATA) {
      const Chunk c = m_chunks.back();
      readUserDataChunk(*this, *obj, c.body_start, c.body_end);
    }
    bool end = t == ON_Tcode::OPENNURBS_CLASS_END;
    if (!EndRead3dmChunk()) rc = 0;
    if (end) break;
  }
  if (!EndRead3dmChunk()) rc = 0;
  if (rc == 0) {
    delete obj;
    obj = nullptr;
  }
  *object = obj;
  return rc;
}

bool ON_BinaryArchive::WriteObject(const ON_Object& object) {
  const auto* unknown = ON_UnknownObject::Cast(&object);
  // Kept bytes fit only archives of the chunk layout they came from; those
  // of the first version have no layout later archives know.
  if (unknown && (unknown->m_3dm_version < 2 || (unknown->m_3dm_version >= 50) != (Archive3dmVersion() >= 50)))
    return false;
  bool ok = BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS, int64_t(0));
  ok = ok && BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_UUID, int64_t(0)) &&
       WriteUuid(object.ArchiveClassUuid(*this)) && EndWrite3dmChunk();
  ok = ok && BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_DATA, int64_t(0));
  if (ok) ok = unknown ? WriteChunkRemainderVerbatim(unknown->m_data) : object.Write(*this);
  ok = EndWrite3dmChunk() && ok;
  for (const auto& ud : object.UserData())
    if (ok && ud->Archive()) ok = writeUserData(*this, *ud);
  ok = ok && BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_END, int64_t(0));
  return EndWrite3dmChunk() && ok;
}

int ON_BinaryArchive::Read3dmObject(ON_Object** object, ON_3dmObjectAttributes* attributes, unsigned object_filter) {
  if (object) *object = nullptr;
  unsigned t = 0;
  int64_t v = 0;
  if (!PeekAt3dmChunkType(&t, &v)) return -1;
  if (t == ON_Tcode::ENDOFTABLE) return 0;
  if (t != ON_Tcode::OBJECT_RECORD) {
    // Skip a record this version does not know.
    if (!BeginRead3dmChunk(&t, &v)) return -1;
    return EndRead3dmChunk() ? 2 : -1;
  }
  if (!BeginRead3dmChunk(&t, &v)) return -1;
  int rc = -1;
  unsigned type = 0;
  if (BeginRead3dmChunk(&t, &v)) {
    if (t == ON_Tcode::OBJECT_RECORD_TYPE) type = static_cast<unsigned>(v);
    if (!EndRead3dmChunk()) t = 0;
    if (t == ON_Tcode::OBJECT_RECORD_TYPE) rc = 1;
  }
  if (rc == 1 && object_filter && !(type & object_filter)) {
    // A record passed over is left unparsed: its checksum is the business of whoever reads it (a scan
    // for the records' positions would otherwise check every byte of the table once more).
    m_chunks.back().opaque = true;
    EndRead3dmChunk();
    return 2;
  }
  ON_Object* obj = nullptr;
  if (rc == 1) {
    int r = ReadObject(&obj);
    if (r == 3) {
      static_cast<ON_UnknownObject*>(obj)->m_object_type = static_cast<ON::object_type>(type);
      rc = 3;
    } else if (r != 1) {
      rc = -1;
    }
  }
  // Attributes, their user data and the record's end.
  while (rc > 0 && BytesLeftInChunk() > 4) {
    if (!BeginRead3dmChunk(&t, &v)) break;
    if (t == ON_Tcode::OBJECT_RECORD_ATTRIBUTES && attributes) {
      attributes->Read(*this);
    } else if (t == ON_Tcode::OBJECT_RECORD_ATTRIBUTES_USERDATA && attributes) {
      attributes->ReadUserDataChunk(*this);
    }
    bool end = t == ON_Tcode::OBJECT_RECORD_END;
    EndRead3dmChunk();
    if (end) break;
  }
  if (!EndRead3dmChunk()) rc = -1;
  if (rc < 0 || !object) {
    delete obj;
    obj = nullptr;
  }
  if (object) *object = obj;
  return rc;
}

bool ON_BinaryArchive::Write3dmObject(const ON_Object& object, const ON_3dmObjectAttributes* attributes) {
  const WriteMark mark = MarkWrite();
  bool ok = BeginWrite3dmChunk(ON_Tcode::OBJECT_RECORD, int64_t(0));
  ok = ok && BeginWrite3dmChunk(ON_Tcode::OBJECT_RECORD_TYPE, int64_t(object.ObjectType()));
  ok = ok && WriteObject(object);
  if (ok && attributes) {
    ok = BeginWrite3dmChunk(ON_Tcode::OBJECT_RECORD_ATTRIBUTES, int64_t(0)) && attributes->Write(*this) &&
         EndWrite3dmChunk();
    ok = ok && attributes->WriteUserDataChunk(*this);
  }
  ok = ok && BeginWrite3dmChunk(ON_Tcode::OBJECT_RECORD_END, int64_t(0)) && EndWrite3dmChunk();
  return ok || RollBack(mark);
}

namespace {

// The attributes' user data of a light record, in the chunk light records
// keep it in; nothing when there is none to write.
bool writeLightAttributesUserData(ON_BinaryArchive& a, const ON_3dmObjectAttributes& attributes) {
  bool any = false;
  for (const auto& ud : attributes.UserData()) any = any || ud->Archive();
  return !any || (a.BeginWrite3dmChunk(ON_Tcode::LIGHT_RECORD_ATTRIBUTES_USERDATA, int64_t(0)) &&
                  a.WriteObjectUserData(attributes) && a.EndWrite3dmChunk());
}

}  // namespace

// A light record holds the light (a class this library keeps as read) and
// its attributes.  Attributes of archives before version 5 are in a layout
// readers of later archives refuse, so the record is taken apart and the
// attributes written again in the target archive's layout.
bool ON_BinaryArchive::Write3dmLightRecordInOwnLayout(const ON_3dmRawRecord& r, int source_version) {
  ON_ReadOnlyMemoryFile in(r.body.data(), r.body.size());
  in.SetArchive3dmVersion(source_version);
  ON_Object* read = nullptr;
  if (in.ReadObject(&read) <= 0) {
    delete read;
    return false;
  }
  std::unique_ptr<ON_Object> light(read);
  ON_3dmObjectAttributes attributes;
  bool haveAttributes = false;
  while (in.BytesLeftInChunk() > 4) {
    unsigned t = 0;
    int64_t v = 0;
    if (!in.BeginRead3dmChunk(&t, &v)) return false;
    if (t == ON_Tcode::LIGHT_RECORD_ATTRIBUTES)
      haveAttributes = attributes.Read(in);
    else if (t == ON_Tcode::LIGHT_RECORD_ATTRIBUTES_USERDATA)
      attributes.ReadUserDataChunk(in);
    const bool end = t == ON_Tcode::LIGHT_RECORD_END;
    if (!in.EndRead3dmChunk() || end) break;
  }
  if (!haveAttributes) return false;
  const WriteMark mark = MarkWrite();
  // The end mark is a short chunk: ending it closes the record.
  const bool ok = BeginWrite3dmChunk(r.typecode, int64_t(0)) && WriteObject(*light) &&
                  BeginWrite3dmChunk(ON_Tcode::LIGHT_RECORD_ATTRIBUTES, int64_t(0)) && attributes.Write(*this) &&
                  EndWrite3dmChunk() && writeLightAttributesUserData(*this, attributes) &&
                  BeginWrite3dmChunk(ON_Tcode::LIGHT_RECORD_END, int64_t(0)) && EndWrite3dmChunk();
  return ok || RollBack(mark);
}

bool ON_BinaryArchive::ReadObjectUserData(ON_Object& owner) {
  // The attributes' user data chunk holds user-data chunks like a class.
  while (BytesLeftInChunk() > 0) {
    unsigned t = 0;
    int64_t v = 0;
    if (!BeginRead3dmChunk(&t, &v)) return false;
    if (t == ON_Tcode::OPENNURBS_CLASS_USERDATA) {
      const Chunk c = m_chunks.back();
      readUserDataChunk(*this, owner, c.body_start, c.body_end);
    }
    bool end = t == ON_Tcode::OPENNURBS_CLASS_END;
    EndRead3dmChunk();
    if (end) break;
  }
  return true;
}

bool ON_BinaryArchive::WriteObjectUserData(const ON_Object& owner) {
  bool ok = true;
  for (const auto& ud : owner.UserData())
    if (ok && ud->Archive()) ok = writeUserData(*this, *ud);
  return ok && BeginWrite3dmChunk(ON_Tcode::OPENNURBS_CLASS_END, int64_t(0));
}
