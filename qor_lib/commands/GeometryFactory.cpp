#include "commands/GeometryFactory.h"

#include "commands/CommandLink.h"
#include "commands/FactoryTracking.h"
#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "runtime/SystemServices.h"

#include <QThread>

#include <algorithm>
#include <new>
#include <set>

namespace
{
// While a request is outstanding, the next one waits until this long after the last send.
constexpr uint64_t c_RequestThrottleMilliseconds = 250;
constexpr uint64_t c_MinimumDelayMilliseconds = 20;
constexpr int c_CalculatingUIDelayMilliseconds = 1000;
constexpr unsigned long c_FlashSelectionPauseMilliseconds = 75;

void AddToDatabase(GeomObjectBase* object)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->AddObject(object);
}

void RemoveFromDatabase(GeomObjectBase* object)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->RemoveObject(object);
}

bool SameObjects(const GeometryFactoryBase::ObjectVector& a, const GeometryFactoryBase::ObjectVector& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto& x, const auto& y) { return x.Get() == y.Get(); });
}
} // namespace

GeometryFactoryBase::GeometryFactoryBase()
{
    TrackNewFactory(this);
}

GeometryFactoryBase::~GeometryFactoryBase()
{
    ForgetFactory(this);
}

void GeometryFactoryBase::Initialize(InputList* inputs)
{
    GetInputData(&m_DeclaredInputs, &m_DeclaredCount);
    m_Inputs.resize(m_DeclaredCount);
    if (inputs)
        PopulateInputs(*inputs);
}

void GeometryFactoryBase::PopulateInputs(InputList& inputs)
{
    if (m_Inputs.size() > m_DeclaredCount)
        m_Inputs.resize(m_DeclaredCount);

    std::map<std::wstring, size_t> byName;
    for (size_t i = 0; i < m_DeclaredCount; ++i)
        if (m_DeclaredInputs[i].name)
            byName.emplace(m_DeclaredInputs[i].name, i);

    for (auto it = inputs.begin(); it != inputs.end();)
    {
        GeometryFactoryInputBase* given = *it;
        if (!given || given->GetName().empty())
        {
            ++it;
            continue;
        }
        const auto found = byName.find(given->GetName());
        if (found != byName.end() && found->second < m_Inputs.size())
        {
            CRefPtr<GeometryFactoryInputBase>& slot = m_Inputs[found->second];
            if (!slot)
            {
                slot = given;
            }
            else if (!slot->HasChanged())
            {
                const QorVariant value = given->GetValue();
                if (!value.IsUndefined() && !value.IsException())
                    slot->SetValue(value);
            }
        }
        it = inputs.erase(it);
    }
    for (const CRefPtr<GeometryFactoryInputBase>& extra : inputs)
        m_Inputs.push_back(extra);
}

void GeometryFactoryBase::SetInputUpdateRevision()
{
    for (const CRefPtr<GeometryFactoryInputBase>& input : m_Inputs)
        if (input)
            input->SetUpdateRevision();
}

void GeometryFactoryBase::Calculate(ObjectVector& removed, ObjectVector& created)
{
    m_bOutOfMemory = false;
    m_bPartialFailure = false;
    m_bWaitsForInputs = false;
    try
    {
        ProcessObjects(removed, created);
    }
    catch (const std::bad_alloc&)
    {
        // A partial result is no result: nothing of it is shown, and Commit refuses it.
        removed.clear();
        created.clear();
        m_Relationships.clear();
        EraseUIObjects();
        m_bOutOfMemory = true;
        CommandLinkCall::ShowMemoryWarning(true);
    }
}

