/*
 * Runs the commands that move objects by a matrix, from gathering the originals to previewing,
 * adding and erasing. ProcessObjects collects the originals, CreateTransformedObjects sends heavy
 * previews to proxies and the rest to TransformObjects, and AddResult records which original each
 * result came from. That map, createdToOriginal, later decides what selection a result takes,
 * which originals are erased and how many count as not transformed. It must therefore describe the
 * same pass as m_PassOriginals. MoveRotateScaleFactoryBase supplies the matrices from members that
 * a parameterless GetTransform fills.
 */
#include "factories/editing/TransformFactoryBase.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/editing/ConnectedFaceCopies.h"
#include "factories/editing/ParallelTransforms.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepTransform.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "script/MethodArgs.h"

#include <QScopeGuard>

#include <map>

namespace
{
// More curves than this preview as proxies.
constexpr size_t c_CurveProxyLimit = 1000;

// A curve with selected edit points is excluded, so it always takes the path of a real transform.
bool IsProxyableCurve(const GeomObjectBase* object)
{
    return object->GetType() == GeomObject_Curve && !ShowsSelectedPoints(object);
}

BRep* AsBRep(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_BRep ? static_cast<BRep*>(object) : nullptr;
}

Curve* AsCurve(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_Curve ? static_cast<Curve*>(object) : nullptr;
}
} // namespace

// Marks an object as being edited by its points: they must be showing and at least one must be
// selected. The proxy decisions here use it to keep such objects out; null gives false.
bool ShowsSelectedPoints(const GeomObjectBase* object)
{
    if (!object || !object->IsShowingPoints() || !object->HasEditPoints())
        return false;
    for (const EditPoint& point : object->GetEditPoints())
        if (point.flags & EditPoint::Selected)
            return true;
    return false;
}

BaseMatrix<double> Translation(const BasePoint3D<double>& vector)
{
    BaseMatrix<double> matrix;
    // The offset goes into the last row, so points multiply as row vectors from the left; the
    // other entries stay as the default constructor sets them.
    matrix.m[3][0] = vector.x;
    matrix.m[3][1] = vector.y;
    matrix.m[3][2] = vector.z;
    return matrix;
}

BaseMatrix<double> Multiplied(const BaseMatrix<double>& first, const BaseMatrix<double>& second)
{
    BaseMatrix<double> out;
    BaseMatrix<double>::Multiply(first, second, out);
    return out;
}

// Takes the matrix by value, so the caller's own is not transposed.
BaseMatrix<double> Transposed(BaseMatrix<double> matrix)
{
    matrix.Transpose();
    return matrix;
}

// A face stands for its whole parent B-rep here. The set merges duplicates, so three faces of one
// B-rep, or a B-rep listed beside its own face, give one entry.
void GatherBRepsForProxyGeneration(const GeometryFactoryBase::ObjectVector& objects, std::set<BRep*>& breps,
                                   GeometryFactoryBase::ObjectVector& rest)
{
    rest.reserve(objects.size());
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        // Tested before the type, so that a B-rep being edited by its points goes to rest and not
        // to the proxies.
        if (ShowsSelectedPoints(object))
            rest.push_back(object);
        else if (BRep* brep = AsBRep(object))
            breps.insert(brep);
        else if (object->GetType() == GeomObject_Face && static_cast<Face*>(object.Get())->GetParentBRep())
            breps.insert(static_cast<Face*>(object.Get())->GetParentBRep());
        else
            rest.push_back(object);
    }
}

// A B-rep counts with all its faces and a listed face counts as one. With the fallback limit of
// 50, two B-reps of 30 faces reach 60 and enable proxies; exactly 50 does too.
bool IsBRepProxyGenerationEnabledByFaceCount(const GeometryFactoryBase::ObjectVector& objects)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t limit = database ? database->GetProxyFaceLimit() : 50;
    uint64_t faces = 0;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object || ShowsSelectedPoints(object))
            continue;
        if (const BRep* brep = AsBRep(object))
            faces += brep->GetFaces().size();
        else if (object->GetType() == GeomObject_Face)
            ++faces;
    }
    return faces >= limit;
}

