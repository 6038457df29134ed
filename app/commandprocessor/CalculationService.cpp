/*
 * Takes a calculation from its request message to its answer. BeginCalculateAsyncFactory reads the
 * request, applies its settings to the whole process, updates the store and then looks up each
 * input by id. If all are found it calculates at once; otherwise it asks for the rest, and
 * ReceiveRequestedObjects picks up later with the factory text the caller kept. Both paths end in
 * EndCalculateAsyncFactory, which sends a result or turns an exception into a failure message.
 * Settings from the first message are not sent again with the objects, so no other request may be
 * begun in between.
 */
#include "commandprocessor/CalculationService.h"

#include "commandprocessor/AsyncObjectStore.h"
#include "commands/FactoryText.h"
#include "commands/GeometryFactory.h"
#include "commands/ProcessorMessages.h"
#include "database/Styles.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectTypes.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/MeshSettingsRecord.h"
#include "views/CommandProcessorCPlane.h"

#include <QLocalSocket>
#include <QString>

#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <sstream>

namespace
{
using ObjectVector = GeometryFactoryBase::ObjectVector;

// Unlike SendResult, this gives the socket to Begin directly, so it must not be called once part
// of another answer is on the socket.
void SendFailure(QLocalSocket* socket, uint64_t requestId, const std::wstring& reason)
{
    InterProcessMemorySender sender;
    sender.Begin(socket, ProcessorMessage_CalculationFailed, requestId);
    sender.AddString(reason);
    sender.End(nullptr);
}

// The pointers are borrowed: they stay valid only as long as the vector passed in keeps its
// references.
std::vector<GeomObjectBase*> Pointers(const ObjectVector& objects)
{
    std::vector<GeomObjectBase*> out;
    out.reserve(objects.size());
    for (const CRefPtr<GeomObjectBase>& object : objects)
        out.push_back(object.Get());
    return out;
}

// Each output as its position among the created objects, or -1.
void AddRelationshipRecords(InterProcessMemorySender& sender, const GeometryFactoryBase& factory,
                            const ObjectVector& created)
{
    const auto& records = factory.GetRelationshipRecords();
    sender.Add(static_cast<uint64_t>(records.size()));
    for (const GeometryFactoryBase::RelationshipRecord& record : records)
    {
        // Only the low 8 bits of the relation travel: 0x102 would arrive as 0x02.
        sender.Add(static_cast<uint8_t>(record.relation & 0xFF));
        std::vector<QUuid> inputs;
        // Null inputs are left out, so this list can be shorter than the record's. Outputs keep
        // their places instead, with -1 for one that is not found.
        for (const CRefPtr<GeomObjectBase>& input : record.inputs)
            if (input)
                inputs.push_back(input->GetId());
        sender.AddIds(inputs);
        sender.Add(static_cast<uint64_t>(record.outputs.size()));
        for (const CRefPtr<GeomObjectBase>& output : record.outputs)
        {
            // Compares object pointers, not ids. With created holding A, B, C, an output C is
            // written as 2.
            const auto found = std::find(created.begin(), created.end(), output);
            sender.Add(static_cast<int64_t>(found == created.end() ? -1 : found - created.begin()));
        }
    }
}

void SendResult(QLocalSocket* socket, uint64_t requestId, GeometryFactoryBase* factory, const ObjectVector& removed,
                const ObjectVector& created, const ObjectVector& uiObjects)
{
    std::vector<QUuid> removedIds;
    for (const CRefPtr<GeomObjectBase>& object : removed)
        if (object)
            removedIds.push_back(object->GetId());

    // Filled completely before anything goes on the socket, so that a result that cannot be written
    // leaves room for the failure message.
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_Result, requestId);
    sender.AddString(SerializeFactory(factory));
    sender.AddObjects(Pointers(created), true, true, false);
    sender.AddObjects(Pointers(uiObjects), true, false, false);
    sender.AddIds(removedIds);
    // The positions written here count along created, so it must be the same vector, in the same
    // order, as the one given to AddObjects above.
    AddRelationshipRecords(sender, *factory, created);
    sender.AddBool(factory->IsPartialFailure());
    InterProcessMemorySenderData message;
    sender.End(&message);
    message.Send(socket);
}
} // namespace

