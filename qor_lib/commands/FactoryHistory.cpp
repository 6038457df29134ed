// Construction history of geometry factories: relationship records, the history texts stored on committed
// objects, and the recalculation of the objects built on what a factory replaces.

#include "commands/CommandLink.h"
#include "commands/FactoryRegistry.h"
#include "commands/FactoryText.h"
#include "commands/GeometryFactory.h"
#include "commands/HistoryLinks.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Styles.h"
#include "kernel/KernelAttributes.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Startup.h"

#include <algorithm>

namespace
{
// A factory that creates this many objects without relationship records stores no history on them.
constexpr size_t c_MaxObjectsWithPlainHistory = 100;

GeometryDatabase* Database()
{
    return GetGeometryDatabase();
}

// Sub-objects of B-reps and curve segments are never recalculated on their own.
bool IsRecalculable(const GeomObjectBase* object)
{
    return object && object->HasHistory() && !IsBRepSubObject(object) &&
           object->GetType() != GeomObject_CurveSegment;
}

std::vector<GeomObjectBase*> WithSubObjects(GeomObjectBase* object)
{
    std::vector<GeomObjectBase*> all{object};
    object->CollectSubObjects(all);
    return all;
}

void TellHistoryFinished(GeometryFactoryBase* factory)
{
    if (GetHistoryLinks().historyFinished)
        GetHistoryLinks().historyFinished(factory);
}

// The objects the factory removes, kept when a created object follows its inputs and some of them stay:
// it must still be rebuilt once the removed ones are gone (the base of a difference, replaced by the
// result, when the cutter moves).  Without an input that stays nothing could ever rebuild it.
KeptInputMap KeepRemovedInputs(const GeometryFactoryBase& factory, const GeometryFactoryBase::ObjectVector& created)
{
    KeptInputMap kept;
    const GeometryFactoryBase::ObjectVector& originals = factory.GetOriginalObjects();
    const bool follows = std::any_of(created.begin(), created.end(), [](const CRefPtr<GeomObjectBase>& object) {
        return object && object->HasFlag(ObjectFlags::UpdateWithHistory);
    });
    GeometryFactoryBase::ObjectVector inputs;
    factory.CollectObjectInputs(inputs);
    const bool someStay = std::any_of(inputs.begin(), inputs.end(), [&](const CRefPtr<GeomObjectBase>& input) {
        return std::find(originals.begin(), originals.end(), GetTopLevelParent(input)) == originals.end();
    });
    if (!follows || !someStay)
        return kept;
    for (const CRefPtr<GeomObjectBase>& original : originals)
    {
        KeptInput input;
        if (original && KeepInput(original, input))
            kept.emplace(original.Get(), std::move(input));
    }
    return kept;
}

void InstallChildrenService(HistoryChildrenMap& map)
{
    CreateHistoryChildrenMap(map);
}

const bool s_Installed = [] {
    GetObjectServices().createHistoryChildrenMap = &InstallChildrenService;
    return true;
}();
} // namespace

HistoryLinks& GetHistoryLinks()
{
    static HistoryLinks links;
    return links;
}

void GeometryFactoryBase::HistoryData::Clear()
{
    excluded.clear();
    replacements.clear();
    recalcObjects.clear();
    recalcIds.clear();
    active = false;
    resultsStarted = false;
    current.Reset();
}

