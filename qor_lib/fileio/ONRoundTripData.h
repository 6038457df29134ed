#pragma once

// What the system does not use of an opened 3DM file, kept so that saving the file again loses nothing:
// the tables it does not read (bitmaps, texture mappings, materials, linetypes, groups, lights, hatch
// patterns, instance definitions, history records), the layer, font and dimension-style tables as read,
// the objects it did not convert with their attributes, the attributes of the objects it did convert (by
// object id), and the user tables it does not read.
//
// An open by path fills a store of its own on the loader thread and, only when the load succeeds, the
// main thread moves it into the process's store; so a cancelled or failed open, an import and a paste
// leave the kept data of the open document as it was.

#include "platform/opennurbs/ONX_Model.h"

#include <map>
#include <memory>

class ON_BinaryArchive;

class ONRoundTripDataManager
{
public:
    enum class KeptTable
    {
        Bitmaps,
        TextureMappings,
        Materials,
        Linetypes,
        Groups,
        Lights,
        HatchPatterns,
        InstanceDefinitions,
        HistoryRecords,
    };

    void Clear();
    bool IsEmpty() const;
    // The 3DM version of the file the data came from (0 when none).
    void SetFileVersion(int version) { m_Model.m_3dm_file_version = version; }
    int GetFileVersion() const { return m_Model.m_3dm_file_version; }

    // Filling (loader thread).
    void ReadTable(ON_BinaryArchive& archive, KeptTable table);
    // A table already read whole (version 1 archives).
    void StoreTable(KeptTable table, ONX_Model_RawTable&& records) { Table(table) = std::move(records); }
    // Records are taken over with their user data.
    void StoreLayer(std::unique_ptr<ON_Layer> layer);
    void StoreFont(std::unique_ptr<ON_Font> font);
    void StoreDimStyle(std::unique_ptr<ON_DimStyle> style);
    // Takes the object over; a null object is ignored.
    void StoreObject(ON_Object* object, ON_3dmObjectAttributes&& attributes);
    // Kept under the attributes' id, unless the id is nil or already kept (the first stays).
    void SaveAttributes(ON_3dmObjectAttributes&& attributes);
    // The open user table's content as it stands; kept only when it reads.
    void ReadUserTable(ON_BinaryArchive& archive, const ON_UUID& id, int version3dm, unsigned versionOpenNURBS);

    // Using (main thread, the full save).
    bool RestoreAttributes(const ON_UUID& id, ON_3dmObjectAttributes& attributes) const;
    // One kept table, within the version limits of the archive being written: texture mappings,
    // linetypes, hatch patterns and history records from version 4, instance definitions from 3.
    bool WriteTable(ON_BinaryArchive& archive, KeptTable table) const;
    bool WriteObjects(ON_BinaryArchive& archive) const;
    bool WriteUserTables(ON_BinaryArchive& archive) const;
    const ONX_Model& GetModel() const { return m_Model; }

private:
    ONX_Model_RawTable& Table(KeptTable table);
    const ONX_Model_RawTable& Table(KeptTable table) const;

    ONX_Model m_Model;
    std::map<ON_UUID, ON_3dmObjectAttributes> m_Attributes;
};

// The process's store, made on first use (thread-safe).
ONRoundTripDataManager& GetONRoundTripDataManager();
// Empties the process's store (the document's geometry was destroyed).
void ClearONRoundTripData();
// Replaces the process's store with a loaded one (main thread).
void ReplaceONRoundTripData(ONRoundTripDataManager&& loaded);
