#include "commands/AsyncFactoryCalculation.h"

#include "commands/CommandLink.h"
#include "commands/CommandProcessor.h"
#include "commands/CommandProcessorSocket.h"
#include "commands/FactoryText.h"
#include "commands/ProcessorMessages.h"
#include "commands/WaitableObject.h"
#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/ActiveCPlane.h"
#include "runtime/CrashHandler.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/Thread.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/MeshSettingsRecord.h"

#include <QTimer>

#include <locale>

namespace
{
constexpr int c_ShutdownWaitMilliseconds = 2000;

// Main-thread state of the window's one outstanding request.
std::unique_ptr<CommandProcessor> s_pProcessor;
CRefPtr<GeometryFactoryBase> s_AsyncFactory;
CRefPtr<AsyncUpdateWaiter> s_ResultWaiter;
uint64_t s_CurrentTransactionId = 1;
// The processor start whose child has connected; 0 when none has yet.
uint64_t s_ConnectedGeneration = 0;
// Set while a calculation falls back to the window process, so that its update is not sent again.
bool s_bCalculatingInProcess = false;
QTimer* s_pConnectTimer = nullptr;

void OnProcessorEnded(int exitCode);

CommandProcessor& Processor()
{
    if (!s_pProcessor)
        s_pProcessor = std::make_unique<CommandProcessor>(&OnProcessorEnded);
    return *s_pProcessor;
}

// Whether the child of the current processor start has connected.
bool IsConnected()
{
    return s_pProcessor && s_ConnectedGeneration == s_pProcessor->GetGeneration();
}

void StopConnectTimer()
{
    if (s_pConnectTimer)
        s_pConnectTimer->stop();
}

// The processor never got the work: the window calculates it itself.
void CalculateInProcess(GeometryFactoryBase* factory)
{
    const CRefPtr<GeometryFactoryBase> keep(factory);
    factory->ClearDelayedUpdate();
    factory->ClearOutstandingRequest();
    s_AsyncFactory.Reset();
    s_bCalculatingInProcess = true;
    factory->Update();
    s_bCalculatingInProcess = false;
    AsyncFactoryCalculation::FinishAsyncWaiter();
}

void OnConnectTimeout()
{
    if (IsConnected())
        return;
    WriteLog("Command processor: the processor did not connect in time\n");
    const CRefPtr<GeometryFactoryBase> factory = s_AsyncFactory;
    if (s_pProcessor)
        s_pProcessor->Close();
    if (factory && factory->HasOutstandingRequest())
        CalculateInProcess(factory);
}

void StartConnectTimer()
{
    if (!s_pConnectTimer)
    {
        s_pConnectTimer = new QTimer;
        s_pConnectTimer->setSingleShot(true);
        QObject::connect(s_pConnectTimer, &QTimer::timeout, &OnConnectTimeout);
    }
    s_pConnectTimer->start(c_ProcessorConnectTimeoutMilliseconds);
}

void OnProcessorConnected(uint64_t generation)
{
    if (!s_pProcessor || generation != s_pProcessor->GetGeneration())
        return;
    s_ConnectedGeneration = generation;
    StopConnectTimer();
}

// Any end of the processor while a request is outstanding ends that request: a crash or any death after
// the child connected is a failed calculation; a child that never connected leaves the work to the window.
void OnProcessorEnded(int exitCode)
{
    const CRefPtr<GeometryFactoryBase> factory = s_AsyncFactory;
    const bool connected = IsConnected();
    if (!factory || !factory->HasOutstandingRequest())
        return;
    WriteLog("Command processor: ended with exit code " + std::to_string(exitCode) + " while calculating\n");
    StopConnectTimer();
    if (connected || exitCode == c_CrashExitCode)
        AsyncFactoryCalculation::OnCommandProcessorCrashed(factory);
    else
        CalculateInProcess(factory);
}

bool IsChanged(GeomObjectBase* object)
{
    const GeomObjectBase* parent = GetTopLevelParent(object);
    return object->HasFlag(ObjectFlags::PropertiesChanged) ||
           (parent && parent->HasFlag(ObjectFlags::PropertiesChanged));
}

SelectionInfo SelectionOf(const GeomObjectBase* object)
{
    SelectionInfo info;
    info.selected = object->IsSelected();
    info.pickKind = object->GetPickKind();
    info.pickRayOrigin = object->GetPickRayOrigin();
    info.pickRayDirection = object->GetPickRayDirection();
    info.selectionOrder = object->GetSelectionOrder();
    return info;
}

void GiveNewSelectionOrder(GeomObjectBase* object)
{
    if (object->IsSelected())
        object->SetSelectionOrder(ObjectService::IncrementSelectionCounter());
    std::vector<GeomObjectBase*> subObjects;
    object->CollectSubObjects(subObjects);
    for (GeomObjectBase* sub : subObjects)
        if (sub->IsSelected())
            sub->SetSelectionOrder(ObjectService::IncrementSelectionCounter());
}

// One relation of a result: inputs by id, outputs by their position among the created objects.
struct ReceivedRelation
{
    Relation_Type kind;
    std::vector<GeomObjectBase*> inputs;
    std::vector<GeomObjectBase*> outputs;
};

GeomObjectBase* ResolveInput(const GeometryFactoryBase::ObjectVector& factoryInputs, const QUuid& id)
{
    for (const CRefPtr<GeomObjectBase>& input : factoryInputs)
        if (input && input->GetId() == id)
            return input;
    return GeomObjectFromId(id);
}

bool ReadRelations(InterProcessMemoryReceiver& receiver, GeometryFactoryBase* factory,
                   const GeometryFactoryBase::ObjectVector& created, std::vector<ReceivedRelation>& relations)
{
    if (receiver.GetPayload().empty())
        return true;
    uint64_t count = 0;
    if (!receiver.Read(count))
        return false;
    GeometryFactoryBase::ObjectVector factoryInputs;
    factory->CollectObjectInputs(factoryInputs);
    // Every record takes at least 17 bytes, so a count beyond what is left fails at its first short read.
    for (uint64_t i = 0; i < count; ++i)
    {
        uint8_t kind = 0;
        std::vector<QUuid> ids;
        uint64_t outputCount = 0;
        if (!receiver.Read(kind) || !receiver.ReadIds(ids) || !receiver.Read(outputCount))
            return false;
        ReceivedRelation relation{Relation_Type(kind), {}, {}};
        for (const QUuid& id : ids)
            if (GeomObjectBase* input = ResolveInput(factoryInputs, id))
                relation.inputs.push_back(input);
        for (uint64_t j = 0; j < outputCount; ++j)
        {
            int64_t position = -1;
            if (!receiver.Read(position))
                return false;
            if (position >= 0 && uint64_t(position) < created.size())
                relation.outputs.push_back(created[size_t(position)]);
        }
        relations.push_back(std::move(relation));
    }
    return true;
}

// Reads a whole result; false, with nothing applied, when a value does not fit in the payload.
struct ReceivedResult
{
    GeometryFactoryBase::ObjectVector removed;
    GeometryFactoryBase::ObjectVector created;
    GeometryFactoryBase::ObjectVector uiObjects;
    bool removedAny = false;
    std::vector<ReceivedRelation> relations;
};

bool ReadResult(InterProcessMemoryReceiver& receiver, GeometryFactoryBase* factory, ReceivedResult& result)
{
    std::wstring text;
    if (!receiver.ReadString(text))
        return false;
    if (!text.empty())
    {
        std::wistringstream stream(text);
        stream.imbue(std::locale::classic());
        UnserializeInputsApplyToFactory(stream, nullptr, factory);
    }
    std::list<CRefPtr<GeomObjectBase>> created;
    std::list<CRefPtr<GeomObjectBase>> uiObjects;
    std::vector<QUuid> removedIds;
    if (!receiver.ReadObjects(created, false))
        return false;
    if (!receiver.ReadObjects(uiObjects, false) || !receiver.ReadIds(removedIds))
        return false;
    result.created.assign(created.begin(), created.end());
    result.uiObjects.assign(uiObjects.begin(), uiObjects.end());
    for (const CRefPtr<GeomObjectBase>& object : result.created)
        GiveNewSelectionOrder(object);
    if (!ReadRelations(receiver, factory, result.created, result.relations))
        return false;
    result.removedAny = !removedIds.empty();
    if (GeometryDatabase* database = GetGeometryDatabase())
        for (const QUuid& id : removedIds)
            if (GeomObjectBase* object = database->FindObject(id))
                result.removed.emplace_back(object);
    return true;
}
} // namespace

