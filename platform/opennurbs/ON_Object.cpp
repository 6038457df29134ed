/*
 * Keeps a process-wide table of classes, filled as ON_ClassId objects are constructed and thinned
 * as they are destroyed, and manages the user data that an ON_Object owns. Kind tests and casts
 * follow base class names through that table, so a chain ends early where a base is not
 * registered. Attaching, copying and moving user data keep one rule: a record's m_owner is the
 * object whose vector holds it.
 */
#include "platform/opennurbs/ON_Object.h"

#include <cstring>
#include <map>
#include <string>

namespace {
// Classes register from static constructors in any order, so the registry
// is created on first use; a mutex guards it against lookups from the
// threads that read objects in parallel.
struct Registry {
  std::mutex mutex;
  std::map<ON_UUID, const ON_ClassId*> byUuid;
  std::map<std::string, const ON_ClassId*> byName;
};
Registry& registry() {
  // Allocated and never deleted: class ids with static lifetime unregister in their destructors at
  // exit, and a registry destroyed before them would leave them a dead mutex and dead maps.
  static Registry* r = new Registry;
  return *r;
}
}  // namespace

ON_ClassId::ON_ClassId(const char* class_name, const char* base_class_name, CreateFunc create, CopyFunc copy,
                       const char* uuid)
    : m_class_name(class_name), m_base_class_name(base_class_name), m_create(create), m_copy(copy),
      m_uuid(ON_UuidFromString(uuid)) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A nil id stays out of the id map, where classes without an id would replace one another; such
  // a class is found by name only. When an id or name is registered twice, the later one wins.
  if (!ON_UuidIsNil(m_uuid)) r.byUuid[m_uuid] = this;
  r.byName[class_name] = this;
}

ON_ClassId::~ON_ClassId() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto u = r.byUuid.find(m_uuid);
  // Erase the entry only while it still points here, because a later class id with the same key
  // may have replaced it.
  if (u != r.byUuid.end() && u->second == this) r.byUuid.erase(u);
  auto n = r.byName.find(m_class_name);
  if (n != r.byName.end() && n->second == this) r.byName.erase(n);
}

int ON_BuiltInClassCount();

const ON_ClassId* ON_ClassId::ClassId(const ON_UUID& uuid) {
  // Runs once, at the first lookup by id, and before the lock is taken: std::mutex is not
  // recursive, so a class id constructed during this call would deadlock under the lock.
  static const int builtIn = ON_BuiltInClassCount();
  (void)builtIn;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byUuid.find(uuid);
  return it == r.byUuid.end() ? nullptr : it->second;
}

const ON_ClassId* ON_ClassId::ClassId(const char* class_name) {
  if (!class_name) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(class_name);
  return it == r.byName.end() ? nullptr : it->second;
}

// The base is looked up by name on each call, not stored as a pointer, so a class may register
// before its base. An empty base name, or the class's own name, marks a root.
const ON_ClassId* ON_ClassId::BaseClass() const {
  if (!m_base_class_name || !*m_base_class_name || std::strcmp(m_base_class_name, m_class_name) == 0) return nullptr;
  return ClassId(m_base_class_name);
}

// Compares class id addresses from this class upwards, so a class counts as derived from itself
// and a null argument gives false. For ON_UserData the walk tests ON_UserData, then ON_Object,
// then stops.
bool ON_ClassId::IsDerivedFrom(const ON_ClassId* other) const {
  // A chain longer than the registry would mean a cycle of base names.
  int guard = 0;
  for (const ON_ClassId* c = this; c && guard < 64; c = c->BaseClass(), ++guard)
    if (c == other) return true;
  return false;
}

static ON_Object* Create_ON_Object() { return nullptr; }
const ON_ClassId ON_Object::m_ON_Object_class_id("ON_Object", "", Create_ON_Object,
                                                 "60B5DBBD-E660-11d3-BFE4-0010830122F0");

ON_Object::ON_Object(const ON_Object& other) { CopyUserDataFrom(other); }

ON_Object& ON_Object::operator=(const ON_Object& other) {
  if (this != &other) {
    // The old records must go first, or AttachUserData would refuse an incoming record whose uuid
    // is already present.
    PurgeUserData();
    CopyUserDataFrom(other);
  }
  return *this;
}

ON_Object::ON_Object(ON_Object&& other) noexcept { TakeUserDataFrom(other); }

