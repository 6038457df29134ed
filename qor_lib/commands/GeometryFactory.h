#pragma once

// The base of every modelling operation.  A factory takes typed inputs, calculates the objects it creates
// and the objects they replace (ProcessObjects), shows the result in the document as a preview while the
// command's script changes the inputs (Update: originals hidden, created objects added but not pickable,
// guide geometry shown), and finally makes it final (Commit) or takes it back (Cancel).  A concrete factory
// supplies its name, its input declarations and its calculation.
//
// Factories that are still active when their command ends are cancelled; every factory made during a
// command drops its object references at the end.  Main thread only.

#include "commands/GeometryFactoryInput.h"
#include "commands/ReplaceObjectEntry.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"
#include "runtime/Line.h"
#include "runtime/Matrix.h"
#include "runtime/TimerHelper.h"
#include "script/Scriptable.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class BRep;
class Curve;
class Face;
class GeometryFactoryBase;
class ObjectList;
class PickedPoint;
class QorCoordinateFrame;
class QorList;
struct CurveOrientationData;
struct OsnapPoint;

// Told after every update of a factory it is attached to.
// How a factory's outputs came from its inputs.
enum Relation_Type : int32_t
{
    // New objects made from the inputs, which stay.
    Relation_MadeFrom = 1,
    // Made from the inputs; undo treats it as a replacement, history recalculation does not.
    Relation_MadeFromReplacing = 2,
    // Edited versions that replace the inputs.
    Relation_Replaces = 3,
    // Transformed copies of the inputs.
    Relation_Copies = 4,
};

// The faces and curves of a factory's inputs by id, for giving results the properties of their inputs.
struct InputPropertyInfo
{
    std::map<QUuid, Face*> faces;
    std::map<QUuid, Curve*> curves;
};

class IGeometryFactoryNotify
{
public:
    virtual ~IGeometryFactoryNotify() = default;
    virtual void OnFactoryUpdate(GeometryFactoryBase* factory) = 0;
};

