/*
 * Pool threads turn each 3DM B-rep that is complete in itself straight into document objects. A
 * piece of a solid stored with cavities is only filed, under its outer shell's id, in a map that
 * the threads share behind a mutex. Once the pool is done, AssembleCavities converts each solid's
 * pieces together, or one by one where they do not make a whole. Both paths end in AddBRep, which
 * reports what was left out.
 */
#include "fileio/ONBrepObjects.h"

#include "fileio/ONBrepConversion.h"
#include "fileio/ONObjectConversion.h"
#include "fileio/ONUserData.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"

#include "platform/kernel/IwBrep.h"
#include "platform/opennurbs/ON_Brep.h"

namespace
{
// CAD Exchanger writes separate bodies as one B-rep: each group of faces connected through shared edges
// becomes a B-rep of its own. Others stay whole.
std::vector<IwBrep*> Bodies(std::unique_ptr<IwBrep> brep, bool split)
{
    std::vector<std::vector<IwFace*>> groups;
    if (split)
        GatherContiguousChunks(brep.get(), groups);
    // Without `split` no groups are gathered, so the B-rep itself is handed on. With two or more
    // groups the bodies are copies, and the original is deleted when this function returns.
    if (groups.size() < 2)
        return {brep.release()};
    std::vector<IwBrep*> bodies;
    for (const std::vector<IwFace*>& group : groups)
        if (IwBrep* body = CopyFaces(brep.get(), group))
            bodies.push_back(body);
    return bodies;
}

// Document B-reps from a valid conversion (several when the file's writer put bodies together), each with
// the object's id (repeats get fresh ones) and properties; or false with the reason reported.
bool AddBRep(ONBrepConversion& conversion, const ON_Object* source, const ONObjectProperties& properties,
             LoadONObjectData& data)
{
    if (!conversion.valid)
    {
        data.LeaveOut("B-rep", conversion.reason.empty() ? "not converted" : conversion.reason);
        return false;
    }
    // Missing faces alone do not stop the object: a valid B-rep is still added, and the report
    // says how many faces it lacks.
    if (conversion.facesLeftOut)
        data.LeaveOut(std::to_string(conversion.facesLeftOut) + " B-rep face(s)", conversion.reason);
    bool added = false;
    for (IwBrep* body : Bodies(std::move(conversion.brep), data.file.writtenByCADExchanger))
    {
        BRep::CreateOptions options;
        options.id = ConvertUUID(data.attributes.m_uuid);
        // A hidden object is meshed when it is shown.
        options.noMeshes = properties.hidden;
        // ConvertONBrep has already split the faces at their creases.
        options.facesAlreadySplit = true;
        CRefPtr<BRep> object(BRep::Create(body, options));
        if (!object)
            continue;
        ApplyProperties(object.Get(), source, properties);
        data.AddObject(object.Get(), properties.selected);
        added = true;
    }
    // One body that became a document object is enough for true, and the callers then treat the
    // whole source as converted.
    return added;
}

void StoreCavityPart(CavityPart&& part, bool outer, int announced, const ON_UUID& key, const ONLoadContext& file)
{
    // The lock covers the lookup as well, since operator[] inserts an entry for whichever piece of
    // a solid comes first. A cavity may therefore arrive before its outer shell, and the announced
    // count stays unset by it.
    std::lock_guard<std::mutex> lock(*file.cavityMutex);
    CavityInfo& info = (*file.cavities)[key];
    if (outer && !info.outer)
    {
        info.announced = announced;
        info.outer = std::make_unique<CavityPart>(std::move(part));
    }
    else
    {
        // A second outer shell under the same id also lands here and counts as a cavity: with 2
        // announced and both present, 3 are stored, the counts differ and the pieces are loaded
        // separately.
        info.cavities.push_back(std::move(part));
    }
}

// One piece on its own, with its own id; an outer shell without its history and state, which belong to
// the whole solid. Kept for the next save when it does not convert.
void AddPiece(CavityPart& part, bool outer, const ONLoadContext& file, ONThreadOutput& output)
{
    LoadONObjectData data{output, part.attributes, file, part.index};
    ONBrepConversion conversion = ConvertONBrep({part.brep.get()}, *GetIwContext(), file.tolerance);
    if (!AddBRep(conversion, outer ? nullptr : part.source.get(), part.properties, data))
        output.unconverted.emplace_back(std::move(part.source), part.attributes);
    else
        output.convertedAttributes.push_back(part.attributes);
}
} // namespace