void GeometryFactoryBase::RelateObjects(const std::vector<GeomObjectBase*>& inputs,
                                        const std::vector<GeomObjectBase*>& outputs, Relation_Type relation,
                                        bool applyStyle)
{
    // Undo would hold a one-off result until the command ends, and has nothing to bring back for it.
    if ((relation == Relation_MadeFromReplacing || relation == Relation_Replaces) && !m_bOneOffCalculation &&
        !g_AttachedToCommandProcessor && GetHistoryLinks().relateGeometry)
        GetHistoryLinks().relateGeometry(inputs, outputs);

    if (relation == Relation_MadeFrom && applyStyle)
    {
        const uint32_t style = GetGeneratedObjectsInheritStyle() && !inputs.empty() && inputs.front()
                                   ? inputs.front()->GetRawStyleIndex()
                                   : 0xFFFFFFFFu;
        for (GeomObjectBase* output : outputs)
            if (output)
                for (GeomObjectBase* each : WithSubObjects(output))
                    each->SetStyleIndex(style, false);
    }

    RelationshipRecord record{{}, {}, relation};
    record.inputs.assign(inputs.begin(), inputs.end());
    record.outputs.assign(outputs.begin(), outputs.end());
    m_Relationships.push_back(std::move(record));
}

void GeometryFactoryBase::RelateObjects(GeomObjectBase* input, GeomObjectBase* output, Relation_Type relation)
{
    RelateObjects(std::vector<GeomObjectBase*>{input}, std::vector<GeomObjectBase*>{output}, relation, true);
}

void GeometryFactoryBase::RelateObjects(const std::vector<GeomObjectBase*>& inputs, GeomObjectBase* output,
                                        Relation_Type relation)
{
    RelateObjects(inputs, std::vector<GeomObjectBase*>{output}, relation, true);
}

void GeometryFactoryBase::RelateObjects(GeomObjectBase* input, const std::vector<GeomObjectBase*>& outputs,
                                        Relation_Type relation)
{
    RelateObjects(std::vector<GeomObjectBase*>{input}, outputs, relation, true);
}

void GeometryFactoryBase::SaveHistory(const ObjectVector& created)
{
    if (created.empty() || m_bSavesNoHistory)
        return;
    if (m_Relationships.empty() && created.size() >= c_MaxObjectsWithPlainHistory)
        return;
    const KeptInputMap kept = KeepRemovedInputs(*this, created);
    if (m_Relationships.empty())
    {
        const std::wstring text = SerializeFactory(this, nullptr, &kept);
        for (const CRefPtr<GeomObjectBase>& object : created)
            if (object)
                object->SetHistory(text);
        return;
    }
    const FactoryTextWriter writer(this, &kept);
    for (const RelationshipRecord& record : m_Relationships)
    {
        const std::wstring text = writer.Write(record.inputs);
        for (const CRefPtr<GeomObjectBase>& object : record.outputs)
            if (object)
                object->SetHistory(text);
    }
}

void CreateHistoryChildrenMap(HistoryChildrenMap& map)
{
    const GeometryDatabase* database = Database();
    if (!database)
        return;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
    {
        if (!object || !object->HasHistory())
            continue;
        for (const QUuid& id : object->GetHistoryInputs())
            if (!id.isNull())
                if (GeomObjectBase* parent = database->FindObject(id))
                    map[parent].insert(object.Get());
    }
}

const std::set<CRefPtr<GeomObjectBase>>& GeometryFactoryBase::GetHistoryChildren(GeomObjectBase* object)
{
    if (!m_bHistoryChildrenBuilt)
    {
        HistoryChildrenMap map;
        CreateHistoryChildrenMap(map);
        for (const auto& [parent, children] : map)
            m_HistoryChildren[parent].insert(children.begin(), children.end());
        m_bHistoryChildrenBuilt = true;
    }
    static const std::set<CRefPtr<GeomObjectBase>> none;
    const auto found = m_HistoryChildren.find(object);
    return found == m_HistoryChildren.end() ? none : found->second;
}