class GeometryFactoryBase : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(GeometryFactoryBase)
public:
    // One input declaration; a factory returns a static array of them.
    struct InputData
    {
        FactoryInput_Type type;
        const wchar_t* name; // may be null
    };

    enum State : int32_t
    {
        State_Active = 0,
        State_Committed = 1,
        State_Cancelled = 2,
    };

    using ObjectVector = std::vector<CRefPtr<GeomObjectBase>>;
    using InputVector = std::vector<CRefPtr<GeometryFactoryInputBase>>;
    using InputList = std::list<CRefPtr<GeometryFactoryInputBase>>;

    GeometryFactoryBase();
    ~GeometryFactoryBase() override;

    // Sizes the inputs to the declared count and applies the given inputs, if any.
    virtual void Initialize(InputList* inputs);
    virtual const wchar_t* GetName() const = 0;
    virtual void GetInputData(const InputData** table, unsigned long* count) const = 0;
    // The preview: recalculates and replaces the previous preview.  Only an active factory updates.
    virtual void Update();
    // Makes the result final; a factory never updated calculates first.
    virtual void Commit();
    // Takes the preview back and shows the originals again; the factory stays active.
    virtual void Reset();
    // Reset, and the factory ends.
    virtual void Cancel();
    // The calculation: fills the objects it replaces and the objects it creates.
    virtual void ProcessObjects(ObjectVector& removed, ObjectVector& created) {}
    // Stores the construction history on the committed objects.
    virtual void SaveHistory(const ObjectVector& created);
    virtual void SelectCreatedObjects(bool flash);
    virtual void AddCreatedObjectsToDatabase(const ObjectVector& objects);
    virtual void CommitCreatedObjects(const ObjectVector& objects);
    virtual void EraseCreatedObjects(const ObjectVector& objects);
    virtual void HideOriginalObjects(const ObjectVector& objects);
    virtual void RestoreOriginalObjects(const ObjectVector& objects);
    virtual void EraseOriginalObjects(const ObjectVector& objects);

    State GetState() const { return m_State; }
    bool IsUpdated() const { return m_bUpdated; }
    bool IsPreviewing() const { return m_bPreviewing; }
    // The script's calculate runs: its results belong to no preview and replace nothing in the document.
    bool IsOneOffCalculation() const { return m_bOneOffCalculation; }

    // Inputs.  GetInput makes a declared input on first access; null for an index without one.
    size_t GetNumInputs() const { return m_Inputs.size(); }
    size_t GetDeclaredCount() const { return m_DeclaredCount; }
    GeometryFactoryInputBase* GetInput(size_t index);
    // A refused value is dropped silently.
    void SetInput(size_t index, const QorVariant& value);
    bool CreateInputType(FactoryInput_Type type);
    // Drops the input object; a declared input is made anew, without value, on its next access.
    bool ClearInput(size_t index);
    // Only inputs beyond the declared ones are removed.
    void RemoveInput(size_t index);
    void RemoveLastInput();
    void PopulateInputs(InputList& inputs);
    // Marks every input as calculated with.
    void SetInputUpdateRevision();

    // Typed reads for the calculation: false, the output left alone, when there is no input or its
    // value has another form.  They never create inputs.  Reading a point, frame or object input that
    // has not been given yet marks the calculation as one that waits for its inputs.
    bool GetDoubleInput(size_t index, double& out) const;
    bool GetBoolInput(size_t index, bool& out) const;
    bool GetIntInput(size_t index, int32_t& out) const;
    // The output is emptied first whenever the slot holds an input.
    bool GetStringInput(size_t index, std::wstring& out) const;
    template <class T> bool GetObjectInput(size_t index, CRefPtr<T>& out) const
    {
        QorVariant value;
        if (!GetInputValue(index, value))
            return false;
        T* object = dynamic_cast<T*>(value.ToObject());
        if (!object)
            return false;
        out = object;
        return true;
    }
    bool GetPointInput(size_t index, BasePoint3D<double>& out) const;
    bool GetPickedPointInput(size_t index, CRefPtr<PickedPoint>& out) const;
    bool GetCoordinateFrameInput(size_t index, BaseParamPlane<double>& out) const;
    bool GetCurveInput(size_t index, CRefPtr<Curve>& out) const;
    // A face, or the face of a one-face B-rep.
    bool GetFaceInput(size_t index, CRefPtr<Face>& out) const;
    bool GetBRepInput(size_t index, CRefPtr<BRep>& out) const;
    bool GetObjectListInput(size_t index, CRefPtr<ObjectList>& out) const;
    bool GetListInput(size_t index, CRefPtr<QorList>& out) const;
    // The number of snaps of a picked point; 0 on failure.
    bool GetNumOsnaps(size_t index, size_t& count) const;
    bool GetOsnap(size_t index, size_t snap, OsnapPoint& out) const;
    // The curve a picked point snapped to and the parameter there; a construction line only when no
    // other object was snapped to.
    bool GetOnCurveOsnap(size_t index, CRefPtr<GeomObjectBase>& object, double& parameter) const;
    bool GetOrientationListInput(size_t index, std::vector<CurveOrientationData>& out) const;
    bool GetBoolListInput(size_t index, std::vector<bool>& out) const;

    void SetDoubleInput(size_t index, double value);
    void SetBoolInput(size_t index, bool value);
    void SetIntInput(size_t index, int32_t value);
    void SetPointInput(size_t index, const BasePoint3D<double>& point);
    void SetCoordinateFrameInput(size_t index, const BaseParamPlane<double>& frame);
    void SetObjectListInput(size_t index, ObjectList* list);
    void SetListInput(size_t index, QorList* list);
    // Writes into the list the input holds (same count, revision unchanged), else stores a new list.
    void SetOrientationListInput(size_t index, const std::vector<CurveOrientationData>& orientations);

    // Objects.  The Do forms take history true for the objects of a history recalculation.
    void AddCreatedObject(GeomObjectBase* object);
    void AddOriginalObject(GeomObjectBase* object);
    const ObjectVector& GetCreatedObjects() const { return m_CreatedObjects; }
    const ObjectVector& GetOriginalObjects() const { return m_OriginalObjects; }
    const ObjectVector& GetUIObjects() const { return m_UIObjects; }
    void DoAddCreatedObjectsToDatabase(const ObjectVector& objects, bool history);
    void DoEraseCreatedObjects(const ObjectVector& objects, bool history);
    void DoHideOriginalObjects(const ObjectVector& objects, bool history);
    void DoRestoreOriginalObjects(const ObjectVector& objects, bool history);
    void DoEraseOriginalObjects(const ObjectVector& objects, bool history);
    void DoCommitCreatedObjects(const ObjectVector& objects, bool history);
    void SaveOriginalObjectsSelection(const ObjectVector& objects, bool deselectPostPicked);
    // The selection saved for the object, null when none was.
    const SavedSelection* FindSavedSelection(GeomObjectBase* object) const;
    void AddUIObject(GeomObjectBase* object, bool notPickable);
    void AddUIPoint(const BasePoint3D<double>& point);
    void AddUIPoints(const std::vector<BasePoint3D<double>>& points);
    void AddUILine(const BaseLine3D<double>& line);
    void EraseUIObjects();
    void AddTransformProxy(BRep* brep, const BaseMatrix<double>& transform,
                           const BaseMatrix<double>& normalTransform, bool wireframe);
    void AddTransformProxy(Curve* curve, const BaseMatrix<double>& transform, bool wireframe);
    void SetHitTestCreatedObjects(bool hitTest);
    // Objects calculate from the state of their inputs' document objects written into the kernel objects.
    void PrepareInputObjects();
    // Whether the state of a top-level input object must be written into its kernel objects first; false
    // where the calculation gives its results the object's state by other means.  Asked again on each
    // update while it answers false for any object.
    virtual bool InputNeedsPreparing(GeomObjectBase& object);
    // The document objects held by the object and object-list inputs, in input order.
    void CollectObjectInputs(ObjectVector& out) const;
    // Drops every object reference; the objects stay where they are and the state is unchanged.
    void ClearObjectRefs();

    void AttachNotify(IGeometryFactoryNotify* notify);
    void DetachNotify(IGeometryFactoryNotify* notify);

    // The command-processor path.  Begin takes the calculation (true) or refuses it (false).
    bool BeginAsyncUpdate(bool history);
    bool WaitForAsyncUpdate();
    void CancelAsyncUpdate();
    bool HasOutstandingRequest() const { return m_OutstandingRequestId != 0; }
    // Shows a calculation's result that arrived from the command processor as the factory's preview, in
    // place of a calculation of its own.
    void ApplyDeliveredResults(ObjectVector removed, ObjectVector created, ObjectVector uiObjects);
    uint64_t GetOutstandingRequestId() const { return m_OutstandingRequestId; }
    uint64_t GetLastSentRequestId() const { return m_LastSentRequestId; }
    bool IsDelayedUpdatePending() const { return m_bDelayedUpdatePending; }
    // A request went to the command processor: it is outstanding, and the calculating UI shows when it
    // is still outstanding after a second.
    void OnRequestSent(uint64_t requestId, bool history);
    // Whether the outstanding (or last) request recalculates an object of this factory's history run.
    bool IsHistoryRequest() const { return m_bHistoryRequest; }
    // The outstanding request was answered or abandoned; the calculating UI stays when asked, for a
    // history run that goes on.
    void ClearOutstandingRequest(bool keepCalculatingUI = false);
    // A new calculation asked for while a request is outstanding and nobody waits for it: sent 250 ms
    // after the last send at the earliest (20 ms from now at least), unless one is already pending.
    // Nothing is scheduled once 250 ms have passed.
    void ScheduleDelayedUpdate();
    void ClearDelayedUpdate();
    void DelayedUpdateTimerProc();
    void CalculatingUITimerProc();
    void ClearCalculatingUI();

    // Per-class behaviour, set by the factory's creator.
    bool IsNotPickableWhilePreviewing() const { return m_bNotPickableWhilePreviewing; }
    void SetNotPickableWhilePreviewing(bool on) { m_bNotPickableWhilePreviewing = on; }
    bool KeepsPickMap() const { return m_bKeepPickMap; }
    void SetKeepPickMap(bool on) { m_bKeepPickMap = on; }
    bool SelectsCreatedObjects() const { return m_bSelectCreatedObjects; }
    bool FlashesSelection() const { return m_bFlashSelection; }
    void SetSelectCreatedObjects(bool select, bool flash)
    {
        m_bSelectCreatedObjects = select;
        m_bFlashSelection = flash;
    }
    bool MayCalculateInCommandProcessor() const { return m_bMayCalculateInCommandProcessor; }
    void SetMayCalculateInCommandProcessor(bool on) { m_bMayCalculateInCommandProcessor = on; }
    bool HistoryRecalculatesInProcess() const { return m_bHistoryRecalculatesInProcess; }
    void SetHistoryRecalculatesInProcess(bool on) { m_bHistoryRecalculatesInProcess = on; }
    void SetSavesNoHistory(bool on) { m_bSavesNoHistory = on; }
    bool AlwaysReHidesOriginals() const { return m_bAlwaysReHideOriginals; }
    void SetAlwaysReHideOriginals(bool on) { m_bAlwaysReHideOriginals = on; }
    // A result without objects from the command processor counts as success.
    bool IsEmptyResultNoFailure() const { return m_bEmptyResultIsNoFailure; }
    void SetEmptyResultIsNoFailure(bool on) { m_bEmptyResultIsNoFailure = on; }
    bool IsUIGeometryDisabled() const { return m_bUIGeometryDisabled; }
    void SetUIGeometryDisabled(bool disabled) { m_bUIGeometryDisabled = disabled; }
    bool IsUpdateDisabled() const { return m_bUpdateDisabled; }
    void SetUpdateDisabled(bool disabled) { m_bUpdateDisabled = disabled; }
    bool IsNonInteractiveCalculation() const { return m_bNonInteractiveCalculation; }
    void SetNonInteractiveCalculation(bool on) { m_bNonInteractiveCalculation = on; }
    // In the command processor the guide geometry is gathered here instead of shown.
    void SetUIObjectCollector(ObjectVector* collector) { m_pUIObjectCollector = collector; }
    // Whether the last calculation ran out of memory; its partial result was discarded.
    bool IsOutOfMemory() const { return m_bOutOfMemory; }
    // Whether some inputs of the last calculation gave nothing while others gave their results: the user
    // is told that the calculation failed in part, beside the results it did give.
    bool IsPartialFailure() const { return m_bPartialFailure; }
    void SetPartialFailure(bool on) { m_bPartialFailure = on; }

    // Construction history.  A calculation records which outputs it made from which inputs; the records
    // describe the current result only.  applyStyle gives new objects (relation 1) their style.
    struct RelationshipRecord
    {
        ObjectVector inputs;
        ObjectVector outputs;
        Relation_Type relation;
    };
    void RelateObjects(const std::vector<GeomObjectBase*>& inputs, const std::vector<GeomObjectBase*>& outputs,
                       Relation_Type relation, bool applyStyle = true);
    void RelateObjects(GeomObjectBase* input, GeomObjectBase* output, Relation_Type relation);
    void RelateObjects(const std::vector<GeomObjectBase*>& inputs, GeomObjectBase* output, Relation_Type relation);
    void RelateObjects(GeomObjectBase* input, const std::vector<GeomObjectBase*>& outputs, Relation_Type relation);
    template <class T>
    void RelateObjects(const std::vector<GeomObjectBase*>& inputs, const std::vector<T*>& outputs,
                       Relation_Type relation)
    {
        RelateObjects(inputs, std::vector<GeomObjectBase*>(outputs.begin(), outputs.end()), relation, true);
    }
    const std::vector<RelationshipRecord>& GetRelationshipRecords() const { return m_Relationships; }
    bool SavesNoHistory() const { return m_bSavesNoHistory; }

    // The state of one recalculation run of the objects built on what this factory replaces.
    struct HistoryData
    {
        std::set<GeomObjectBase*> excluded;
        ReplaceObjectMap replacements;
        std::set<CRefPtr<GeomObjectBase>> recalcObjects;
        std::set<QUuid> recalcIds;
        bool active = false;
        bool resultsStarted = false;
        CRefPtr<GeomObjectBase> current;
        void Clear();
    };
    // The steps of a run, in this order: start, then pick a factory and put its result in place until
    // none is left, then complete.  Start does nothing while a run is active.
    void InitializeHistoryProcessing();
    bool ProcessHistory(CRefPtr<GeometryFactoryBase>& factory, CRefPtr<GeomObjectBase>& object);
    void PostProcessHistory(GeomObjectBase* oldObject, const std::wstring& historyText, const ObjectVector& created);
    void CompleteHistoryProcessing();
    // A whole run in the window process; continues a run under way.
    void RunHistoryProcessing();
    // Recalculates the run's picked factory here and puts its result in place.
    void RecalculateHistoryHere(GeometryFactoryBase* factory, GeomObjectBase* object);
    // Ends the run without completing it: its results so far stay until the next run or a reset.
    void ClearHistoryRun() { m_HistoryData.Clear(); }
    void ReleaseHistoryCurrent() { m_HistoryData.current.Reset(); }
    // Takes back what recalculation put in the preview.
    void ResetHistory();
    const HistoryData& GetHistoryData() const { return m_HistoryData; }
    const ObjectVector& GetHistoryCreatedObjects() const { return m_HistoryCreatedObjects; }
    // The objects whose history names the object, as the document was when this factory first asked.
    const std::set<CRefPtr<GeomObjectBase>>& GetHistoryChildren(GeomObjectBase* object);

    // Script members.
    QorVariant get_name();
    QorVariant get_numInputs();
    QorVariant getInput(MethodArgs& args);
    QorVariant setInput(MethodArgs& args);
    QorVariant addToListInput(MethodArgs& args);
    QorVariant clearInput(MethodArgs& args);
    QorVariant createInput(MethodArgs& args);
    QorVariant createInputType(MethodArgs& args);
    QorVariant removeInput(MethodArgs& args);
    QorVariant removeLastInput(MethodArgs& args);
    QorVariant disableUIGeometry(MethodArgs& args);
    QorVariant disableUpdate(MethodArgs& args);
    QorVariant calculate(MethodArgs& args);
    QorVariant update(MethodArgs& args);
    QorVariant commit(MethodArgs& args);
    QorVariant reset(MethodArgs& args);
    QorVariant cancel(MethodArgs& args);
    QorVariant waitForAsyncUpdate(MethodArgs& args);
    QorVariant getInputObjects(MethodArgs& args);
    QorVariant getCreatedObjects(MethodArgs& args);
    QorVariant getRemovedObjects(MethodArgs& args);
    QorVariant getUIObjects(MethodArgs& args);