bool LoadONBrepObject(std::unique_ptr<ON_Brep> brep, std::unique_ptr<ON_Object>& source,
                      const ONObjectProperties& properties, LoadONObjectData& data)
{
    // Scaling comes before the piece is filed, so the B-reps in the map are already scaled and
    // AssembleCavities must not scale them again.
    if (data.file.scale != 1 && !brep->Scale(data.file.scale))
        return false;
    const OuterShellUserData* outer = OuterShellUserData::Find(source.get());
    const CavityUserData* cavity = outer ? nullptr : CavityUserData::Find(source.get());
    if (outer || cavity)
    {
        // The shell's own id and the owner id recorded on its cavities are the same key, which
        // brings the pieces together. Key and count are copied here because the records they come
        // from leave with `source` below.
        const ON_UUID key = outer ? data.attributes.m_uuid : cavity->m_Owner;
        const int announced = outer ? outer->m_Cavities : 0;
        CavityPart part{nullptr, std::move(brep), data.attributes, properties, data.index};
        part.source = std::move(source);
        StoreCavityPart(std::move(part), outer != nullptr, announced, key, data.file);
        return true;
    }
    ONBrepConversion conversion = ConvertONBrep({brep.get()}, *GetIwContext(), data.file.tolerance);
    return AddBRep(conversion, source.get(), properties, data);
}

void AssembleCavities(CavityData_t& cavities, const ONLoadContext& file, ONThreadOutput& output)
{
    for (auto& [id, info] : cavities)
    {
        bool whole = false;
        // The shell must be present before anything is read from it, all announced cavities must
        // have arrived, and the shell must be closed to bound material. With 3 announced and 2
        // stored, the pieces go to AddPiece instead.
        if (info.outer && static_cast<int>(info.cavities.size()) == info.announced && info.outer->brep->IsSolid())
        {
            // The outer shell has to be first, as ConvertONBrep takes the first part for it.
            std::vector<ON_Brep*> parts{info.outer->brep.get()};
            for (CavityPart& c : info.cavities)
                parts.push_back(c.brep.get());
            ONBrepConversion conversion = ConvertONBrep(parts, *GetIwContext(), file.tolerance);
            // A joint conversion that is not valid is not reported here. Each piece is converted
            // again by AddPiece, from the state the clean-up in place left it in, and reports its
            // own failure.
            if (conversion.valid)
            {
                CavityPart& outer = *info.outer;
                // The shell's index gives the assembled solid the shell's place in the object
                // table when the loader sorts the objects.
                LoadONObjectData data{output, outer.attributes, file, outer.index};
                whole = AddBRep(conversion, outer.source.get(), outer.properties, data);
                if (whole)
                {
                    output.convertedAttributes.push_back(outer.attributes);
                    for (CavityPart& c : info.cavities)
                        output.convertedAttributes.push_back(c.attributes);
                }
            }
        }
        if (whole)
            continue;
        if (info.outer)
        {
            // Only a wrong count gets this line. Cavities whose shell never came are loaded
            // without it, as there is no announced number to compare with.
            if (static_cast<int>(info.cavities.size()) != info.announced)
                output.report.leftOut.push_back("solid with " + std::to_string(info.announced) +
                                                " cavities: " + std::to_string(info.cavities.size()) +
                                                " found, its pieces loaded as separate B-reps");
            AddPiece(*info.outer, true, file, output);
        }
        for (CavityPart& c : info.cavities)
            AddPiece(c, false, file, output);
    }
    cavities.clear();
}
