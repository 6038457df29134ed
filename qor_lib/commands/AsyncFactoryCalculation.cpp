#include "commands/AsyncFactoryCalculation.h"

#include "commands/CommandLink.h"
#include "commands/CommandProcessor.h"
#include "commands/CommandProcessorSocket.h"
#include "commands/FactoryText.h"
#include "commands/HistoryLinks.h"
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

#include <QTimer>

#include <locale>

namespace
{
constexpr int c_ShutdownWaitMilliseconds = 2000;

// Main-thread state of the window's one outstanding request.
std::unique_ptr<CommandProcessor> s_pProcessor;
CRefPtr<GeometryFactoryBase> s_AsyncFactory;
CRefPtr<AsyncUpdateWaiter> s_ResultWaiter;
// The factory whose result (and the history run that follows it) the result waiter waits for.
GeometryFactoryBase* s_pWaitingFactory = nullptr;
void (*s_AddDisplayMeshSettings)(InterProcessMemorySender& sender) = nullptr;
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

// Whether the child of the current processor start has connected; a handle that never started one has
// generation 0, which no connection names.
bool IsConnected()
{
    return s_pProcessor && s_ConnectedGeneration != 0 && s_ConnectedGeneration == s_pProcessor->GetGeneration();
}

void StopConnectTimer()
{
    if (s_pConnectTimer)
        s_pConnectTimer->stop();
}

// The processor never got the work: the window calculates it itself.  A history run starts over here,
// since the object whose factory was sent has left the run.
void CalculateInProcess(GeometryFactoryBase* factory, bool history)
{
    const CRefPtr<GeometryFactoryBase> keep(factory);
    factory->ClearDelayedUpdate();
    factory->ClearOutstandingRequest();
    s_AsyncFactory.Reset();
    s_bCalculatingInProcess = true;
    if (history)
    {
        factory->ClearHistoryRun();
        factory->RunHistoryProcessing();
    }
    else
    {
        factory->Update();
    }
    s_bCalculatingInProcess = false;
    AsyncFactoryCalculation::FinishAsyncWaiter();
}

// The child of the current start will not answer: it is killed and the window calculates its request.
void AbandonUnconnectedProcessor(const char* why)
{
    if (IsConnected())
        return;
    WriteLog(std::string("Command processor: ") + why + "; calculating in the window\n");
    StopConnectTimer();
    const CRefPtr<GeometryFactoryBase> factory = s_AsyncFactory;
    if (s_pProcessor)
        s_pProcessor->Close();
    if (factory && factory->HasOutstandingRequest())
        CalculateInProcess(factory, factory->IsHistoryRequest());
}

void StartConnectTimer()
{
    if (!s_pConnectTimer)
    {
        s_pConnectTimer = new QTimer;
        s_pConnectTimer->setSingleShot(true);
        QObject::connect(s_pConnectTimer, &QTimer::timeout,
                         [] { AbandonUnconnectedProcessor("the processor did not connect in time"); });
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

void OnProcessorListenFailed(uint64_t generation)
{
    if (s_pProcessor && generation == s_pProcessor->GetGeneration())
        AbandonUnconnectedProcessor("the window cannot listen for the processor");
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
        CalculateInProcess(factory, factory->IsHistoryRequest());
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
    std::wstring text;
    GeometryFactoryBase::ObjectVector removed;
    GeometryFactoryBase::ObjectVector created;
    GeometryFactoryBase::ObjectVector uiObjects;
    bool removedAny = false;
    std::vector<ReceivedRelation> relations;
    bool partialFailure = false;
};

// A history result's text is the recalculated object's new history, not this factory's inputs.
bool ReadResult(InterProcessMemoryReceiver& receiver, GeometryFactoryBase* factory, bool history,
                ReceivedResult& result)
{
    std::wstring& text = result.text;
    if (!receiver.ReadString(text))
        return false;
    if (!history && !text.empty())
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
    if (!ReadRelations(receiver, factory, result.created, result.relations) ||
        !receiver.ReadBool(result.partialFailure))
        return false;
    result.removedAny = !removedIds.empty();
    if (GeometryDatabase* database = GetGeometryDatabase())
        for (const QUuid& id : removedIds)
            if (GeomObjectBase* object = database->FindObject(id))
                result.removed.emplace_back(object);
    return true;
}

// Makes toSend the factory's outstanding request; false when no processor could take it.
bool SendRequest(GeometryFactoryBase* factory, GeometryFactoryBase* toSend, bool history)
{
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
        AsyncFactoryCalculation::SendAsyncFactory(factory, toSend, requestId);
    }
    catch (const serialize_error&)
    {
        WriteLog("Command processor: the request could not be written; calculating in the window\n");
        s_AsyncFactory.Reset();
        return false;
    }
    factory->SetInputUpdateRevision();
    factory->ClearDelayedUpdate();
    factory->OnRequestSent(requestId, history);
    if (!IsConnected())
        StartConnectTimer();
    return true;
}

// Starts or continues the recalculation of the objects built on what the factory replaces.  Factories that
// recalculate in the window, and any the processor cannot take, are calculated here at once; the first
// other one goes to the processor, and its result continues the run.  Whoever waits for the factory is
// told when the run ends.
void BeginHistoryUpdate(GeometryFactoryBase* factory)
{
    factory->InitializeHistoryProcessing();
    if (!factory->GetHistoryData().active)
        return;
    factory->ReleaseHistoryCurrent();
    CRefPtr<GeometryFactoryBase> next;
    CRefPtr<GeomObjectBase> object;
    while (factory->ProcessHistory(next, object))
    {
        if (!next->HistoryRecalculatesInProcess() && SendRequest(factory, next, true))
        {
            next->ClearObjectRefs();
            return;
        }
        factory->RecalculateHistoryHere(next, object);
    }
    factory->CompleteHistoryProcessing();
}
} // namespace

namespace AsyncFactoryCalculation
{
bool BeginAsyncUpdate(GeometryFactoryBase* factory, bool history)
{
    // The fallback calculation stays in the window process.
    if (s_bCalculatingInProcess || g_ShuttingDown)
        return false;
    // Another factory's request holds the processor: this factory's history run stays in the window.
    if (history && s_AsyncFactory && s_AsyncFactory != factory)
        return false;
    const CRefPtr<GeometryFactoryBase> keep(factory);
    if (factory->HasOutstandingRequest())
    {
        // A history step does not postpone a newer state of the factory itself: that supersedes it.
        if (!s_ResultWaiter && (history || !factory->IsHistoryRequest()))
        {
            if (factory->IsDelayedUpdatePending())
                return true;
            factory->ScheduleDelayedUpdate();
            if (factory->IsDelayedUpdatePending())
                return true;
        }
        CancelAsyncUpdate(factory);
    }

    if (history)
    {
        BeginHistoryUpdate(factory);
        return true;
    }
    CommandLinkCall::ShowCalculationFailedUI(false);
    return SendRequest(factory, factory, false);
}

void SendAsyncFactory(GeometryFactoryBase* factory, GeometryFactoryBase* toSend, uint64_t requestId)
{
    if (requestId == factory->GetLastSentRequestId())
        return;
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, requestId);
    if (s_AddDisplayMeshSettings)
        s_AddDisplayMeshSettings(sender);
    else
        QOR_LOG("No display mesh settings for the command processor: the tessellation is not installed");
    sender.Add(GetActiveCPlane());
    sender.AddBool(GetGeneratedObjectsInheritStyle());
    sender.AddBool(GetProjectGetStyleFromTarget());
    sender.AddString(SerializeFactory(toSend));
    GeometryFactoryBase::ObjectVector objects;
    toSend->CollectObjectInputs(objects);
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
    if (factory->IsHistoryRequest())
        factory->ClearHistoryRun();
}

bool WaitForAsyncUpdate(GeometryFactoryBase* factory)
{
    if (!factory->HasOutstandingRequest())
        return true;
    const CRefPtr<GeometryFactoryBase> keep(factory);
    if (factory->IsDelayedUpdatePending())
    {
        // The newer state is what the caller waits for: send it now instead of waiting for the old one.
        const bool history = factory->IsHistoryRequest();
        CancelAsyncUpdate(factory);
        if (!BeginAsyncUpdate(factory, history))
            CalculateInProcess(factory, history);
        if (!factory->HasOutstandingRequest())
            return true;
    }
    CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
    s_ResultWaiter = waiter;
    s_pWaitingFactory = factory;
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
    s_pWaitingFactory = nullptr;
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
    // A history step whose run was cleared meanwhile has nowhere to go.
    const bool history = factory->IsHistoryRequest();
    if (history && !factory->GetHistoryData().active)
        return;
    const CRefPtr<GeometryFactoryBase> keep(factory);
    ReceivedResult result;
    if (!ReadResult(receiver, factory, history, result))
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
    else if (result.partialFailure)
        CommandLinkCall::ShowCalculationFailedUI(true);

    if (history)
    {
        // The recalculated object's new version takes its place; its text is the new history.
        const CRefPtr<GeomObjectBase> current = factory->GetHistoryData().current;
        factory->PostProcessHistory(current, result.text, result.created);
        factory->ReleaseHistoryCurrent();
    }
    else
    {
        factory->ApplyDeliveredResults(std::move(result.removed), result.created, std::move(result.uiObjects));
        CommandLinkCall::RedrawViewports();
        for (const ReceivedRelation& relation : result.relations)
            factory->RelateObjects(relation.inputs, relation.outputs, relation.kind, false);
    }

    factory->ClearOutstandingRequest(history);
    StopConnectTimer();
    if (s_AsyncFactory == factory)
        s_AsyncFactory.Reset();

    if (factory->IsDelayedUpdatePending())
    {
        // A newer state waits: it is sent at once, and a run under way ends with what it has.
        if (history)
            factory->CompleteHistoryProcessing();
        factory->ClearDelayedUpdate();
        if (!factory->BeginAsyncUpdate(history))
            CalculateInProcess(factory, history);
    }
    else if (!factory->BeginAsyncUpdate(true))
    {
        // Construction history goes on, or starts after an ordinary result.
        factory->RunHistoryProcessing();
    }
    if (!factory->HasOutstandingRequest())
        FinishAsyncWaiter();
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
        // A history step's inputs are sent as the window's own recalculation would see them.
        SendRequestedObjects(receiver, factory->IsNonInteractiveCalculation() || factory->IsHistoryRequest());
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

void SetAddDisplayMeshSettings(void (*add)(InterProcessMemorySender& sender))
{
    s_AddDisplayMeshSettings = add;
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
    SetCommandProcessorLinkHandlers(
        {&AsyncFactoryCalculation::OnReceivedDataComplete, &OnProcessorConnected, &OnProcessorListenFailed});
    GetHistoryLinks().historyFinished = [](GeometryFactoryBase* factory) {
        if (factory == s_pWaitingFactory)
            AsyncFactoryCalculation::FinishAsyncWaiter();
    };
}

void ShutdownAsyncFactoryCalculation()
{
    CommandLink& link = GetCommandLink();
    link.getAsyncFactory = nullptr;
    link.beginAsyncUpdate = nullptr;
    link.waitForAsyncUpdate = nullptr;
    link.cancelAsyncUpdate = nullptr;
    GetHistoryLinks().historyFinished = nullptr;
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
