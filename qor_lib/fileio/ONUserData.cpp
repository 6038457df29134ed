/*
 * Registers the system's user-data record classes with the 3DM library and implements their block
 * payloads, along with the functions that set, query and copy records on an object. The setters go
 * through FindOrAttach, so an owner's existing record is updated, not doubled. The queries go
 * through Find and attach nothing. Which records belong to the system is decided by s_AppId, which
 * the record constructor puts into each one.
 */
#include "fileio/ONUserData.h"

#include <cstring>

const ON_UUID s_AppId = ON_UuidFromString("8F79873E-9D01-41B4-9BDE-608A79E25421");

namespace
{
// Factory given to the class id, through which an empty record can be made without naming its
// type.
template <typename Record> ON_Object* CreateRecord()
{
    return new Record();
}

// Both must be records of the class: base part and payload are assigned.
template <typename Record> bool CopyRecord(const ON_Object* source, ON_Object* destination)
{
    // Cast gives null for an object of another class, so a mismatch returns false with the
    // destination untouched.
    const Record* from = Record::Cast(source);
    Record* to = Record::Cast(destination);
    if (!from || !to)
        return false;
    *to = *from;
    return true;
}

// A byte block read into `bytes`: the count is bounded by what the record still holds, so a damaged
// count cannot ask for more memory than the file has.
bool ReadBlock(ON_BinaryArchive& archive, size_t count, std::vector<unsigned char>& bytes)
{
    if (!archive.CanRead(count, 1))
        return false;
    bytes.resize(count);
    return archive.ReadChar(count, bytes.data());
}
} // namespace

// Defines the class id of one record class. #cls makes the registered name the C++ class name, so
// renaming a class also changes the name it registers.
#define QOR_USER_DATA_CLASS(cls, uuid)                                                                      \
    const ON_ClassId cls::s_ClassId(#cls, "ON_UserData", CreateRecord<cls>, CopyRecord<cls>, uuid)

QOR_USER_DATA_CLASS(UUIDUserData, "BF9D774C-B90C-4419-AA63-F39827CC72E2");
// The lower-case group is how the class was first registered; files carry it so.
QOR_USER_DATA_CLASS(OuterShellUserData, "E461FBFC-C056-4f84-ACA6-73E37F8698E3");
QOR_USER_DATA_CLASS(CavityUserData, "F155C8D1-8E73-4012-9624-CAF6F65E0180");
QOR_USER_DATA_CLASS(FlagsUserData, "D0D33C41-9A63-4020-AD1D-9A56A7B809AA");
QOR_USER_DATA_CLASS(HistoryUserData, "4883A0CF-967D-4316-ABBB-B3DEDB9681CC");
QOR_USER_DATA_CLASS(ObjectStateUserData, "1FB26AE4-08EE-4183-A36A-91F7C52595DE");
QOR_USER_DATA_CLASS(QorUserData, "E50B8CE9-1AC0-4A61-A273-8037306FFCDF");

bool ObjectStateUserData::Write(ON_BinaryArchive& archive) const
{
    const auto count = static_cast<unsigned>(m_State.size());
    // The count goes first and the bytes follow: three bytes are written as the integer 3 and then
    // the block, an empty state as a lone 0.
    return archive.WriteInt(count) && (count == 0 || archive.WriteChar(count, m_State.data()));
}

bool ObjectStateUserData::Read(ON_BinaryArchive& archive)
{
    unsigned count = 0;
    if (!archive.ReadInt(&count))
        return false;
    return count == 0 || ReadBlock(archive, count, m_State);
}

bool QorUserData::Write(ON_BinaryArchive& archive) const
{
    // The count is written with WriteBigSize here, not WriteInt as for ObjectStateUserData, so the
    // two layouts are not interchangeable and Read has to match.
    return archive.WriteBigSize(m_Block.size()) && (m_Block.empty() || archive.WriteChar(m_Block.size(), m_Block.data()));
}

bool QorUserData::Read(ON_BinaryArchive& archive)
{
    // Cleared first, so a stored count of 0 yields an empty block even when the record held bytes
    // before.
    m_Block.clear();
    size_t count = 0;
    if (!archive.ReadBigSize(&count))
        return false;
    return count == 0 || ReadBlock(archive, count, m_Block);
}

void SetUUID(ON_Object* object, const ON_UUID& id)
{
    // A null object, or one that refuses the record, is passed over silently.
    if (UUIDUserData* record = object ? UUIDUserData::FindOrAttach(object) : nullptr)
        record->m_Id = id;
}

void SetFlag(ON_Object* object, unsigned bits, bool)
{
    if (FlagsUserData* record = object ? FlagsUserData::FindOrAttach(object) : nullptr)
        record->m_Flags |= bits;
}

void SetObjectState(ON_Object* object, std::vector<unsigned char>& bytes)
{
    // When no record can be attached, no swap happens and the caller keeps its bytes.
    if (ObjectStateUserData* record = object ? ObjectStateUserData::FindOrAttach(object) : nullptr)
        record->m_State.swap(bytes);
}

bool GetUUID(const ON_Object* object, ON_UUID& id)
{
    const UUIDUserData* record = UUIDUserData::Find(object);
    id = record ? record->m_Id : ON_nil_uuid;
    return record != nullptr;
}

bool GetFlag(const ON_Object* object, unsigned bits)
{
    const FlagsUserData* record = FlagsUserData::Find(object);
    // One shared bit is enough: a word of 5 matches 6 through bit 4, but does not match 2.
    return record && (record->m_Flags & bits) != 0;
}

bool GetHistory(const ON_Object* object, std::wstring& text)
{
    // Emptied before the lookup so no old text remains without a record. The result tells a record
    // with empty text (true) from no record (false).
    text.clear();
    const HistoryUserData* record = HistoryUserData::Find(object);
    if (record)
        text = record->m_History;
    return record != nullptr;
}

void CopySystemRecords(const ON_Object& from, ON_Object& to)
{
    for (const std::unique_ptr<ON_UserData>& record : from.UserData())
    {
        // Records of other applications are not copied.
        if (record->m_application_uuid != s_AppId)
            continue;
        ON_UserData* copy = ON_UserData::Cast(record->DuplicateObject());
        // The owner takes the copy over only when attaching succeeds; a refused copy still belongs
        // to this function and has to be deleted.
        if (copy && !to.AttachUserData(copy))
            delete copy;
    }
}

bool GetObjectState(const ON_Object* object, const std::vector<unsigned char>*& bytes)
{
    const ObjectStateUserData* record = ObjectStateUserData::Find(object);
    // The pointer leads into the record itself, so it is valid only while the owner keeps that
    // record.
    bytes = record ? &record->m_State : nullptr;
    return record != nullptr;
}

QUuid ConvertUUID(const ON_UUID& id)
{
    return QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
                 id.Data4[5], id.Data4[6], id.Data4[7]);
}

ON_UUID ConvertUUID(const QUuid& id)
{
    ON_UUID out;
    out.Data1 = id.data1;
    out.Data2 = id.data2;
    out.Data3 = id.data3;
    // The last eight bytes are a plain array in both types and are copied in order, so converting
    // an id there and back gives the same id.
    std::memcpy(out.Data4, id.data4, 8);
    return out;
}

// The library asks the program for fresh ids.
bool ON_CreateUuid(ON_UUID& id)
{
    id = ConvertUUID(QUuid::createUuid());
    return true;
}