void CreateTemporaryBRepsForFaces(const GeometryFactoryBase::ObjectVector& objects,
                                  GeometryFactoryBase::ObjectVector& rest)
{
    // Faces grouped by their B-rep, in the order the B-reps first appear.
    std::vector<BRep*> order;
    // The map is sorted by pointer value, which can differ between runs; the separate order list
    // keeps the output in input order.
    std::map<BRep*, std::vector<Face*>> faces;
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        if (object->GetType() != GeomObject_Face)
        {
            rest.push_back(object);
            continue;
        }
        Face* face = static_cast<Face*>(object.Get());
        BRep* parent = face->GetParentBRep();
        // A face without a parent has no B-rep to be copied from and is dropped.
        if (!parent)
            continue;
        auto [entry, added] = faces.try_emplace(parent);
        if (added)
            order.push_back(parent);
        entry->second.push_back(face);
    }
    for (BRep* parent : order)
    {
        parent->PrepareGeometryFactoryInput();
        // Faces that touch stay together in one temporary B-rep. These new objects, not the faces,
        // go on to be transformed and appear as originals in createdToOriginal.
        for (IwBrep* group : CopyConnectedFaceGroups(*parent, faces[parent]))
            if (BRep* brep = CreateBRep(group, nullptr))
                rest.emplace_back(brep);
    }
}

// Answers false only for a B-rep that is not being edited by its points, when a transform is
// available and MovesInPlace accepts it. The order matters: the null test must come before brep is
// dereferenced.
bool TransformFactoryBase::InputNeedsPreparing(GeomObjectBase& object)
{
    const BRep* brep = AsBRep(&object);
    BaseMatrix<double> transform;
    BaseMatrix<double> normal;
    return !brep || ShowsSelectedPoints(brep) || !GetTransform(transform, normal) ||
           !MovesInPlace(*brep->GetIwBrep(), transform);
}

// The default for factories without a single matrix: false turns proxies off in CreateProxiesSetup
// and makes InputNeedsPreparing answer true.
bool TransformFactoryBase::GetTransform(BaseMatrix<double>&, BaseMatrix<double>&)
{
    return false;
}

bool TransformFactoryBase::GetMakeCopies()
{
    return makeCopies;
}

// The stored setting is the starting value, and the input at the index can override it. The call's
// own result is not needed for that.
bool TransformFactoryBase::MakeCopiesInput(size_t index) const
{
    bool copies = makeCopies;
    GetBoolInput(index, copies);
    return copies;
}

bool TransformFactoryBase::GetOriginalObjects(ObjectVector& out)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list))
        return false;
    out.clear();
    // Copying takes the listed items as they are, while replacing asks the list for top-level
    // objects, since those are what gets erased.
    if (GetMakeCopies())
    {
        for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
            if (object)
                out.push_back(object);
    }
    else
        list->GetTopLevelObjects(out);
    // The saved selection is what AddCreatedObjectsToDatabase and RestoreOriginalObjects look up
    // later.
    SaveOriginalObjectsSelection(out, false);
    return true;
}

