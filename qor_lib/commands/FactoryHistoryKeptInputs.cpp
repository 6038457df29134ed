#include "commands/FactoryHistoryKeptInputs.h"

#include "database/Serialize.h"
#include "objects/ObjectIdHash.h"

#include <list>
#include <mutex>
#include <new>
#include <unordered_map>

namespace
{
// The streams of the live objects made from kept inputs, so that a factory text written from such an
// object keeps it in turn.  Entries whose object is gone are dropped as new ones come.
struct KeptObjects
{
    std::mutex mutex;
    std::unordered_map<QUuid, std::shared_ptr<const std::vector<uint8_t>>, ObjectIdHash> states;
};

KeptObjects& Kept()
{
    // Never destroyed: objects may be let go of while the program ends.
    static auto* kept = new KeptObjects;
    return *kept;
}

void DropFreed(KeptObjects& kept)
{
    for (auto it = kept.states.begin(); it != kept.states.end();)
        it = GeomObjectFromId(it->first) ? std::next(it) : kept.states.erase(it);
}
} // namespace

bool KeepInput(const GeomObjectBase* object, KeptInput& kept)
{
    if (!object)
        return false;
    CRefPtr<GeomObjectBase> copy;
    object->Clone(copy);
    if (!copy)
        return false;
    // The copy's own history is not kept: results built on results would otherwise hold every step before.
    copy->SetHistory(std::wstring());
    try
    {
        Serializer writer(ObjectStream::c_PageSize);
        writer.WriteObject(copy.Get(), false, false, false, nullptr);
        auto state = std::make_shared<std::vector<uint8_t>>();
        writer.GetCompressedData(*state);
        kept.state = std::move(state);
    }
    catch (const serialize_error&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    kept.id = copy->GetId();
    kept.subObjectIds.clear();
    std::vector<GeomObjectBase*> from, to;
    object->CollectSubObjects(from);
    copy->CollectSubObjects(to);
    if (from.size() == to.size())
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i]->GetType() == to[i]->GetType())
                kept.subObjectIds.emplace(from[i]->GetId(), to[i]->GetId());
    return true;
}

CRefPtr<GeomObjectBase> MakeKeptInputObject(const QUuid& id, std::shared_ptr<const std::vector<uint8_t>> state)
{
    if (id.isNull() || !state || state->empty())
        return {};
    KeptObjects& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (GeomObjectBase* live = GeomObjectFromId(id))
    {
        // Another text's copy of the same input may still be in use; any other object is left alone (the
        // reader would update an object outside the document in place).
        if (kept.states.count(id) && !live->IsInDatabase() && !live->GetOwner())
            return CRefPtr<GeomObjectBase>(live);
        return {};
    }
    std::list<CRefPtr<GeomObjectBase>> objects;
    try
    {
        Unserializer reader(state->data(), state->size(), ObjectStream::c_PageSize);
        // Kept inputs are calculated with, never shown: their faces are not meshed.
        reader.ReadObjects(objects, true, nullptr, nullptr);
    }
    catch (const serialize_error&)
    {
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    if (objects.size() != 1 || objects.front()->GetId() != id || objects.front()->IsInDatabase())
        return {};
    DropFreed(kept);
    kept.states[id] = std::move(state);
    return objects.front();
}

std::shared_ptr<const std::vector<uint8_t>> FindKeptInput(const GeomObjectBase* object)
{
    if (!object)
        return {};
    KeptObjects& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const auto found = kept.states.find(object->GetId());
    if (found == kept.states.end() || GeomObjectFromId(object->GetId()) != object)
        return {};
    return found->second;
}