namespace AsyncFactoryCalculation
{
bool BeginAsyncUpdate(GeometryFactoryBase* factory, bool history)
{
    // Recalculation of dependent objects and the fallback calculation stay in the window process.
    if (history || s_bCalculatingInProcess || g_ShuttingDown)
        return false;
    const CRefPtr<GeometryFactoryBase> keep(factory);
    if (factory->HasOutstandingRequest())
    {
        if (!s_ResultWaiter)
        {
            if (factory->IsDelayedUpdatePending())
                return true;
            factory->ScheduleDelayedUpdate();
            if (factory->IsDelayedUpdatePending())
                return true;
        }
        CancelAsyncUpdate(factory);
    }

    CommandLinkCall::ShowCalculationFailedUI(false);
    if (!EnsureAsyncFactoryCommandProcessor())
    {
        WriteLog("Command processor: cannot start " + QString::fromStdWString(GetCommandProcessorPath()).toStdString() +
                 "; calculating in the window\n");
        return false;
    }
    const uint64_t requestId = s_CurrentTransactionId++;
    s_AsyncFactory = factory;
    try
    {
        SendAsyncFactory(factory, requestId);
    }
    catch (const serialize_error&)
    {
        WriteLog("Command processor: the request could not be written; calculating in the window\n");
        s_AsyncFactory.Reset();
        return false;
    }
    factory->SetInputUpdateRevision();
    factory->ClearDelayedUpdate();
    factory->OnRequestSent(requestId, false);
    if (!IsConnected())
        StartConnectTimer();
    return true;
}

void SendAsyncFactory(GeometryFactoryBase* factory, uint64_t requestId)
{
    if (requestId == factory->GetLastSentRequestId())
        return;
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, requestId);
    MeshSettings settings;
    GetMeshSettings(settings);
    AddMeshSettings(sender, settings);
    sender.Add(GetActiveCPlane());
    sender.AddBool(GetGeneratedObjectsInheritStyle());
    sender.AddBool(GetProjectGetStyleFromTarget());
    sender.AddString(SerializeFactory(factory));
    GeometryFactoryBase::ObjectVector objects;
    factory->CollectObjectInputs(objects);
    sender.Add(uint64_t(objects.size()));
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        const QUuid id = object->GetId();
        sender.AddData(reinterpret_cast<const uint8_t*>(&id), sizeof(id));
        const bool changed = IsChanged(object);
        sender.AddBool(changed);
        if (!changed)
            sender.Add(SelectionOf(object));
    }
    auto data = std::make_unique<InterProcessMemorySenderData>();
    sender.End(data.get());
    SendToCommandProcessor(data.release());
}