void MapObjects(GeomObjectBase* oldObject, GeomObjectBase* newObject, ReplaceObjectMap& map)
{
    if (!oldObject || !newObject)
        return;
    const auto add = [&map](GeomObjectBase* from, GeomObjectBase* to) {
        if (!from->GetId().isNull() && !to->GetId().isNull())
            map.emplace(from->GetId(), ReplaceObjectEntry{to->GetId(), to});
    };
    add(oldObject, newObject);
    std::vector<GeomObjectBase*> oldSubs, newSubs;
    oldObject->CollectSubObjects(oldSubs);
    newObject->CollectSubObjects(newSubs);
    if (oldSubs.size() != newSubs.size())
        return;
    for (size_t i = 0; i < oldSubs.size(); ++i)
        if (oldSubs[i]->GetType() != newSubs[i]->GetType())
            return;
    for (size_t i = 0; i < oldSubs.size(); ++i)
        add(oldSubs[i], newSubs[i]);
}

void GeometryFactoryBase::AddRecalcObjects(GeomObjectBase* object)
{
    for (GeomObjectBase* each : WithSubObjects(object))
    {
        // A copy: recursion below may build the children map.
        const std::set<CRefPtr<GeomObjectBase>> children = GetHistoryChildren(each);
        for (const CRefPtr<GeomObjectBase>& child : children)
        {
            if (!IsRecalculable(child) || m_HistoryData.excluded.count(child) ||
                !child->HasFlag(ObjectFlags::UpdateWithHistory) || m_HistoryData.recalcObjects.count(child))
                continue;
            m_HistoryData.recalcObjects.insert(child);
            for (GeomObjectBase* part : WithSubObjects(child))
                m_HistoryData.recalcIds.insert(part->GetId());
            AddRecalcObjects(child);
        }
    }
}

void GeometryFactoryBase::InitializeHistoryProcessing()
{
    if (m_HistoryData.active)
        return;
    m_HistoryData.Clear();
    m_HistoryData.active = true;
    for (const CRefPtr<GeomObjectBase>& original : m_OriginalObjects)
        m_HistoryData.excluded.insert(original.Get());
    const auto replaces = [](const RelationshipRecord& record)
    { return record.relation == Relation_Replaces && record.inputs.size() == 1 && record.outputs.size() == 1; };
    for (const RelationshipRecord& record : m_Relationships)
        if (replaces(record) && record.inputs[0])
            AddRecalcObjects(record.inputs[0]);
    if (m_HistoryData.recalcObjects.empty())
    {
        TakeBackHistoryResults();
        m_HistoryData.Clear();
        TellHistoryFinished(this);
        return;
    }
    // The replacements are mapped only for a run that has objects to recalculate: a command that replaced
    // many objects, none of them with history built on it, would map every sub-object of each for nothing.
    for (const RelationshipRecord& record : m_Relationships)
        if (replaces(record))
            MapObjects(record.inputs[0], record.outputs[0], m_HistoryData.replacements);
}

bool GeometryFactoryBase::ProcessHistory(CRefPtr<GeometryFactoryBase>& factory, CRefPtr<GeomObjectBase>& object)
{
    HistoryData& run = m_HistoryData;
    for (auto it = run.recalcObjects.begin(); it != run.recalcObjects.end();)
    {
        const CRefPtr<GeomObjectBase> candidate = *it;
        if (!IsRecalculable(candidate) || run.replacements.count(candidate->GetId()))
        {
            it = run.recalcObjects.erase(it);
            continue;
        }
        bool waits = false;
        for (const QUuid& id : candidate->GetHistoryInputs())
            if (run.recalcIds.count(id) && !run.replacements.count(id))
                waits = true;
        if (waits)
        {
            ++it;
            continue;
        }
        it = run.recalcObjects.erase(it);
        CRefPtr<GeometryFactoryBase> made(UnserializeFactory(candidate->GetHistory(), &run.replacements));
        if (!made)
            continue;
        run.current = candidate;
        factory = made;
        object = candidate;
        return true;
    }
    return false;
}

