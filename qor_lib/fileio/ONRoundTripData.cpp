/*
 * Holds the parts of an opened 3DM file that have to survive until the next save, in an ONX_Model
 * plus a map of attributes keyed by object id. Reading fills it through ReadTable, ReadUserTable
 * and the Store and Save methods. Saving takes the data out again with RestoreAttributes and the
 * Write methods, which leave the store unchanged. The free functions at the end reach the one
 * store of the process, which is emptied or overwritten in place.
 */
#include "fileio/ONRoundTripData.h"

#include "platform/opennurbs/ON_BinaryArchive.h"

void ONRoundTripDataManager::Clear()
{
    // The attribute map lives outside the model, so both have to be emptied; otherwise attributes
    // of a closed document could be restored onto an object with the same id.
    m_Model.Destroy();
    m_Attributes.clear();
}

// The nine raw tables are compared by their records. The file version is not looked at, so a store
// holding only a version number still counts as empty.
bool ONRoundTripDataManager::IsEmpty() const
{
    const ONX_Model& m = m_Model;
    for (const ONX_Model_RawTable* t :
         {&m.m_bitmap_table, &m.m_texture_mapping_table, &m.m_material_table, &m.m_linetype_table, &m.m_group_table,
          &m.m_light_table, &m.m_hatch_pattern_table, &m.m_idef_table, &m.m_history_record_table})
        if (!t->m_records.empty())
            return false;
    return m.m_layer_table.empty() && m.m_font_table.empty() && m.m_dimstyle_table.empty() &&
           m.m_object_table.empty() && m.m_userdata_table.empty() && m_Attributes.empty();
}

ONX_Model_RawTable& ONRoundTripDataManager::Table(KeptTable table)
{
    // Borrows the const overload so that the mapping from enum to table exists once. Casting the
    // const away is legal because this overload runs only on a non-const store.
    return const_cast<ONX_Model_RawTable&>(static_cast<const ONRoundTripDataManager*>(this)->Table(table));
}

const ONX_Model_RawTable& ONRoundTripDataManager::Table(KeptTable table) const
{
    switch (table)
    {
    case KeptTable::Bitmaps:
        return m_Model.m_bitmap_table;
    case KeptTable::TextureMappings:
        return m_Model.m_texture_mapping_table;
    case KeptTable::Materials:
        return m_Model.m_material_table;
    case KeptTable::Linetypes:
        return m_Model.m_linetype_table;
    case KeptTable::Groups:
        return m_Model.m_group_table;
    case KeptTable::Lights:
        return m_Model.m_light_table;
    case KeptTable::HatchPatterns:
        return m_Model.m_hatch_pattern_table;
    case KeptTable::InstanceDefinitions:
        return m_Model.m_idef_table;
    // Leaves the switch for the return below it, so the function returns a table on every path.
    case KeptTable::HistoryRecords:
        break;
    }
    return m_Model.m_history_record_table;
}

void ONRoundTripDataManager::ReadTable(ON_BinaryArchive& archive, KeptTable table)
{
    // Records are kept as their chunks, CRCs included, so a record this library cannot parse is still
    // written back exactly as it came.
    ONX_Model::ReadRawTable(archive, Table(table));
}

void ONRoundTripDataManager::StoreLayer(std::unique_ptr<ON_Layer> layer)
{
    m_Model.m_layer_table.push_back(std::move(layer));
}

void ONRoundTripDataManager::StoreFont(std::unique_ptr<ON_Font> font)
{
    m_Model.m_font_table.push_back(std::move(font));
}

void ONRoundTripDataManager::StoreDimStyle(std::unique_ptr<ON_DimStyle> style)
{
    m_Model.m_dimstyle_table.push_back(std::move(style));
}

void ONRoundTripDataManager::StoreObject(ON_Object* object, ON_3dmObjectAttributes&& attributes)
{
    // Tested before an entry is made, so a null object adds no row and the caller's attributes are
    // not moved from.
    if (!object)
        return;
    ONX_Model_Object kept;
    kept.m_object.reset(object);
    kept.m_attributes = std::move(attributes);
    m_Model.m_object_table.push_back(std::move(kept));
}