void GeometryFactoryBase::Update()
{
    if (m_bUpdateDisabled || m_State != State_Active)
        return;

    if (m_bMayCalculateInCommandProcessor && !m_bApplyingDeliveredResults)
    {
        GeometryFactoryBase* async = CommandLinkCall::GetAsyncFactory();
        if ((!async || async == this) && BeginAsyncUpdate(false))
            return;
    }

    m_bUpdated = true;
    GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t revision = database ? database->GetRevision() : 0;

    EraseUIObjects();
    EraseCreatedObjects(m_CreatedObjects);
    m_CreatedObjects.clear();

    ObjectVector removed;
    ObjectVector created;
    if (m_bApplyingDeliveredResults)
    {
        m_bOutOfMemory = false;
        removed.swap(m_DeliveredRemoved);
        created.swap(m_DeliveredCreated);
        const ObjectVector ui = std::move(m_DeliveredUIObjects);
        m_DeliveredUIObjects.clear();
        for (const CRefPtr<GeomObjectBase>& object : ui)
            AddUIObject(object, true);
    }
    else
    {
        PrepareInputObjects();
        Calculate(removed, created);
        // A calculation here that gives nothing at all, or fails in part, is told like one in the command
        // processor.  A factory that calculates only here and gave nothing because the user has not picked
        // all it needs yet has not failed: a command's options page and the picker's hover update it before
        // the picks.  A factory that may calculate in the processor is told as the processor's empty result
        // would be, whichever way it calculated.
        const bool gaveNothing =
            created.empty() && removed.empty() && m_UIObjects.empty() && !m_bEmptyResultIsNoFailure;
        const bool waitsForInputs = m_bWaitsForInputs && !m_bMayCalculateInCommandProcessor;
        CommandLinkCall::ShowCalculationFailedUI((gaveNothing && !waitsForInputs) || m_bPartialFailure);
    }

    if (m_bAlwaysReHideOriginals || !SameObjects(removed, m_OriginalObjects))
    {
        RestoreOriginalObjects(m_OriginalObjects);
        m_OriginalObjects = std::move(removed);
        HideOriginalObjects(m_OriginalObjects);
    }

    m_CreatedObjects = std::move(created);
    AddCreatedObjectsToDatabase(m_CreatedObjects);

    if (m_bKeepPickMap)
        CommandLinkCall::PreserveCachedGeometryCalculations(revision);

    // The objects built on what this factory replaces follow it; the command processor may take the run.
    // After a delivered result the command-processor path continues with the run itself.
    if (!m_bTransformProxiesInUse && !m_bApplyingDeliveredResults && !BeginAsyncUpdate(true))
        RunHistoryProcessing();

    if (m_bSelectCreatedObjects)
        SelectCreatedObjects(m_bFlashSelection);

    const std::list<IGeometryFactoryNotify*> notify = m_Notify;
    for (IGeometryFactoryNotify* entry : notify)
        entry->OnFactoryUpdate(this);

    SetInputUpdateRevision();
}

void GeometryFactoryBase::Commit()
{
    if (m_State != State_Active)
        return;
    const CRefPtr<GeometryFactoryBase> self(this);
    m_bPreviewing = false;

    if ((!m_CreatedObjects.empty() || m_bUpdated) && !m_bTransformProxiesInUse)
    {
        if (HasOutstandingRequest() && !WaitForAsyncUpdate())
        {
            Cancel();
            return;
        }
    }
    else
    {
        if (!HasOutstandingRequest())
            Update();
        if (HasOutstandingRequest() && !WaitForAsyncUpdate())
        {
            Cancel();
            return;
        }
    }
    if (m_bOutOfMemory)
    {
        Cancel();
        return;
    }

    m_State = State_Committed;
    CommitCreatedObjects(m_CreatedObjects);
    m_CreatedObjects.clear();
    // Recalculated objects keep the history their recalculation gave them and replace their old versions.
    DoCommitCreatedObjects(m_HistoryCreatedObjects, true);
    m_HistoryCreatedObjects.clear();
    const ObjectVector replaced(m_HistoryReplacedOriginals.begin(), m_HistoryReplacedOriginals.end());
    DoRestoreOriginalObjects(replaced, true);
    DoEraseOriginalObjects(replaced, true);
    m_HistoryReplacedOriginals.clear();
    EraseUIObjects();
    RestoreOriginalObjects(m_OriginalObjects);
    EraseOriginalObjects(m_OriginalObjects);
    m_OriginalObjects.clear();
    m_SavedSelections.clear();
    RemoveFactoryFromActiveList(this);
}

void GeometryFactoryBase::Reset()
{
    const bool hadObjects = !m_CreatedObjects.empty() || !m_OriginalObjects.empty();
    EraseCreatedObjects(m_CreatedObjects);
    m_CreatedObjects.clear();
    ResetHistory();
    EraseUIObjects();
    RestoreOriginalObjects(m_OriginalObjects);
    m_OriginalObjects.clear();
    m_SavedSelections.clear();
    if (HasOutstandingRequest())
        CancelAsyncUpdate();
    if (hadObjects)
        ObjectService::DeferInvalidateViewports();
    m_bInputObjectsPrepared = false;
}

void GeometryFactoryBase::Cancel()
{
    if (m_State != State_Active)
        return;
    const CRefPtr<GeometryFactoryBase> self(this);
    Reset();
    m_State = State_Cancelled;
    CancelAsyncUpdate();
    RemoveFactoryFromActiveList(this);
}

