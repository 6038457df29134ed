#pragma once

// The system's own records inside 3DM archives: user-data records attached to
// objects, layers, B-rep face surfaces and edge curves. Their class ids and
// payloads are a file format shared with files already written; every record
// carries the system's one application id. Copies of an owner do not carry
// them (copy count 0): writers attach them afresh.

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Object.h"

#include <QUuid>

#include <cstdint>
#include <string>
#include <vector>

// The system's application id in every record.
extern const ON_UUID s_AppId;

// Flag word bits of FlagsUserData.
namespace ONUserDataFlags
{
constexpr unsigned Selected = 1;           // object, face or edge selected; on the first layer: styles written
constexpr unsigned Hidden = 2;             // face or edge
constexpr unsigned UpdateWithHistory = 4;  // object
constexpr unsigned Locked = 8;             // face or edge
} // namespace ONUserDataFlags

// The parts every record class shares: ids, duplication, archiving, Cast.
template <typename Record> class QorUserDataRecord : public ON_UserData
{
public:
    QorUserDataRecord()
    {
        m_userdata_uuid = Record::s_ClassId.Uuid();
        m_application_uuid = s_AppId;
    }
    const ON_ClassId* ClassId() const override { return &Record::s_ClassId; }
    ON_Object* DuplicateObject() const override { return new Record(static_cast<const Record&>(*this)); }
    bool Archive() const override { return true; }
    bool GetDescription(ON_wString& description) override
    {
        description = Record::c_Description;
        return true;
    }
    static Record* Cast(ON_Object* object)
    {
        return object && object->IsKindOf(&Record::s_ClassId) ? static_cast<Record*>(object) : nullptr;
    }
    static const Record* Cast(const ON_Object* object)
    {
        return object && object->IsKindOf(&Record::s_ClassId) ? static_cast<const Record*>(object) : nullptr;
    }
    // The owner's record of this class, or null.
    static Record* Find(const ON_Object* owner)
    {
        return owner ? Cast(owner->GetUserData(Record::s_ClassId.Uuid())) : nullptr;
    }
    // The owner's record, attached when it has none.
    static Record* FindOrAttach(ON_Object* owner)
    {
        if (Record* found = Find(owner))
            return found;
        auto* record = new Record();
        if (owner->AttachUserData(record))
            return record;
        delete record;
        return nullptr;
    }
};

// The document id of the curve that represents a B-rep edge (on the edge's 3D curve).
class UUIDUserData : public QorUserDataRecord<UUIDUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"UUID";
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteUuid(m_Id); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadUuid(m_Id); }
    ON_UUID m_Id = ON_nil_uuid;
};

// On the first component of a B-rep written in pieces: how many cavity components follow.
class OuterShellUserData : public QorUserDataRecord<OuterShellUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"OuterShellUserData";
    OuterShellUserData() = default;
    explicit OuterShellUserData(int cavities) : m_Cavities(cavities) {}
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteInt(m_Cavities); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadInt(&m_Cavities); }
    int m_Cavities = 0;
};

// On each further component: the id of the B-rep object it belongs to.
class CavityUserData : public QorUserDataRecord<CavityUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"CavityUserData";
    CavityUserData() = default;
    explicit CavityUserData(const ON_UUID& owner) : m_Owner(owner) {}
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteUuid(m_Owner); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadUuid(m_Owner); }
    ON_UUID m_Owner = ON_nil_uuid;
};

class FlagsUserData : public QorUserDataRecord<FlagsUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"FlagsUserData";
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteInt(m_Flags); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadInt(&m_Flags); }
    unsigned m_Flags = 0;
};

class HistoryUserData : public QorUserDataRecord<HistoryUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"HistoryUserData";
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteString(m_History); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadString(m_History); }
    ON_wString m_History;
};

// The versioned state of a document object, face or edge curve.
class ObjectStateUserData : public QorUserDataRecord<ObjectStateUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"ObjectStateUserData";
    bool Write(ON_BinaryArchive& archive) const override;
    // A count of 0 leaves the bytes as they were.
    bool Read(ON_BinaryArchive& archive) override;
    std::vector<unsigned char> m_State;
};

// An annotation's own settings as a byte block.
class QorUserData : public QorUserDataRecord<QorUserData>
{
public:
    static const ON_ClassId s_ClassId;
    static constexpr const wchar_t* c_Description = L"QorUserData";
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;
    std::vector<unsigned char> m_Block;
};

// Attaching (writers).
void SetUUID(ON_Object* object, const ON_UUID& id);
// ORs the bits into the flag word; bits are never cleared.
void SetFlag(ON_Object* object, unsigned bits, bool);
// Swaps the bytes into the record; the caller receives its previous bytes.
void SetObjectState(ON_Object* object, std::vector<unsigned char>& bytes);

// Queries (readers).
// False and a nil id without a record.
bool GetUUID(const ON_Object* object, ON_UUID& id);
// True when the object's flag word has any of the bits.
bool GetFlag(const ON_Object* object, unsigned bits);
bool GetHistory(const ON_Object* object, std::wstring& text);
// Points at the record's bytes (no copy); null and false without one.
bool GetObjectState(const ON_Object* object, const std::vector<unsigned char>*& bytes);

// Copies of the system's records on `from` attached to `to` (which has none of them yet): OpenNURBS leaves
// them behind when it copies an object, since their copy count is 0.
void CopySystemRecords(const ON_Object& from, ON_Object& to);

// The two id types lay out their 16 bytes alike.
QUuid ConvertUUID(const ON_UUID& id);
ON_UUID ConvertUUID(const QUuid& id);
