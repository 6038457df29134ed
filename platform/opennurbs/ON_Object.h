#pragma once
// Base of every object stored in a 3DM archive, the registry of classes by
// their class id, and user data attached to objects.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/opennurbs/ON_Base.h"

class ON_BinaryArchive;
class ON_Object;
class ON_UserData;

// A registered class: its name, base class name, id and factory.  Static
// instances register themselves when the program starts.
class ON_ClassId {
public:
  using CreateFunc = ON_Object* (*)();
  using CopyFunc = bool (*)(const ON_Object* src, ON_Object* dst);
  ON_ClassId(const char* class_name, const char* base_class_name, CreateFunc create, CopyFunc copy,
             const char* uuid);
  ON_ClassId(const char* class_name, const char* base_class_name, CreateFunc create, const char* uuid)
      : ON_ClassId(class_name, base_class_name, create, nullptr, uuid) {}
  ~ON_ClassId();
  ON_ClassId(const ON_ClassId&) = delete;
  ON_ClassId& operator=(const ON_ClassId&) = delete;

  const char* ClassName() const { return m_class_name; }
  const char* BaseClassName() const { return m_base_class_name; }
  const ON_ClassId* BaseClass() const;
  ON_UUID Uuid() const { return m_uuid; }
  ON_Object* Create() const { return m_create ? m_create() : nullptr; }
  bool IsDerivedFrom(const ON_ClassId* other) const;

  static const ON_ClassId* ClassId(const ON_UUID& uuid);
  static const ON_ClassId* ClassId(const char* class_name);

private:
  const char* m_class_name;
  const char* m_base_class_name;
  CreateFunc m_create;
  CopyFunc m_copy;
  ON_UUID m_uuid;
};

// Declares the class id members of a class derived from ON_Object.
#define ON_OBJECT_DECLARE(cls)                                              \
public:                                                                     \
  static const ON_ClassId m_##cls##_class_id;                               \
  const ON_ClassId* ClassId() const override { return &m_##cls##_class_id; } \
  static cls* Cast(ON_Object* p) { return p && p->IsKindOf(&m_##cls##_class_id) ? static_cast<cls*>(p) : nullptr; } \
  static const cls* Cast(const ON_Object* p) {                              \
    return p && p->IsKindOf(&m_##cls##_class_id) ? static_cast<const cls*>(p) : nullptr; \
  }                                                                         \
  ON_Object* DuplicateObject() const override;                              \
  cls* Duplicate() const { return static_cast<cls*>(DuplicateObject()); }

// Defines them; the class must be copy-constructible.
#define ON_OBJECT_IMPLEMENT(cls, base, uuid)                                 \
  static ON_Object* Create_##cls() { return new cls(); }                     \
  const ON_ClassId cls::m_##cls##_class_id(#cls, #base, Create_##cls, uuid); \
  ON_Object* cls::DuplicateObject() const { return new cls(*this); }

class ON_Object {
public:
  ON_Object() = default;
  // Copies carry the user data whose copy count is above 0; moves carry all.
  ON_Object(const ON_Object& other);
  ON_Object& operator=(const ON_Object& other);
  ON_Object(ON_Object&& other) noexcept;
  ON_Object& operator=(ON_Object&& other) noexcept;
  virtual ~ON_Object();

  static const ON_ClassId m_ON_Object_class_id;
  virtual const ON_ClassId* ClassId() const { return &m_ON_Object_class_id; }
  bool IsKindOf(const ON_ClassId* id) const;
  virtual ON_Object* DuplicateObject() const { return nullptr; }

  // Type code of the object table (ON::object_type).
  virtual ON::object_type ObjectType() const { return ON::unknown_object_type; }
  // The id written as this object's class; raw objects give their stored id.
  virtual ON_UUID ModelObjectClassUuid() const { return ClassId()->Uuid(); }
  // The class id written in front of the object's record in this archive.
  virtual ON_UUID ArchiveClassUuid(const ON_BinaryArchive&) const { return ModelObjectClassUuid(); }

  virtual bool Write(ON_BinaryArchive& archive) const { return true; }
  virtual bool Read(ON_BinaryArchive& archive) { return true; }

  // User data: the object owns the records attached to it.
  bool AttachUserData(ON_UserData* user_data);
  ON_UserData* GetUserData(const ON_UUID& userdata_uuid) const;
  ON_UserData* FirstUserData() const;
  bool DetachUserData(ON_UserData* user_data);
  void PurgeUserData();
  const std::vector<std::unique_ptr<ON_UserData>>& UserData() const { return m_userdata; }

private:
  void CopyUserDataFrom(const ON_Object& other);
  void TakeUserDataFrom(ON_Object& other);
  std::vector<std::unique_ptr<ON_UserData>> m_userdata;
};

// A record of foreign data attached to an object.  Subclasses set
// m_userdata_uuid (the record's class) and m_application_uuid, and write and
// read their payload.
class ON_UserData : public ON_Object {
public:
  static const ON_ClassId m_ON_UserData_class_id;
  const ON_ClassId* ClassId() const override { return &m_ON_UserData_class_id; }
  static ON_UserData* Cast(ON_Object* p);
  static const ON_UserData* Cast(const ON_Object* p);

  ON_UserData() = default;
  // A copy belongs to no object until it is attached.
  ON_UserData(const ON_UserData& other);
  ON_UserData& operator=(const ON_UserData& other);
  ON::object_type ObjectType() const override { return ON::userdata_object; }
  // True when the record is saved in archives.
  virtual bool Archive() const { return false; }
  virtual bool GetDescription(ON_wString& description) { return false; }
  // Applying a transformation keeps the payload.
  virtual bool Transform(const double xform[4][4]) { return true; }

  ON_UUID m_userdata_uuid = ON_nil_uuid;
  ON_UUID m_application_uuid = ON_nil_uuid;
  int m_userdata_copycount = 0;
  double m_userdata_xform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ON_Object* Owner() const { return m_owner; }

private:
  friend class ON_Object;
  ON_Object* m_owner = nullptr;
};

// User data of a class this program does not know: kept as the bytes read
// so that writing the object again keeps it.
class ON_UnknownUserData : public ON_UserData {
  ON_OBJECT_DECLARE(ON_UnknownUserData)
public:
  bool Archive() const override { return true; }
  ON_UUID m_unknownclass_uuid = ON_nil_uuid;
  int m_3dm_version = 0;          // archive version the bytes came from
  unsigned m_3dm_opennurbs_version = 0;
  std::vector<unsigned char> m_goo;  // body of the user-data chunk
};

// An object of a class this program does not know: its class id, object
// type and stored bytes, written back unchanged.
class ON_UnknownObject : public ON_Object {
  ON_OBJECT_DECLARE(ON_UnknownObject)
public:
  ON::object_type ObjectType() const override { return m_object_type; }
  ON_UUID ModelObjectClassUuid() const override { return m_class_uuid; }
  ON_UUID m_class_uuid = ON_nil_uuid;
  ON::object_type m_object_type = ON::unknown_object_type;
  int m_3dm_version = 0;  // archive version the bytes came from
  std::vector<unsigned char> m_data;  // body of the class-data chunk with its CRC
};