void GeometryFactoryBase::PrepareInputObjects()
{
    if (m_bInputObjectsPrepared)
        return;
    ObjectVector objects;
    CollectObjectInputs(objects);

    std::vector<bool> hidden;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        hidden.push_back(object->IsHidden());
        object->SetFlagBits(ObjectFlags::Hidden, false);
    }
    std::set<GeomObjectBase*> seen;
    bool allPrepared = true;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        GeomObjectBase* parent = GetTopLevelParent(object);
        if (!parent || !seen.insert(parent).second)
            continue;
        if (InputNeedsPreparing(*parent))
            parent->PrepareGeometryFactoryInput();
        else
            allPrepared = false;
    }
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->SetFlagBits(ObjectFlags::Hidden, hidden[i]);

    // The inputs or the calculation may change so that a skipped object needs preparing after all.
    if (objects.empty() || !allPrepared)
        return;
    // A first input that is a missing or empty object list has not been given yet: prepare again next time.
    if (m_DeclaredCount > 0 && m_DeclaredInputs[0].type == FactoryInput_ObjectList)
    {
        CRefPtr<ObjectList> list;
        if (!GetObjectListInput(0, list) || list->GetItems().empty())
            return;
    }
    m_bInputObjectsPrepared = true;
}

bool GeometryFactoryBase::InputNeedsPreparing(GeomObjectBase&)
{
    return true;
}

void GeometryFactoryBase::CollectObjectInputs(ObjectVector& out) const
{
    for (const CRefPtr<GeometryFactoryInputBase>& input : m_Inputs)
    {
        if (!input || !input->HasValue())
            continue;
        const QorVariant value = input->GetValue();
        if (input->GetType() == FactoryInput_Object)
        {
            if (GeomObjectBase* object = CastToGeomObjectBase(value.ToObject()))
                out.emplace_back(object);
        }
        else if (input->GetType() == FactoryInput_ObjectList)
        {
            if (ObjectList* list = CastToObjectList(value.ToObject()))
                for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
                    if (object)
                        out.push_back(object);
        }
    }
}

void GeometryFactoryBase::SelectCreatedObjects(bool flash)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            std::vector<GeomObjectBase*> all{object.Get()};
            object->CollectSubObjects(all);
            for (GeomObjectBase* each : all)
            {
                if (!each->IsSelected())
                    continue;
                each->SetFlagBits(ObjectFlags::Selected, false);
                ObjectService::ObjectColorChanged(each);
            }
        }
    }
    if (flash)
    {
        CommandLinkCall::RedrawViewports();
        QThread::msleep(c_FlashSelectionPauseMilliseconds);
    }
    for (const CRefPtr<GeomObjectBase>& object : m_CreatedObjects)
        if (object)
            object->SetSelected(true);
    IncrementGeometryDatabaseRevision();
    ObjectService::SelectionChange();
}

void GeometryFactoryBase::AddCreatedObjectsToDatabase(const ObjectVector& objects)
{
    DoAddCreatedObjectsToDatabase(objects, false);
}

void GeometryFactoryBase::CommitCreatedObjects(const ObjectVector& objects)
{
    DoCommitCreatedObjects(objects, false);
}

void GeometryFactoryBase::EraseCreatedObjects(const ObjectVector& objects)
{
    DoEraseCreatedObjects(objects, false);
}

void GeometryFactoryBase::HideOriginalObjects(const ObjectVector& objects)
{
    DoHideOriginalObjects(objects, false);
}

void GeometryFactoryBase::RestoreOriginalObjects(const ObjectVector& objects)
{
    DoRestoreOriginalObjects(objects, false);
}

void GeometryFactoryBase::EraseOriginalObjects(const ObjectVector& objects)
{
    DoEraseOriginalObjects(objects, false);
}

void GeometryFactoryBase::AddCreatedObject(GeomObjectBase* object)
{
    if (object)
        m_CreatedObjects.emplace_back(object);
}

void GeometryFactoryBase::AddOriginalObject(GeomObjectBase* object)
{
    if (object)
        m_OriginalObjects.emplace_back(object);
}

void GeometryFactoryBase::DoAddCreatedObjectsToDatabase(const ObjectVector& objects, bool history)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const bool disableSubObjectStyles = database && database->GetDisableSubObjectStyles();
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        if (m_bNotPickableWhilePreviewing || history)
            object->SetHitTest(false);
        if (!history && disableSubObjectStyles && object->GetType() == GeomObject_BRep)
            object->SetStyleIndex(object->GetRawStyleIndex(), true);
        AddToDatabase(object);
    }
}