void GeometryFactoryBase::PostProcessHistory(GeomObjectBase* oldObject, const std::wstring& historyText,
                                             const ObjectVector& created)
{
    if (!oldObject)
        return;
    const GeometryDatabase* database = Database();
    const uint64_t revision = database ? database->GetRevision() : 0;
    if (!m_HistoryData.resultsStarted)
    {
        m_HistoryData.resultsStarted = true;
        TakeBackHistoryResults();
    }
    if (created.size() == 1 && created.front())
    {
        GeomObjectBase* made = created.front();
        m_HistoryReplacedOriginals.emplace(oldObject);
        made->CopyPropertiesFrom(oldObject);
        if (made->GetType() == GeomObject_BRep)
        {
            std::vector<GeomObjectBase*> oldSubs, newSubs;
            oldObject->CollectSubObjects(oldSubs);
            made->CollectSubObjects(newSubs);
            for (GeomObjectBase* sub : newSubs)
                sub->SetStyleIndex(made->GetRawStyleIndex(), false);
            if (oldSubs.size() == newSubs.size())
                for (size_t i = 0; i < newSubs.size(); ++i)
                    newSubs[i]->CopyPropertiesFrom(oldSubs[i]);
        }
        m_HistoryCreatedObjects.emplace_back(made);
        DoAddCreatedObjectsToDatabase({CRefPtr<GeomObjectBase>(made)}, true);
        made->SetHistory(historyText);
        made->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        made->SetHitTest(false);
        MapObjects(oldObject, made, m_HistoryData.replacements);
    }
    DoHideOriginalObjects(ObjectVector(m_HistoryReplacedOriginals.begin(), m_HistoryReplacedOriginals.end()), true);
    CommandLinkCall::PreserveCachedGeometryCalculations(revision);
    ObjectService::DeferInvalidateViewports();
}

void GeometryFactoryBase::CompleteHistoryProcessing()
{
    if (!m_HistoryData.resultsStarted)
        TakeBackHistoryResults();
    m_HistoryData.Clear();
    ClearCalculatingUI();
    CommandLinkCall::RedrawViewports();
    TellHistoryFinished(this);
}

void GeometryFactoryBase::CalculateHistoryFactory(GeometryFactoryBase* factory, ObjectVector& created,
                                                  std::wstring& text)
{
    ObjectVector inputs;
    factory->CollectObjectInputs(inputs);
    std::vector<bool> showing;
    for (const CRefPtr<GeomObjectBase>& input : inputs)
    {
        showing.push_back(input->IsShowingPoints());
        input->SetFlagBits(ObjectFlags::ShowPoints, false);
    }
    factory->SetUIGeometryDisabled(true);
    factory->SetNonInteractiveCalculation(true);
    factory->PrepareInputObjects();
    ObjectVector removed;
    factory->Calculate(removed, created);
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i]->SetFlagBits(ObjectFlags::ShowPoints, showing[i]);
    text = SerializeFactory(factory);
}

void GeometryFactoryBase::RecalculateHistoryHere(GeometryFactoryBase* factory, GeomObjectBase* object)
{
    ObjectVector created;
    std::wstring text;
    CalculateHistoryFactory(factory, created, text);
    PostProcessHistory(object, text, created);
    factory->ClearObjectRefs();
    m_HistoryData.current.Reset();
}

void GeometryFactoryBase::RunHistoryProcessing()
{
    InitializeHistoryProcessing();
    if (!m_HistoryData.active)
        return;
    m_HistoryData.current.Reset();
    CRefPtr<GeometryFactoryBase> factory;
    CRefPtr<GeomObjectBase> object;
    while (ProcessHistory(factory, object))
        RecalculateHistoryHere(factory, object);
    CompleteHistoryProcessing();
}

void GeometryFactoryBase::ResetHistory()
{
    TakeBackHistoryResults();
    if (HasOutstandingRequest())
        CancelAsyncUpdate();
    m_HistoryData.Clear();
}