void ONRoundTripDataManager::SaveAttributes(ON_3dmObjectAttributes&& attributes)
{
    // The id is copied out first because the attributes it belongs to are moved in the same call
    // that uses it as key. The lookup comes before emplace because emplace may consume its
    // arguments even when the key already exists.
    const ON_UUID id = attributes.m_uuid;
    if (!ON_UuidIsNil(id) && m_Attributes.find(id) == m_Attributes.end())
        m_Attributes.emplace(id, std::move(attributes));
}

void ONRoundTripDataManager::ReadUserTable(ON_BinaryArchive& archive, const ON_UUID& id, int version3dm,
                                           unsigned versionOpenNURBS)
{
    // Filled as a local and added only after a successful read, so a failed read leaves no partial
    // entry. Both versions stay with the content because WriteUserTables hands them back along
    // with it.
    ONX_Model_UserData table;
    if (!archive.Read3dmAnonymousUserTable(version3dm, versionOpenNURBS, table.m_goo))
        return;
    table.m_uuid = id;
    table.m_usertable_3dm_version = version3dm;
    table.m_usertable_opennurbs_version = versionOpenNURBS;
    m_Model.m_userdata_table.push_back(std::move(table));
}

bool ONRoundTripDataManager::RestoreAttributes(const ON_UUID& id, ON_3dmObjectAttributes& attributes) const
{
    const auto found = m_Attributes.find(id);
    if (found == m_Attributes.end())
        return false;
    // Copied, not moved out, so the same store can serve a second save. When the id is unknown,
    // the caller's attributes stay as they were.
    attributes = found->second;
    return true;
}

bool ONRoundTripDataManager::WriteTable(ON_BinaryArchive& archive, KeptTable table) const
{
    const int version = archive.Archive3dmVersion();
    const bool fromVersion4 = table == KeptTable::TextureMappings || table == KeptTable::Linetypes ||
                              table == KeptTable::HatchPatterns || table == KeptTable::HistoryRecords;
    // A table the target version has no place for is left out and reported as success, so saving
    // to an older version does not fail over it. For example, version 3 leaves out linetypes but
    // writes instance definitions, and version 2 leaves out both.
    if ((fromVersion4 && version <= 3) || (table == KeptTable::InstanceDefinitions && version <= 2))
        return true;
    return ONX_Model::WriteRawTable(archive, Table(table), "kept");
}

bool ONRoundTripDataManager::WriteObjects(ON_BinaryArchive& archive) const
{
    bool ok = true;
    for (const ONX_Model_Object& kept : m_Model.m_object_table)
        if (kept.m_object)
            ok = archive.Write3dmObject(*kept.m_object, &kept.m_attributes) && ok;
    return ok;
}

bool ONRoundTripDataManager::WriteUserTables(ON_BinaryArchive& archive) const
{
    bool ok = true;
    // Tables with a nil id are passed over without making the result false; a failed write does
    // not stop the tables after it.
    for (const ONX_Model_UserData& table : m_Model.m_userdata_table)
        if (!ON_UuidIsNil(table.m_uuid))
            ok = archive.Write3dmAnonymousUserTableRecord(table.m_uuid, table.m_usertable_3dm_version,
                                                          table.m_usertable_opennurbs_version, table.m_goo) &&
                 ok;
    return ok;
}

ONRoundTripDataManager& GetONRoundTripDataManager()
{
    // A function-local static is made once even when two threads ask at the same time; it lives until the
    // program ends, so no caller can outlive it.
    static ONRoundTripDataManager* store = new ONRoundTripDataManager;
    return *store;
}

void ClearONRoundTripData()
{
    GetONRoundTripDataManager().Clear();
}

void ReplaceONRoundTripData(ONRoundTripDataManager&& loaded)
{
    // Assigns into the existing object, so references obtained earlier from
    // GetONRoundTripDataManager stay valid and show the loaded data.
    GetONRoundTripDataManager() = std::move(loaded);
}