void CancelAsyncUpdate(GeometryFactoryBase* factory)
{
    factory->ClearDelayedUpdate();
    factory->ClearCalculatingUI();
    if (!factory->HasOutstandingRequest())
        return;
    factory->ClearOutstandingRequest();
    StopConnectTimer();
    Processor().Close();
    if (s_AsyncFactory == factory)
        s_AsyncFactory.Reset();
}

bool WaitForAsyncUpdate(GeometryFactoryBase* factory)
{
    if (!factory->HasOutstandingRequest())
        return true;
    const CRefPtr<GeometryFactoryBase> keep(factory);
    if (factory->IsDelayedUpdatePending())
    {
        // The newer state is what the caller waits for: send it now instead of waiting for the old one.
        CancelAsyncUpdate(factory);
        if (!BeginAsyncUpdate(factory, false))
            CalculateInProcess(factory);
        if (!factory->HasOutstandingRequest())
            return true;
    }
    CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
    s_ResultWaiter = waiter;
    bool answer = true;
    while (waiter->GetEventState() != WaitableEvent_Finished && factory->HasOutstandingRequest())
    {
        if (!waiter->WaitForEvent())
        {
            CancelAsyncUpdate(factory);
            answer = false;
            break;
        }
    }
    s_ResultWaiter.Reset();
    return answer;
}

