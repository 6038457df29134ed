/*
 * Turns document objects, or one 3DM object, into 3DM data in memory or in a dump file. The
 * clipboard path runs WriteObjectsToArchive twice with the same arguments, first into a counter
 * and then into a block of the counted size, and SerializeONObject does the same with a bare
 * object. DumpObjects streams to a file instead, so it needs no counting pass. Whole archives keep
 * one order: the sections before the objects, the table, the sections after it, the end mark.
 */
#include "fileio/ONMemoryData.h"

#include "fileio/ONFileWriter.h"
#include "fileio/ONObjectWriter.h"
#include "fileio/ONSession.h"
#include "objects/ObjectOwners.h"
#include "runtime/CrtFile.h"

#include "platform/opennurbs/ON_Archives.h"

#include <cstring>
#include <map>

bool WriteObjectsToArchive(const ObjectRefList& objects, ON_BinaryArchive& archive, unsigned version)
{
    ONSession session;
    if (!WriteEverythingBeforeObjects(archive, version, false, nullptr))
        return false;
    ONObjectTableWrite table(archive);
    // A refused record is only counted here and does not fail the archive; the result rests on End
    // and the closing sections.
    for (const CRefPtr<GeomObjectBase>& object : objects)
        table.Note(WriteObject(archive, object.Get(), true, false, nullptr));
    return table.End() && WriteEverythingAfterObjects(archive, false) && archive.Write3dmEndMark();
}

bool SaveRhinoFileToClipboardData(const ObjectRefList& objects, unsigned version, QByteArray& out)
{
    out.clear();
    ON_SizeCalculatorArchive counter;
    // The size must fit the int that resize takes, and the 4 keeps room for the length prefix.
    if (!WriteObjectsToArchive(objects, counter, version) || counter.Size() == 0 || counter.Size() > INT32_MAX - 4)
        return false;
    const uint64_t size = counter.Size();
    const bool lengthFirst = version <= 2;
    out.resize(static_cast<int>(size + (lengthFirst ? 4 : 0)));
    auto* block = reinterpret_cast<unsigned char*>(out.data());
    if (lengthFirst)
    {
        const auto length = static_cast<uint32_t>(size);
        // Lowest byte first, whatever the machine's byte order: a length of 0x00012345 is stored
        // as 45 23 01 00. The prefix does not count its own four bytes.
        for (int i = 0; i < 4; ++i)
            block[i] = static_cast<unsigned char>(length >> (8 * i));
        block += 4;
    }
    ON_WriteMemoryArchive archive(block, size);
    // The second pass must end exactly where the count did; a shorter result would leave a tail of
    // the block that is not archive data.
    if (!WriteObjectsToArchive(objects, archive, version) || archive.CurrentPosition() != size)
    {
        out.clear();
        return false;
    }
    return true;
}

bool SerializeONObject(const ON_Object* object, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (!object)
        return false;
    // A bare object has no start section to give the archive its versions, and they can change
    // what is written, so both passes must set the same ones before WriteObject.
    const auto prepare = [](ON_BinaryArchive& archive)
    {
        archive.SetArchive3dmVersion(static_cast<int>(GetDefault3DMVersion()));
        archive.SetArchiveOpenNURBSVersion(ON::Version());
    };
    ON_SizeCalculatorArchive counter;
    prepare(counter);
    if (!counter.WriteObject(*object) || counter.Size() == 0)
        return false;
    bytes.resize(static_cast<size_t>(counter.Size()));
    ON_WriteMemoryArchive archive(bytes.data(), bytes.size());
    prepare(archive);
    if (!archive.WriteObject(*object) || archive.CurrentPosition() != bytes.size())
    {
        bytes.clear();
        return false;
    }
    return true;
}

bool DumpObjects(const std::wstring& path, const std::set<CRefPtr<GeomObjectBase>>& objects, unsigned long maxBytes)
{
    if (objects.empty())
        return true;
    // The set drops repeats while the vector keeps the order of first appearance: three objects
    // with the same top-level parent give one record.
    std::set<const GeomObjectBase*> owners;
    std::vector<const GeomObjectBase*> ordered;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        const GeomObjectBase* owner = GetTopLevelParent(object.Get());
        if (!owner)
            owner = object.Get();
        if (owners.insert(owner).second)
            ordered.push_back(owner);
    }
    return WriteFileWithOverwriteBackup(path, [&](FILE* file)
    {
        ONSession session;
        ON_BinaryFile archive(ON::write3dm, file);
        archive.EnableMemoryBuffer(16384);
        if (!WriteEverythingBeforeObjects(archive, GetDefault3DMVersion(), false, nullptr))
            return false;
        ONObjectTableWrite table(archive);
        for (const GeomObjectBase* owner : ordered)
        {
            // The limit is tested after the record, so the first owner is attempted whatever
            // maxBytes is, and the file can pass the limit by its last record and the closing
            // sections.
            table.Note(WriteObject(archive, owner, false, true, nullptr));
            // The archive's size counts what it still holds in memory, which the stream's position does not.
            if (maxBytes != 0 && archive.WrittenSize() > maxBytes)
                break;
        }
        // Flush comes last because the archive buffers in memory; without it the end of the file
        // might not have reached the stream when success is reported.
        return table.End() && WriteEverythingAfterObjects(archive, false) && archive.Write3dmEndMark() &&
               archive.Flush();
    });
}