void TransformFactoryBase::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    // The map and the pass's originals describe the shown result, whose originals commit erases and whose
    // selection the results take; a one-off calculation maps its own results in between, then leaves them as
    // they were, and the map does not keep its results alive.
    std::map<CRefPtr<GeomObjectBase>, CRefPtr<GeomObjectBase>> shownMap;
    ObjectVector shownOriginals;
    const bool oneOff = IsOneOffCalculation();
    // Swapping twice restores the first state, so the same lambda serves to set the shown data
    // aside and to bring it back.
    const auto swapShown = [&]
    {
        if (oneOff)
        {
            shownMap.swap(createdToOriginal);
            shownOriginals.swap(m_PassOriginals);
        }
    };
    swapShown();
    // Covers the early return as well. It is declared after the two locals and so runs before they
    // are destroyed, which then releases the one-off results swapped into them.
    const auto restoreShown = qScopeGuard(swapShown);
    ObjectVector originals;
    ObjectVector results;
    if (!GetOriginalObjects(originals) || !CreateTransformedObjects(originals, results))
    {
        // With no originals on record, CountNotTransformed answers 0 after a failed pass.
        m_PassOriginals.clear();
        return;
    }
    // Copied before the list is moved into removed on the next line.
    m_PassOriginals = originals;
    removed = std::move(originals);
    created = std::move(results);
}

bool TransformFactoryBase::CreateTransformedObjects(const ObjectVector& originals, ObjectVector& created)
{
    created.clear();
    createdToOriginal.clear();
    bool brepProxies = false;
    bool curveProxies = false;
    BaseMatrix<double> transform;
    BaseMatrix<double> normal;
    CreateProxiesSetup(originals, brepProxies, curveProxies, &transform, &normal);

    ObjectVector rest;
    if (brepProxies)
    {
        // Proxies are given the transposed normal matrix, whereas Transform and ApplyXForm use it
        // as GetTransform delivers it.
        normal.Transpose();
        std::set<BRep*> breps;
        GatherBRepsForProxyGeneration(originals, breps, rest);
        // Proxied objects add nothing to created or to the map. The last argument is true when the
        // originals are to be replaced.
        for (BRep* brep : breps)
            AddTransformProxy(brep, transform, normal, !GetMakeCopies());
    }
    else
        CreateTemporaryBRepsForFaces(originals, rest);

    // Works on rest, which either branch above has filled, so curves can become proxies whether or
    // not B-reps do.
    if (curveProxies)
    {
        ObjectVector others;
        for (const CRefPtr<GeomObjectBase>& object : rest)
        {
            if (IsProxyableCurve(object))
                AddTransformProxy(static_cast<Curve*>(object.Get()), transform, !GetMakeCopies());
            else
                others.push_back(object);
        }
        rest = std::move(others);
    }
    return TransformObjects(rest, created);
}

// Decides on proxies separately for curves and B-reps, and hands back the matrices so that the
// caller need not compute them again.
void TransformFactoryBase::CreateProxiesSetup(const ObjectVector& objects, bool& brepProxies, bool& curveProxies,
                                              BaseMatrix<double>* transform, BaseMatrix<double>* normal)
{
    brepProxies = false;
    curveProxies = false;
    BaseMatrix<double> localTransform;
    BaseMatrix<double> localNormal;
    // Commit, the script's calculate and history recalculations always produce real objects.
    bool allowed = IsPreviewing() && !IsNonInteractiveCalculation();
    // The matrices are requested only if the caller wants one of them; without a transform there
    // is nothing to draw proxies with.
    if (allowed && (transform || normal) && !GetTransform(localTransform, localNormal))
        allowed = false;
    if (allowed)
    {
        size_t curves = 0;
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (object && IsProxyableCurve(object))
                ++curves;
        // Strictly more than the limit: 1000 curves are still transformed for real, 1001 become
        // proxies.
        curveProxies = curves > c_CurveProxyLimit;
        brepProxies = IsBRepProxyGenerationEnabledByFaceCount(objects);
    }
    if (transform)
        *transform = localTransform;
    if (normal)
        *normal = localNormal;
}