void FinishAsyncWaiter()
{
    if (!s_ResultWaiter)
        return;
    s_ResultWaiter->Complete();
    WakeUpEventLoop();
}

void CompleteAsyncUpdate(GeometryFactoryBase* factory, InterProcessMemoryReceiver& receiver)
{
    const CRefPtr<GeometryFactoryBase> keep(factory);
    ReceivedResult result;
    if (!ReadResult(receiver, factory, result))
    {
        // A result cut short would leave the request outstanding for good: it ends as failed instead.
        WriteLog("Command processor: a truncated result was dropped\n");
        if (receiver.GetPayload().empty())
            return;
        InterProcessMemoryReceiver empty;
        empty.SetMessage(receiver.GetHeader(), {});
        CompleteAsyncUpdate(factory, empty);
        return;
    }

    if (result.created.empty() && !result.removedAny && result.uiObjects.empty() &&
        !factory->IsEmptyResultNoFailure())
    {
        Processor().RequestRenewal();
        CommandLinkCall::ShowCalculationFailedUI(true);
    }

    factory->ApplyDeliveredResults(std::move(result.removed), result.created, std::move(result.uiObjects));
    CommandLinkCall::RedrawViewports();
    for (const ReceivedRelation& relation : result.relations)
        factory->RelateObjects(relation.inputs, relation.outputs, relation.kind, false);

    factory->ClearOutstandingRequest();
    StopConnectTimer();
    if (s_AsyncFactory == factory)
        s_AsyncFactory.Reset();

    if (factory->IsDelayedUpdatePending())
    {
        factory->ClearDelayedUpdate();
        if (!BeginAsyncUpdate(factory, false))
            CalculateInProcess(factory);
    }
    else
    {
        FinishAsyncWaiter();
    }
}

void OnCommandProcessorCrashed(GeometryFactoryBase* factory)
{
    if (factory->HasOutstandingRequest())
    {
        InterProcessMemoryReceiver empty;
        ProcessorMessageHeader header;
        header.type = ProcessorMessage_Result;
        header.magic = ProcessorMessages::c_Magic;
        header.requestId = factory->GetOutstandingRequestId();
        empty.SetMessage(header, {});
        CompleteAsyncUpdate(factory, empty);
    }
    WakeUpEventLoop();
}

void OnReceivedDataComplete(InterProcessMemoryReceiver& receiver)
{
    GeometryFactoryBase* factory = s_AsyncFactory;
    if (g_ShuttingDown || !factory || receiver.GetPayload().empty() ||
        receiver.GetRequestId() != factory->GetOutstandingRequestId())
        return;
    if (receiver.GetType() == ProcessorMessage_Result)
        CompleteAsyncUpdate(factory, receiver);
    else if (receiver.GetType() == ProcessorMessage_RequestObjects)
        SendRequestedObjects(receiver, factory->IsNonInteractiveCalculation());
    else if (receiver.GetType() == ProcessorMessage_CalculationFailed)
        OnCommandProcessorCrashed(factory);
}
} // namespace AsyncFactoryCalculation