ON_Object& ON_Object::operator=(ON_Object&& other) noexcept {
  if (this != &other) {
    PurgeUserData();
    TakeUserDataFrom(other);
  }
  return *this;
}

// Appends duplicates without clearing what is there. A record with copy count 0 is skipped, and
// one whose DuplicateObject gives null is dropped. A duplicate that cannot be attached is still
// owned here, so it is deleted.
void ON_Object::CopyUserDataFrom(const ON_Object& other) {
  for (const auto& u : other.m_userdata) {
    if (u->m_userdata_copycount <= 0) continue;
    ON_UserData* copy = ON_UserData::Cast(u->DuplicateObject());
    if (copy && !AttachUserData(copy)) delete copy;
  }
}

void ON_Object::TakeUserDataFrom(ON_Object& other) {
  m_userdata = std::move(other.m_userdata);
  other.m_userdata.clear();
  // Moving the vector leaves the records at their addresses, still naming the old object as owner.
  for (auto& u : m_userdata) u->m_owner = this;
}
ON_Object::~ON_Object() = default;

bool ON_Object::IsKindOf(const ON_ClassId* id) const { return ClassId()->IsDerivedFrom(id); }

// Takes ownership only when it returns true; after false the caller still owns the record. A
// record needs a non-nil uuid, no present owner, and a uuid not yet used on this object.
bool ON_Object::AttachUserData(ON_UserData* user_data) {
  if (!user_data || user_data->m_owner || ON_UuidIsNil(user_data->m_userdata_uuid)) return false;
  if (GetUserData(user_data->m_userdata_uuid)) return false;
  user_data->m_owner = this;
  m_userdata.emplace_back(user_data);
  return true;
}

ON_UserData* ON_Object::GetUserData(const ON_UUID& userdata_uuid) const {
  for (const auto& u : m_userdata)
    if (u->m_userdata_uuid == userdata_uuid) return u.get();
  return nullptr;
}

ON_UserData* ON_Object::FirstUserData() const { return m_userdata.empty() ? nullptr : m_userdata.front().get(); }

bool ON_Object::DetachUserData(ON_UserData* user_data) {
  for (auto it = m_userdata.begin(); it != m_userdata.end(); ++it) {
    if (it->get() == user_data) {
      // Release before erasing, or the erase would delete the record. From here on the caller owns
      // it.
      it->release();
      m_userdata.erase(it);
      user_data->m_owner = nullptr;
      return true;
    }
  }
  return false;
}

void ON_Object::PurgeUserData() { m_userdata.clear(); }

static ON_Object* Create_ON_UserData() { return nullptr; }
const ON_ClassId ON_UserData::m_ON_UserData_class_id("ON_UserData", "ON_Object", Create_ON_UserData,
                                                     "850324A7-050E-11d4-BFFA-0010830122F0");
// m_owner is not copied and stays null, which lets CopyUserDataFrom attach the new record to
// another object.
ON_UserData::ON_UserData(const ON_UserData& other)
    : ON_Object(other), m_userdata_uuid(other.m_userdata_uuid), m_application_uuid(other.m_application_uuid),
      m_userdata_copycount(other.m_userdata_copycount) {
  std::memcpy(m_userdata_xform, other.m_userdata_xform, sizeof m_userdata_xform);
}

// m_owner is left alone: assignment changes a record's contents, not the object it belongs to.
ON_UserData& ON_UserData::operator=(const ON_UserData& other) {
  if (this != &other) {
    ON_Object::operator=(other);
    m_userdata_uuid = other.m_userdata_uuid;
    m_application_uuid = other.m_application_uuid;
    m_userdata_copycount = other.m_userdata_copycount;
    std::memcpy(m_userdata_xform, other.m_userdata_xform, sizeof m_userdata_xform);
  }
  return *this;
}

ON_UserData* ON_UserData::Cast(ON_Object* p) {
  return p && p->IsKindOf(&m_ON_UserData_class_id) ? static_cast<ON_UserData*>(p) : nullptr;
}
const ON_UserData* ON_UserData::Cast(const ON_Object* p) {
  return p && p->IsKindOf(&m_ON_UserData_class_id) ? static_cast<const ON_UserData*>(p) : nullptr;
}

ON_OBJECT_IMPLEMENT(ON_UnknownUserData, ON_UserData, "850324A8-050E-11d4-BFFA-0010830122F0")
ON_OBJECT_IMPLEMENT(ON_UnknownObject, ON_Object, "")