// Handles one object: a proxy if its kind is allowed and no points are being edited, otherwise a
// real transform. Passing original lets a result be recorded against another object than the one
// transformed, such as the source of a temporary one.
void TransformFactoryBase::ApplyXForm(GeomObjectBase* object, const BaseMatrix<double>& transform,
                                      const BaseMatrix<double>& normal, bool allowBRepProxy, bool allowCurveProxy,
                                      ObjectVector& created, GeomObjectBase* original)
{
    if (!object)
        return;
    const bool pointEditing = ShowsSelectedPoints(object);
    if (BRep* brep = AsBRep(object); brep && allowBRepProxy && !pointEditing)
    {
        AddTransformProxy(brep, transform, normal, !GetMakeCopies());
        return;
    }
    if (Curve* curve = AsCurve(object); curve && allowCurveProxy && !pointEditing)
    {
        AddTransformProxy(curve, transform, !GetMakeCopies());
        return;
    }
    CRefPtr<GeomObjectBase> result;
    object->Transform(transform, normal, 1, result);
    // A transform that yields nothing is not recorded, so its original is neither related to a
    // result nor erased.
    if (result)
        AddResult(original ? original : object, result, created);
}

// Keeps the output list, the map and the object relation in step; a result added to created alone
// would leave its original in place at commit.
void TransformFactoryBase::AddResult(GeomObjectBase* original, GeomObjectBase* result, ObjectVector& created)
{
    created.emplace_back(result);
    createdToOriginal[CRefPtr<GeomObjectBase>(result)] = original;
    RelateObjects(original, result, GetMakeCopies() ? Relation_Copies : Relation_Replaces);
}

void TransformFactoryBase::AddCreatedObjectsToDatabase(const ObjectVector& objects)
{
    const bool copies = GetMakeCopies();
    for (const CRefPtr<GeomObjectBase>& object : objects)
    {
        if (!object)
            continue;
        // Results cannot be picked while they are the preview.
        object->SetHitTest(false);
        if (copies)
            continue;
        const auto original = createdToOriginal.find(object);
        // A replacement takes over its original's saved selection; if the map or the saved
        // selection has no entry, it is simply selected. Copies skip this step.
        const SavedSelection* saved =
            original != createdToOriginal.end() ? FindSavedSelection(original->second) : nullptr;
        if (saved)
            object->CopySelectionFrom(*saved);
        else
            object->SetSelected(true);
    }
    // Called last, so the objects already have their pick and selection state when they are added.
    GeometryFactoryBase::AddCreatedObjectsToDatabase(objects);
}

// Ignores the list it is passed and gathers the originals itself, which is why commitAndPrepOther
// can pass an empty one.
void TransformFactoryBase::HideOriginalObjects(const ObjectVector&)
{
    if (originalsDisplay == OriginalsDisplay_Untouched)
        return;
    ObjectVector originals;
    if (!GetOriginalObjects(originals))
        return;
    bool pickableChanged = false;
    for (const CRefPtr<GeomObjectBase>& object : originals)
    {
        // Noted before the switch so that the comparison below can tell whether anything visible
        // really changed.
        const bool hidden = object->IsHidden();
        const DisplayMode_Type mode = object->GetDisplayMode();
        switch (originalsDisplay)
        {
        case OriginalsDisplay_Wireframe:
            object->SetHidden(false);
            object->SetDisplayMode(DisplayMode_Wireframe);
            if (object->IsSelected())
                object->SetSelected(false);
            break;
        case OriginalsDisplay_Normal:
            object->SetHidden(false);
            object->SetDisplayMode(DisplayMode_Normal);
            break;
        default:
            object->SetHidden(true);
            break;
        }
        if (!object->HasFlag(ObjectFlags::NotHitTestable) &&
            (hidden != object->IsHidden() || mode != object->GetDisplayMode()))
            pickableChanged = true;
    }
    // The map is invalidated once for the whole list, and only if the state of a pickable object
    // changed.
    if (pickableChanged)
        ObjectService::InvalidateHitTestMap();
}