void BeginCalculateAsyncFactory(InterProcessMemoryReceiver& receiver, QLocalSocket* socket, std::wstring& factoryText)
{
    // Taken before the body is read, so that even a request cut short can be answered under its
    // own id.
    const uint64_t requestId = receiver.GetRequestId();
    MeshSettings settings;
    BaseParamPlane<double> plane;
    bool inheritStyle = false;
    bool styleFromTarget = false;
    std::wstring text;
    uint64_t count = 0;
    // The reads stop at the first failure and must keep this order, as each takes the next field
    // of the message. No setting is applied until all of them have succeeded.
    if (!ReadMeshSettings(receiver, settings) || !receiver.Read(plane) || !receiver.ReadBool(inheritStyle) ||
        !receiver.ReadBool(styleFromTarget) || !receiver.ReadString(text) || !receiver.Read(count))
    {
        SendFailure(socket, requestId, L"The calculation request was cut short.");
        return;
    }
    SetMeshSettings(settings);
    SetCommandProcessorActiveCPlane(plane);
    SetCommandProcessorGeneratedObjectsInheritStyle(inheritStyle);
    SetCommandProcessorProjectGetStyleFromTarget(styleFromTarget);
    factoryText = text;

    AsyncObjectStore& store = GetAsyncObjectStore();
    // A count larger than the records present ends in a failed read and a failure message. Records
    // handled before that keep their effect on the store and on selections.
    for (uint64_t i = 0; i < count; ++i)
    {
        QUuid id;
        bool changed = false;
        if (!receiver.ReadBytes(&id, sizeof(id)) || !receiver.ReadBool(changed))
        {
            SendFailure(socket, requestId, L"The calculation request was cut short.");
            return;
        }
        GeomObjectBase* object = GeomObjectFromId(id);
        if (changed)
        {
            // The window's object changed since it was sent: the copy here is stale.
            if (object)
                store.Erase(GetTopLevelParent(object)->GetId());
            // A changed record ends after its flag. Reading a selection here would eat into the
            // next record.
            continue;
        }
        SelectionInfo selection;
        // Read even when the object is not held, to move on to the next id.
        if (!receiver.Read(selection))
        {
            SendFailure(socket, requestId, L"The calculation request was cut short.");
            return;
        }
        if (object)
            object->CopySelectionInfoFrom(selection);
    }

    // A set, so an input the factory names twice is asked for once.
    std::set<QUuid> named;
    std::wistringstream stream(factoryText);
    GetFactoryInputIds(stream, named);
    std::vector<QUuid> missing;
    for (const QUuid& id : named)
        if (!GeomObjectFromId(id))
            missing.push_back(id);
    if (missing.empty())
    {
        EndCalculateAsyncFactory(socket, requestId, factoryText);
        return;
    }
    // Reached only when objects must be sent, so a calculation served wholly from objects already
    // here does not age the store.
    store.Age(named);
    InterProcessMemorySender sender;
    sender.Begin(socket, ProcessorMessage_RequestObjects, requestId);
    sender.AddIds(missing);
    sender.End(nullptr);
}

void ReceiveRequestedObjects(InterProcessMemoryReceiver& receiver, QLocalSocket* socket,
                             const std::wstring& factoryText)
{
    std::list<CRefPtr<GeomObjectBase>> objects;
    // Received B-reps are not meshed here: only results are.
    if (!receiver.ReadObjects(objects, true))
    {
        SendFailure(socket, receiver.GetRequestId(), L"The requested objects were cut short.");
        return;
    }
    AsyncObjectStore& store = GetAsyncObjectStore();
    for (const CRefPtr<GeomObjectBase>& object : objects)
        store.Put(object);
    EndCalculateAsyncFactory(socket, receiver.GetRequestId(), factoryText);
}

void EndCalculateAsyncFactory(QLocalSocket* socket, uint64_t requestId, const std::wstring& factoryText)
{
    CRefPtr<GeometryFactoryBase> factory(UnserializeFactory(factoryText, nullptr));
    if (!factory)
    {
        SendFailure(socket, requestId, L"The factory could not be rebuilt from its text.");
        return;
    }
    // These vectors are declared after the factory and so are destroyed before it. That is why
    // success and each handler below clear the collector, or the factory would be left pointing at
    // a dead uiObjects.
    ObjectVector removed;
    ObjectVector created;
    ObjectVector uiObjects;
    try
    {
        // Guide geometry is gathered for the window instead of going into a document.
        factory->SetUIObjectCollector(&uiObjects);
        factory->SetNonInteractiveCalculation(true);
        factory->PrepareInputObjects();
        factory->ProcessObjects(removed, created);
        factory->SetUIObjectCollector(nullptr);
        // Inside the try block, so a failure while the result is being written also reaches the
        // handlers. Nothing has been sent at that stage.
        SendResult(socket, requestId, factory, removed, created, uiObjects);
    }
    catch (const std::bad_alloc&)
    {
        factory->SetUIObjectCollector(nullptr);
        SendFailure(socket, requestId, L"The calculation ran out of memory.");
    }
    catch (const serialize_error&)
    {
        factory->SetUIObjectCollector(nullptr);
        SendFailure(socket, requestId, L"A result failed its read-back check.");
    }
    catch (const std::exception& error)
    {
        factory->SetUIObjectCollector(nullptr);
        SendFailure(socket, requestId, L"The calculation failed: " + QString::fromLocal8Bit(error.what()).toStdWString());
    }
}