protected:
    // Runs ProcessObjects; an allocation failure discards what it produced and sets the out-of-memory
    // state, so that no partial result is shown or committed.
    void Calculate(ObjectVector& removed, ObjectVector& created);

    const InputData* m_DeclaredInputs = nullptr;
    unsigned long m_DeclaredCount = 0;
    InputVector m_Inputs;

private:
    bool GetInputValue(size_t index, QorVariant& value) const;
    void AddRecalcObjects(GeomObjectBase* object);
    // Erases the objects of earlier recalculation runs and shows the objects they replaced again.
    void TakeBackHistoryResults();
    // The recalculation of one object's factory here, with its text written again.
    void CalculateHistoryFactory(GeometryFactoryBase* factory, ObjectVector& created, std::wstring& text);
    // The script index argument, or the error to return.
    bool IndexArg(MethodArgs& args, size_t& index, QorVariant& error) const;

    State m_State = State_Active;
    bool m_bUpdated = false;
    bool m_bUIGeometryDisabled = false;
    bool m_bUpdateDisabled = false;
    bool m_bNotPickableWhilePreviewing = true;
    bool m_bKeepPickMap = true;
    bool m_bSelectCreatedObjects = false;
    bool m_bFlashSelection = false;
    bool m_bMayCalculateInCommandProcessor = false;
    bool m_bHistoryRecalculatesInProcess = false;
    bool m_bSavesNoHistory = false;
    uint64_t m_OutstandingRequestId = 0;
    uint64_t m_LastSentRequestId = 0;
    bool m_bApplyingDeliveredResults = false;
    bool m_bDelayedUpdatePending = false;
    bool m_bHistoryRequest = false;
    bool m_bNonInteractiveCalculation = false;
    uint64_t m_LastSendTime = 0;
    TimerHelper<GeometryFactoryBase> m_DelayedUpdateTimer;
    TimerHelper<GeometryFactoryBase> m_CalculatingUITimer;
    ObjectVector* m_pUIObjectCollector = nullptr;
    std::list<IGeometryFactoryNotify*> m_Notify;
    bool m_bPreviewing = true;
    bool m_bOneOffCalculation = false;
    bool m_bTransformProxiesInUse = false;
    bool m_bInputObjectsPrepared = false;
    bool m_bEmptyResultIsNoFailure = false;
    bool m_bOutOfMemory = false;
    bool m_bPartialFailure = false;
    // The running calculation asked for a point, frame or object that has not been given yet.
    mutable bool m_bWaitsForInputs = false;
    ObjectVector m_OriginalObjects;
    ObjectVector m_CreatedObjects;
    ObjectVector m_UIObjects;
    bool m_bAlwaysReHideOriginals = false;
    std::map<CRefPtr<GeomObjectBase>, SavedSelection> m_SavedSelections;
    ObjectVector m_DeliveredRemoved;
    ObjectVector m_DeliveredCreated;
    ObjectVector m_DeliveredUIObjects;
    std::vector<RelationshipRecord> m_Relationships;
    ObjectVector m_HistoryCreatedObjects;
    std::set<CRefPtr<GeomObjectBase>> m_HistoryReplacedOriginals;
    std::map<GeomObjectBase*, std::set<CRefPtr<GeomObjectBase>>> m_HistoryChildren;
    bool m_bHistoryChildrenBuilt = false;
    HistoryData m_HistoryData;
};