void GeometryFactoryBase::DoEraseCreatedObjects(const ObjectVector& objects, bool history)
{
    if (!history)
        m_Relationships.clear();
    for (const CRefPtr<GeomObjectBase>& object : objects)
        if (object)
            RemoveFromDatabase(object);
    if (m_bTransformProxiesInUse)
    {
        if (GetDatabaseServices().clearTransformProxyObjects)
            GetDatabaseServices().clearTransformProxyObjects();
        m_bTransformProxiesInUse = false;
    }
}

void GeometryFactoryBase::DoHideOriginalObjects(const ObjectVector& objects, bool history)
{
    SaveOriginalObjectsSelection(objects, true);
    bool hiddenNow = false;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (object && !object->IsHidden())
        {
            object->SetHidden(true);
            hiddenNow = true;
        }
    }
    if (hiddenNow)
        ObjectService::InvalidateHitTestMap();
}

void GeometryFactoryBase::DoRestoreOriginalObjects(const ObjectVector& objects, bool history)
{
    bool shownNow = false;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        if (object->IsHidden())
        {
            object->SetHidden(false);
            shownNow = true;
        }
        const auto saved = m_SavedSelections.find(object);
        if (saved != m_SavedSelections.end())
            object->CopySelectionFrom(saved->second);
    }
    if (shownNow)
        ObjectService::InvalidateHitTestMap();
}

void GeometryFactoryBase::DoEraseOriginalObjects(const ObjectVector& objects, bool history)
{
    for (const CRefPtr<GeomObjectBase>& object : objects)
        if (object)
            RemoveFromDatabase(object);
}

void GeometryFactoryBase::DoCommitCreatedObjects(const ObjectVector& objects, bool history)
{
    if (m_bNotPickableWhilePreviewing || history)
    {
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (object)
                object->SetHitTest(true);
        ObjectService::InvalidateHitTestMap();
    }
    if (!history && !m_bSavesNoHistory)
        SaveHistory(objects);
}

void GeometryFactoryBase::SaveOriginalObjectsSelection(const ObjectVector& objects, bool deselectPostPicked)
{
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object || m_SavedSelections.count(object))
            continue;
        SavedSelection& saved = m_SavedSelections[object];
        object->CopySelectionTo(saved);
        if (deselectPostPicked)
            saved.DeselectPostPicked();
    }
}

const SavedSelection* GeometryFactoryBase::FindSavedSelection(GeomObjectBase* object) const
{
    const auto found = m_SavedSelections.find(CRefPtr<GeomObjectBase>(object));
    return found != m_SavedSelections.end() ? &found->second : nullptr;
}

void GeometryFactoryBase::AddUIObject(GeomObjectBase* object, bool notPickable)
{
    // A new object's first reference is taken here, so that it is freed when nobody keeps it.
    const CRefPtr<GeomObjectBase> keep(object);
    if (!object || m_bUIGeometryDisabled)
        return;
    if (m_pUIObjectCollector)
    {
        m_pUIObjectCollector->push_back(keep);
        return;
    }
    m_UIObjects.push_back(keep);
    if (notPickable)
        object->SetHitTest(false);
    AddToDatabase(object);
}

void GeometryFactoryBase::AddUIPoint(const BasePoint3D<double>& point)
{
    if (!m_bUIGeometryDisabled)
        AddUIObject(CreatePointObject(point), true);
}

void GeometryFactoryBase::AddUIPoints(const std::vector<BasePoint3D<double>>& points)
{
    for (const BasePoint3D<double>& point : points)
        AddUIPoint(point);
}

void GeometryFactoryBase::AddUILine(const BaseLine3D<double>& line)
{
    if (m_bUIGeometryDisabled || (line.end - line.start).LengthSq() < c_ZeroLengthSq)
        return;
    AddUIObject(CreateLineCurve(line), true);
}

void GeometryFactoryBase::EraseUIObjects()
{
    const ObjectVector objects = std::move(m_UIObjects);
    m_UIObjects.clear();
    for (const CRefPtr<GeomObjectBase>& object : objects)
        RemoveFromDatabase(object);
}

void GeometryFactoryBase::AddTransformProxy(BRep* brep, const BaseMatrix<double>& transform,
                                            const BaseMatrix<double>& normalTransform, bool wireframe)
{
    if (CommandLinkCall::AddTransformProxy(brep, transform, normalTransform, wireframe))
        m_bTransformProxiesInUse = true;
}

