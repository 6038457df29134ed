#pragma once

// The ordered list of document objects that scripts and commands pass around: the selection, the objects
// a factory input holds, what a command created or removed.  It takes any document object, top-level or
// sub-object, allows duplicates and null entries, and holds one reference to each entry.  Scripts see it as
// an array with typed filters (getSolids, getEdges, ...) and counts (numSolids, numEdges, ...); native code
// uses the typed getters, which append to vectors.  Main thread only.

#include "objects/GeomObjectBase.h"
#include "script/Scriptable.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class BoundingBox;
class BRep;
class Curve;
class Face;
class IwBrep;
class IwEdge;

// The kinds the typed getters and counts select.
enum class ObjectListKind
{
    BReps,
    Solids,
    OpenBReps,
    SingleFaceBReps,
    Faces, // faces, and single-face B-reps counted as their one face
    FacesFromMultiFaceBReps,
    Edges,
    StandaloneCurves,
    Curves,
    Points,
    ConstructionLines,
    Annotations,
    LinearDimensions,
    RadialDimensions,
    AngularDimensions,
    Leaders,
    AnnotationTexts,
    TopLevelObjects,
};

class ObjectList : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ObjectList)
public:
    using Items = std::vector<CRefPtr<GeomObjectBase>>;

    Items& GetItems() { return m_Items; }
    const Items& GetItems() const { return m_Items; }
    void Add(GeomObjectBase* object) { m_Items.emplace_back(object); }

    // Appends every matching item in list order (after reserving room for the whole list); true when it
    // appended any.  Faces takes single-face B-reps as their face only when includeSingleFaceBReps is set.
    bool GetKind(ObjectListKind kind, std::vector<GeomObjectBase*>& out,
                 bool includeSingleFaceBReps = true) const;
    size_t NumKind(ObjectListKind kind) const;

    // Every entry, null ones included; true when the list is not empty.
    bool GetObjects(std::vector<GeomObjectBase*>& out) const;
    bool GetBReps(std::vector<BRep*>& out) const;
    bool GetSolids(std::vector<BRep*>& out) const;
    bool GetOpenBReps(std::vector<BRep*>& out) const;
    bool GetSingleFaceBReps(std::vector<BRep*>& out) const;
    bool GetFaces(std::vector<Face*>& out, bool includeSingleFaceBReps) const;
    bool GetEdges(std::vector<Curve*>& out) const;
    bool GetStandaloneCurves(std::vector<Curve*>& out) const;
    bool GetCurves(std::vector<Curve*>& out) const;
    bool GetPoints(std::vector<GeomObjectBase*>& out) const;
    bool GetConstructionLines(std::vector<GeomObjectBase*>& out) const;
    bool GetAnnotations(std::vector<GeomObjectBase*>& out) const;
    bool GetTopLevelObjects(std::vector<GeomObjectBase*>& out) const;
    bool GetTopLevelObjects(std::vector<CRefPtr<GeomObjectBase>>& out) const;

    // False for an empty list; true when every item is selected by a click (pick kind 1).
    bool AllSelectedByClick() const;
    // First-selected first; equal stamps keep no particular order.
    void SortBySelectionOrder();
    // Empty (not valid) when no item has a box.
    void GetBoundingBox(BoundingBox& box) const;
    // PutProperty on every item; results ignored.
    void SetProperty(const std::wstring& name, QorVariant& value);

    // Scripts index the list (list[0]), so every name is asked of it.
    bool HasDynamicMembers() override { return true; }
    bool HasIndexedProperty(uint32_t index) override;
    bool GetIndexedProperty(uint32_t index, QorVariant& out) override;
    bool PutIndexedProperty(uint32_t index, QorVariant& value) override;

    QorVariant get_length();
    template <ObjectListKind K> QorVariant get_num();
    template <ObjectListKind K> QorVariant getKind(MethodArgs& args);
    QorVariant item(MethodArgs& args);
    QorVariant clear(MethodArgs& args);
    QorVariant addObject(MethodArgs& args);
    QorVariant removeObject(MethodArgs& args);
    QorVariant removeObjectAt(MethodArgs& args);
    QorVariant lockSelection(MethodArgs& args);
    QorVariant unlockSelection(MethodArgs& args);
    QorVariant setProperty(MethodArgs& args);
    QorVariant invertProperty(MethodArgs& args);
    QorVariant callMethod(MethodArgs& args);
    QorVariant sortBySelectionOrder(MethodArgs& args);
    QorVariant getBoundingBox(MethodArgs& args);
    QorVariant getHighAccuracyBoundingBox(MethodArgs& args);

private:
    // The document object of argument 0, or the error to return.
    bool ObjectArg(MethodArgs& args, GeomObjectBase*& object, QorVariant& error) const;
    QorVariant BoxResult(bool accurate) const;

    Items m_Items;
};

// A new empty list (count 0): the caller takes the first reference.
ObjectList* CreateObjectList();
// A new list (count 0) holding the objects in order.
ObjectList* CreateObjectList(const std::vector<CRefPtr<GeomObjectBase>>& objects);
ObjectList* CastToObjectList(QorScriptable* object);
// False for no objects; true when every one is selected by a click (pick kind 1).
bool AllSelectedByClick(const std::vector<GeomObjectBase*>& objects);
// False when the value holds no object list; else list refers to it.
bool ObjectListFromVariant(const QorVariant* value, CRefPtr<ObjectList>& list);

// Groups faces and edge curves by their B-rep, in input order; curves without a B-rep are skipped.
void GatherBrepFaces(const std::vector<Face*>& faces, std::map<BRep*, std::vector<Face*>>& out);
void GatherBRepEdges(const std::vector<Curve*>& curves, std::map<BRep*, std::vector<Curve*>>& out);
void GatherBRepEdges(const std::set<Curve*>& curves, std::map<BRep*, std::vector<Curve*>>& out);
// A copy of the entry's kernel B-rep in the calling thread's kernel context, with the copy's edges matching
// the entry's edge curves in edges; null (nothing kept) when they cannot be matched.  The caller owns it.
IwBrep* CopyBrepGetEdges(const std::pair<BRep* const, std::vector<Curve*>>& entry,
                         std::vector<IwEdge*>& edges);