void GeometryFactoryBase::TakeBackHistoryResults()
{
    if (!m_HistoryCreatedObjects.empty())
    {
        DoEraseCreatedObjects(m_HistoryCreatedObjects, true);
        m_HistoryCreatedObjects.clear();
    }
    if (!m_HistoryReplacedOriginals.empty())
    {
        DoRestoreOriginalObjects(
            ObjectVector(m_HistoryReplacedOriginals.begin(), m_HistoryReplacedOriginals.end()), true);
        m_HistoryReplacedOriginals.clear();
    }
}

void PopulateInputPropertyInfo(const GeometryFactoryBase* factory, InputPropertyInfo& info)
{
    GeometryFactoryBase::ObjectVector objects;
    factory->CollectObjectInputs(objects);
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (object->GetType() == GeomObject_BRep)
        {
            std::vector<GeomObjectBase*> subs;
            object->CollectSubObjects(subs);
            for (GeomObjectBase* sub : subs)
                if (sub->GetType() == GeomObject_Face)
                    info.faces.emplace(sub->GetId(), reinterpret_cast<Face*>(sub));
        }
        else if (object->GetType() == GeomObject_Face)
            info.faces.emplace(object->GetId(), reinterpret_cast<Face*>(object.Get()));
        else if (object->GetType() == GeomObject_Curve && !IsEdgeCurve(object))
            info.curves.emplace(object->GetId(), reinterpret_cast<Curve*>(object.Get()));
    }
}

namespace
{
// The candidate selected first; among equal orders the one met first.
void ConsiderParent(GeomObjectBase* candidate, GeomObjectBase*& parent)
{
    if (candidate && (!parent || candidate->GetSelectionOrder() < parent->GetSelectionOrder()))
        parent = candidate;
}

GeomObjectBase* FindFirstSelectedParent(GeomObjectBase* object, const InputPropertyInfo& info)
{
    GeomObjectBase* parent = nullptr;
    if (object->GetType() == GeomObject_BRep)
    {
        for (const CRefPtr<Face>& face : static_cast<BRep*>(object)->GetFaces())
        {
            const auto found = info.faces.find(face->sourceFaceId);
            if (face->sourceFaceId.isNull() || found == info.faces.end())
                continue;
            BRep* brep = found->second->GetParentBRep();
            ConsiderParent(brep ? static_cast<GeomObjectBase*>(brep) : found->second, parent);
        }
    }
    else if (object->GetType() == GeomObject_Curve)
    {
        auto* curve = static_cast<Curve*>(object);
        for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        {
            const CurveSegment* segment = curve->GetSegment(i);
            const std::vector<std::uint8_t>* state = nullptr;
            if (!segment->GetCurve() || !GetObjectState(segment->GetCurve(), state, nullptr) || !state ||
                !ObjectService::UnserializeVersionedObjectState(curve, *state))
                continue;
            const auto found = info.curves.find(curve->sourceCurveId);
            if (!curve->sourceCurveId.isNull() && found != info.curves.end())
                ConsiderParent(found->second, parent);
        }
    }
    return parent;
}
} // namespace

void AssignParentPropertiesFromFirstSelectedInput(GeomObjectBase* object, const InputPropertyInfo& info)
{
    if (!object || object->GetType() == GeomObject_CurveSegment || IsBRepSubObject(object))
        return;
    GeomObjectBase* parent = FindFirstSelectedParent(object, info);
    if (parent)
        parent->CopyPropertiesTo(object);
    if (object->GetType() != GeomObject_BRep)
        return;
    auto* brep = static_cast<BRep*>(object);
    brep->AssignStyles();
    if (!parent || parent->GetType() != GeomObject_BRep)
        return;
    // A parent drawn with every face shows every face of the result; one drawn by its edges only hides them.
    const int wireframe = static_cast<BRep*>(parent)->GetWireframeType();
    if (wireframe == 1)
        return;
    for (const CRefPtr<Face>& face : brep->GetFaces())
        face->SetFlagBits(ObjectFlags::Hidden, wireframe == 2);
}