void GeometryFactoryBase::AddTransformProxy(Curve* curve, const BaseMatrix<double>& transform, bool wireframe)
{
    if (CommandLinkCall::AddTransformProxy(curve, transform, wireframe))
        m_bTransformProxiesInUse = true;
}

void GeometryFactoryBase::SetHitTestCreatedObjects(bool hitTest)
{
    for (const CRefPtr<GeomObjectBase>& object : m_CreatedObjects)
        if (object)
            object->SetHitTest(hitTest);
    ObjectService::InvalidateHitTestMap();
}

void GeometryFactoryBase::ClearObjectRefs()
{
    m_Inputs.clear();
    m_OriginalObjects.clear();
    m_CreatedObjects.clear();
    m_UIObjects.clear();
    m_SavedSelections.clear();
    m_DeliveredRemoved.clear();
    m_DeliveredCreated.clear();
    m_DeliveredUIObjects.clear();
}

void GeometryFactoryBase::AttachNotify(IGeometryFactoryNotify* notify)
{
    m_Notify.push_back(notify);
}

void GeometryFactoryBase::DetachNotify(IGeometryFactoryNotify* notify)
{
    m_Notify.remove(notify);
}

bool GeometryFactoryBase::BeginAsyncUpdate(bool history)
{
    return CommandLinkCall::BeginAsyncUpdate(this, history);
}

bool GeometryFactoryBase::WaitForAsyncUpdate()
{
    return CommandLinkCall::WaitForAsyncUpdate(this);
}

void GeometryFactoryBase::CancelAsyncUpdate()
{
    CommandLinkCall::CancelAsyncUpdate(this);
}

void GeometryFactoryBase::ScheduleDelayedUpdate()
{
    if (m_bDelayedUpdatePending)
        return;
    const uint64_t elapsed = QorGetTickCount() - m_LastSendTime;
    if (elapsed >= c_RequestThrottleMilliseconds)
        return;
    const uint64_t delay = std::max(c_RequestThrottleMilliseconds - elapsed, c_MinimumDelayMilliseconds);
    m_bDelayedUpdatePending = true;
    m_DelayedUpdateTimer.SetTimer(static_cast<int>(delay), this,
                                  &GeometryFactoryBase::DelayedUpdateTimerProc);
}

void GeometryFactoryBase::OnRequestSent(uint64_t requestId, bool history)
{
    m_OutstandingRequestId = requestId;
    m_LastSentRequestId = requestId;
    m_bHistoryRequest = history;
    m_LastSendTime = QorGetTickCount();
    m_CalculatingUITimer.SetTimer(c_CalculatingUIDelayMilliseconds, this,
                                  &GeometryFactoryBase::CalculatingUITimerProc);
}

void GeometryFactoryBase::ApplyDeliveredResults(ObjectVector removed, ObjectVector created,
                                                ObjectVector uiObjects)
{
    m_DeliveredRemoved = std::move(removed);
    m_DeliveredCreated = std::move(created);
    m_DeliveredUIObjects = std::move(uiObjects);
    m_bApplyingDeliveredResults = true;
    Update();
    m_bApplyingDeliveredResults = false;
    m_DeliveredRemoved.clear();
    m_DeliveredCreated.clear();
    m_DeliveredUIObjects.clear();
}

void GeometryFactoryBase::ClearOutstandingRequest(bool keepCalculatingUI)
{
    m_OutstandingRequestId = 0;
    if (!keepCalculatingUI)
        ClearCalculatingUI();
}

void GeometryFactoryBase::ClearDelayedUpdate()
{
    m_bDelayedUpdatePending = false;
    m_DelayedUpdateTimer.KillTimer();
    m_LastSendTime = 0;
}

void GeometryFactoryBase::DelayedUpdateTimerProc()
{
    const bool pending = m_bDelayedUpdatePending;
    ClearDelayedUpdate();
    if (pending && HasOutstandingRequest())
    {
        CancelAsyncUpdate();
        BeginAsyncUpdate(m_bHistoryRequest);
    }
}

void GeometryFactoryBase::CalculatingUITimerProc()
{
    m_CalculatingUITimer.KillTimer();
    if (HasOutstandingRequest())
        CommandLinkCall::ShowCalculatingUI(true);
}

void GeometryFactoryBase::ClearCalculatingUI()
{
    m_CalculatingUITimer.KillTimer();
    CommandLinkCall::ShowCalculatingUI(false);
}