// Undoes HideOriginalObjects and, like it, gathers the originals itself and leaves them alone in
// the untouched mode.
void TransformFactoryBase::RestoreOriginalObjects(const ObjectVector&)
{
    if (originalsDisplay == OriginalsDisplay_Untouched)
        return;
    ObjectVector originals;
    if (!GetOriginalObjects(originals))
        return;
    for (const CRefPtr<GeomObjectBase>& object : originals)
    {
        object->SetHidden(false);
        object->SetDisplayMode(DisplayMode_Normal);
        object->SetHitTest(true);
        if (const SavedSelection* saved = FindSavedSelection(object))
            object->CopySelectionFrom(*saved);
        else
            object->SetSelected(true);
    }
    // Done without a comparison, since every original has just been made pickable again.
    ObjectService::InvalidateHitTestMap();
}

size_t TransformFactoryBase::CountNotTransformed() const
{
    // Gathers distinct originals, so one with several results counts once. With 5 originals, one
    // of them a face, and 3 of the others mapped, the answer is 1.
    std::set<GeomObjectBase*> transformed;
    for (const auto& [result, original] : createdToOriginal)
        transformed.insert(original.Get());
    size_t count = 0;
    for (const CRefPtr<GeomObjectBase>& original : m_PassOriginals)
        // Faces are transformed as copies in new B-reps, which stand for them in the map.
        if (original->GetType() != GeomObject_Face && !transformed.count(original.Get()))
            ++count;
    return count;
}

// Erases only originals that have a result in the map, so an object that could not be transformed
// is not lost. Copies leave every original in place.
void TransformFactoryBase::EraseOriginalObjects(const ObjectVector& originals)
{
    if (GetMakeCopies())
        return;
    std::set<GeomObjectBase*> transformed;
    for (const auto& [result, original] : createdToOriginal)
        transformed.insert(original.Get());
    ObjectVector replaced;
    for (const CRefPtr<GeomObjectBase>& original : originals)
        if (original && transformed.count(original.Get()))
            replaced.push_back(original);
    DoEraseOriginalObjects(replaced, false);
}

QorVariant TransformFactoryBase::get_numNotTransformed()
{
    return QorVariant(static_cast<int32_t>(CountNotTransformed()));
}

QorVariant TransformFactoryBase::commitAndPrepOther(MethodArgs& args)
{
    // Holds a reference to this factory until the end, in case committing drops the last other
    // one.
    const CRefPtr<GeometryFactoryBase> self(this);
    // Brings the result up to date first, so that the commit uses the current inputs.
    Update();
    Commit();
    QorScriptable* other = nullptr;
    // A missing argument, or an object that is not a geometry factory, is ignored; the commit has
    // already been done by then.
    if (args.GetCount() > 0 && args.GetArg(0, other))
        if (auto* factory = dynamic_cast<GeometryFactoryBase*>(other))
            factory->HideOriginalObjects({});
    return {};
}

QOR_SCRIPTABLE_MEMBERS(TransformFactoryBase, GeometryFactoryBase)
{
    table.Getter(L"numNotTransformed", &TransformFactoryBase::get_numNotTransformed);
}

// Calls the parameterless overload, which the commands override, and copies the two members it
// fills. Every call recomputes those members; on false the output matrices are untouched.
bool MoveRotateScaleFactoryBase::GetTransform(BaseMatrix<double>& outTransform, BaseMatrix<double>& outNormal)
{
    if (!GetTransform())
        return false;
    outTransform = transform;
    outNormal = normalTransform;
    return true;
}

bool MoveRotateScaleFactoryBase::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    // The matrices are computed once, before TransformEach; its callback only reads them.
    if (!GetTransform())
        return false;
    ObjectVector results;
    TransformEach(
        originals,
        [this](const GeomObjectBase& original, CRefPtr<GeomObjectBase>& result)
        { original.Transform(transform, normalTransform, 1, result); },
        results);
    // Results stand at the index of their original, and an empty one marks a failed transform.
    // Recording them here, outside the callback, keeps changes to the shared map in one loop and
    // created in input order.
    for (size_t i = 0; i < originals.size(); ++i)
        if (results[i])
            AddResult(originals[i], results[i], created);
    return true;
}