// Which objects' histories name which objects, over the document's objects.
void CreateHistoryChildrenMap(HistoryChildrenMap& map);
// Maps the old object's id, and its sub-objects' ids when both have the same kinds of sub-objects in the
// same order, to the new object's; entries already present stay.
void MapObjects(GeomObjectBase* oldObject, GeomObjectBase* newObject, ReplaceObjectMap& map);
// The faces and curves of the factory's object inputs.
void PopulateInputPropertyInfo(const GeometryFactoryBase* factory, InputPropertyInfo& info);
// Gives a created object the user properties of the earliest-selected input face or curve it came from,
// found through the source ids of its faces or of its segments' stored state; a B-rep then styles its faces
// and edges and follows the visibility of a parent B-rep.
void AssignParentPropertiesFromFirstSelectedInput(GeomObjectBase* object, const InputPropertyInfo& info);

// Factories of the running command.
using ActiveFactoryList = std::list<CRefPtr<GeometryFactoryBase>>;
void AddFactoryToActiveList(GeometryFactoryBase* factory);
void RemoveFactoryFromActiveList(GeometryFactoryBase* factory);
ActiveFactoryList& GetActiveFactories();
bool AnyActiveFactories();
void UpdateActiveFactories();
// Cancels every active factory and empties the list.
void FlushActiveFactories();
// From command start on, every new factory is tracked; at command end the active ones are cancelled and
// every tracked one drops its object references.
void GeometryFactoryOnCommandStart();
void GeometryFactoryOnCommandEnd();