void SendRequestedObjects(InterProcessMemoryReceiver& receiver, bool hideShowPoints)
{
    std::vector<QUuid> ids;
    if (!receiver.ReadIds(ids))
        return;
    std::vector<GeomObjectBase*> objects;
    for (const QUuid& id : ids)
        if (GeomObjectBase* object = GeomObjectFromId(id))
        {
            object->ClearPropertiesChanged();
            objects.push_back(object);
        }
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_RequestedObjects, receiver.GetRequestId());
    try
    {
        sender.AddObjects(objects, false, false, hideShowPoints);
    }
    catch (const serialize_error&)
    {
        // The processor would wait for these objects for ever: the calculation ends as failed.
        WriteLog("Command processor: requested objects could not be written\n");
        if (GeometryFactoryBase* factory = s_AsyncFactory)
            AsyncFactoryCalculation::OnCommandProcessorCrashed(factory);
        return;
    }
    auto data = std::make_unique<InterProcessMemorySenderData>();
    sender.End(data.get());
    SendToCommandProcessor(data.release());
}

int UnserializeInputsApplyToFactory(std::wistringstream& stream, const ReplaceObjectMap* replacements,
                                    GeometryFactoryBase* factory)
{
    std::wstring name;
    uint64_t version = 0;
    uint64_t count = 0;
    if (!UnserializeFactoryStart(stream, name, version, count))
        return 1;
    GeometryFactoryBase::InputList inputs;
    const FactoryTextResult result = UnserializeInputs(stream, count, replacements, inputs);
    if (result != FactoryText_Ok)
        return result;
    factory->PopulateInputs(inputs);
    return 0;
}

GeometryFactoryBase* GetAsyncFactory()
{
    return s_AsyncFactory;
}

CommandProcessor& GetAsyncFactoryCommandProcessor()
{
    return Processor();
}

bool EnsureAsyncFactoryCommandProcessor()
{
    return Processor().Ensure();
}

bool IsAsyncFactoryCommandProcessorConnected()
{
    return IsConnected();
}

void InstallAsyncFactoryCalculation()
{
    CommandLink& link = GetCommandLink();
    link.getAsyncFactory = [] { return GetAsyncFactory(); };
    link.beginAsyncUpdate = &AsyncFactoryCalculation::BeginAsyncUpdate;
    link.waitForAsyncUpdate = &AsyncFactoryCalculation::WaitForAsyncUpdate;
    link.cancelAsyncUpdate = &AsyncFactoryCalculation::CancelAsyncUpdate;
    SetCommandProcessorLinkHandlers({&AsyncFactoryCalculation::OnReceivedDataComplete, &OnProcessorConnected});
}

void ShutdownAsyncFactoryCalculation()
{
    CommandLink& link = GetCommandLink();
    link.getAsyncFactory = nullptr;
    link.beginAsyncUpdate = nullptr;
    link.waitForAsyncUpdate = nullptr;
    link.cancelAsyncUpdate = nullptr;
    if (const CRefPtr<GeometryFactoryBase> factory = s_AsyncFactory)
        AsyncFactoryCalculation::CancelAsyncUpdate(factory);
    // A wait for the result would otherwise go on after the processor is gone.
    if (s_ResultWaiter)
    {
        s_ResultWaiter->Cancel(CancelReason_AppShutdown);
        WakeUpEventLoop();
        s_ResultWaiter.Reset();
    }
    s_pProcessor.reset();
    StopCommandProcessorSocketThread(c_ShutdownWaitMilliseconds);
    SetCommandProcessorLinkHandlers({});
    delete s_pConnectTimer;
    s_pConnectTimer = nullptr;
    s_ConnectedGeneration = 0;
}
