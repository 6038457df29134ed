#include "database/ObjectList.h"

#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/BoundingBox.h"
#include "script/BoundingBoxOM.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <algorithm>
#include <memory>

namespace
{
// Annotation kinds as the annotations answer them.
constexpr int c_LinearDimension = 1;
constexpr int c_RadialDimension = 2;
constexpr int c_AngularDimension = 3;
constexpr int c_Leader = 4;
constexpr int c_AnnotationText = 5;

bool IsKind(const GeomObjectBase* object, GeomObject_Type type)
{
    return object && object->GetType() == type;
}

// The object an item contributes to a kind, or null when it does not match.
GeomObjectBase* Match(GeomObjectBase* object, ObjectListKind kind, bool includeSingleFaceBReps)
{
    if (!object)
        return nullptr;
    bool matches = false;
    switch (kind)
    {
    case ObjectListKind::BReps:
        matches = IsKind(object, GeomObject_BRep);
        break;
    case ObjectListKind::Solids:
        matches = IsSolidBRep(object);
        break;
    case ObjectListKind::OpenBReps:
        matches = IsOpenBRep(object);
        break;
    case ObjectListKind::SingleFaceBReps:
        matches = IsSingleFaceBRep(object);
        break;
    case ObjectListKind::Faces:
        if (IsKind(object, GeomObject_Face))
            return object;
        return includeSingleFaceBReps && IsSingleFaceBRep(object) ? GetBRepFace(object) : nullptr;
    case ObjectListKind::FacesFromMultiFaceBReps:
        matches = IsKind(object, GeomObject_Face) && !IsSingleFaceBRep(GetParentBRep(object));
        break;
    case ObjectListKind::Edges:
        matches = IsKind(object, GeomObject_Curve) && GetParentBRep(object);
        break;
    case ObjectListKind::StandaloneCurves:
        matches = IsKind(object, GeomObject_Curve) && !GetParentBRep(object);
        break;
    case ObjectListKind::Curves:
        matches = IsKind(object, GeomObject_Curve);
        break;
    case ObjectListKind::Points:
        matches = IsKind(object, GeomObject_PointObject);
        break;
    case ObjectListKind::ConstructionLines:
        matches = IsKind(object, GeomObject_ConstructionLine);
        break;
    case ObjectListKind::Annotations:
        matches = IsKind(object, GeomObject_Annotation);
        break;
    case ObjectListKind::LinearDimensions:
        matches = ObjectService::IsAnnotationKind(object, c_LinearDimension);
        break;
    case ObjectListKind::RadialDimensions:
        matches = ObjectService::IsAnnotationKind(object, c_RadialDimension);
        break;
    case ObjectListKind::AngularDimensions:
        matches = ObjectService::IsAnnotationKind(object, c_AngularDimension);
        break;
    case ObjectListKind::Leaders:
        matches = ObjectService::IsAnnotationKind(object, c_Leader);
        break;
    case ObjectListKind::AnnotationTexts:
        matches = ObjectService::IsAnnotationKind(object, c_AnnotationText);
        break;
    case ObjectListKind::TopLevelObjects:
        matches = !GetParentBRep(object) && object->GetType() != GeomObject_CurveSegment;
        break;
    }
    return matches ? object : nullptr;
}

// The typed getters cast the matches to the class their kind guarantees.
template <class T>
bool GetAs(const ObjectList& list, ObjectListKind kind, std::vector<T*>& out,
           bool includeSingleFaceBReps = true)
{
    std::vector<GeomObjectBase*> matches;
    if (!list.GetKind(kind, matches, includeSingleFaceBReps))
        return false;
    out.reserve(out.size() + list.GetItems().size());
    for (GeomObjectBase* object : matches)
        out.push_back(static_cast<T*>(object));
    return true;
}

GeomObjectBase* ObjectOf(const QorVariant& value)
{
    return CastToGeomObjectBase(value.ToObject());
}

// The name argument of the whole-list operations.  Arguments are checked before anything changes, so a
// failed call leaves every item as it was.
bool NameArg(MethodArgs& args, std::wstring& name, QorVariant& error)
{
    if (!args.GetArg(0, name))
    {
        error = ThrowRequiredArgMissing(0, std::wstring());
        return false;
    }
    if (name.empty())
    {
        error = ThrowInvalidArgument(0);
        return false;
    }
    return true;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ObjectList, QorScriptableBase)
{
    using L = ObjectList;
    using K = ObjectListKind;
    table.Getter(L"length", &L::get_length);
    table.Getter(L"numBReps", &L::get_num<K::BReps>);
    table.Getter(L"numSolids", &L::get_num<K::Solids>);
    table.Getter(L"numOpenBReps", &L::get_num<K::OpenBReps>);
    table.Getter(L"numSingleFaceBReps", &L::get_num<K::SingleFaceBReps>);
    table.Getter(L"numFaces", &L::get_num<K::Faces>);
    table.Getter(L"numFacesFromMultiFaceBReps", &L::get_num<K::FacesFromMultiFaceBReps>);
    table.Getter(L"numEdges", &L::get_num<K::Edges>);
    table.Getter(L"numStandaloneCurves", &L::get_num<K::StandaloneCurves>);
    table.Getter(L"numCurves", &L::get_num<K::Curves>);
    table.Getter(L"numPoints", &L::get_num<K::Points>);
    table.Getter(L"numConstructionLines", &L::get_num<K::ConstructionLines>);
    table.Getter(L"numAnnotations", &L::get_num<K::Annotations>);
    table.Getter(L"numLinearDimensions", &L::get_num<K::LinearDimensions>);
    table.Getter(L"numRadialDimensions", &L::get_num<K::RadialDimensions>);
    table.Getter(L"numAngularDimensions", &L::get_num<K::AngularDimensions>);
    table.Getter(L"numLeaders", &L::get_num<K::Leaders>);
    table.Getter(L"numAnnotationTexts", &L::get_num<K::AnnotationTexts>);
    table.Getter(L"numTopLevelObjects", &L::get_num<K::TopLevelObjects>);
    table.Method(L"getBReps", &L::getKind<K::BReps>);
    table.Method(L"getSolids", &L::getKind<K::Solids>);
    table.Method(L"getOpenBReps", &L::getKind<K::OpenBReps>);
    table.Method(L"getSingleFaceBReps", &L::getKind<K::SingleFaceBReps>);
    table.Method(L"getFaces", &L::getKind<K::Faces>);
    table.Method(L"getEdges", &L::getKind<K::Edges>);
    table.Method(L"getStandaloneCurves", &L::getKind<K::StandaloneCurves>);
    table.Method(L"getCurves", &L::getKind<K::Curves>);
    table.Method(L"getPoints", &L::getKind<K::Points>);
    table.Method(L"getConstructionLines", &L::getKind<K::ConstructionLines>);
    table.Method(L"getAnnotations", &L::getKind<K::Annotations>);
    table.Method(L"getLinearDimensions", &L::getKind<K::LinearDimensions>);
    table.Method(L"getRadialDimensions", &L::getKind<K::RadialDimensions>);
    table.Method(L"getAngularDimensions", &L::getKind<K::AngularDimensions>);
    table.Method(L"getLeaders", &L::getKind<K::Leaders>);
    table.Method(L"getAnnotationTexts", &L::getKind<K::AnnotationTexts>);
    table.Method(L"getTopLevelObjects", &L::getKind<K::TopLevelObjects>);
    table.Method(L"item", &L::item);
    table.Method(L"clear", &L::clear);
    table.Method(L"addObject", &L::addObject);
    table.Method(L"removeObject", &L::removeObject);
    table.Method(L"removeObjectAt", &L::removeObjectAt);
    table.Method(L"lockSelection", &L::lockSelection);
    table.Method(L"unlockSelection", &L::unlockSelection);
    table.Method(L"setProperty", &L::setProperty);
    table.Method(L"invertProperty", &L::invertProperty);
    table.Method(L"callMethod", &L::callMethod);
    table.Method(L"sortBySelectionOrder", &L::sortBySelectionOrder);
    table.Method(L"getBoundingBox", &L::getBoundingBox);
    table.Method(L"getHighAccuracyBoundingBox", &L::getHighAccuracyBoundingBox);
}

bool ObjectList::GetKind(ObjectListKind kind, std::vector<GeomObjectBase*>& out,
                         bool includeSingleFaceBReps) const
{
    out.reserve(out.size() + m_Items.size());
    const size_t before = out.size();
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
        if (GeomObjectBase* match = Match(item, kind, includeSingleFaceBReps))
            out.push_back(match);
    return out.size() > before;
}

size_t ObjectList::NumKind(ObjectListKind kind) const
{
    return std::count_if(m_Items.begin(), m_Items.end(),
                         [kind](const CRefPtr<GeomObjectBase>& item) { return Match(item, kind, true); });
}

bool ObjectList::GetObjects(std::vector<GeomObjectBase*>& out) const
{
    out.reserve(out.size() + m_Items.size());
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
        out.push_back(item);
    return !m_Items.empty();
}

bool ObjectList::GetBReps(std::vector<BRep*>& out) const
{
    return GetAs(*this, ObjectListKind::BReps, out);
}

bool ObjectList::GetSolids(std::vector<BRep*>& out) const
{
    return GetAs(*this, ObjectListKind::Solids, out);
}

bool ObjectList::GetOpenBReps(std::vector<BRep*>& out) const
{
    return GetAs(*this, ObjectListKind::OpenBReps, out);
}

bool ObjectList::GetSingleFaceBReps(std::vector<BRep*>& out) const
{
    return GetAs(*this, ObjectListKind::SingleFaceBReps, out);
}

bool ObjectList::GetFaces(std::vector<Face*>& out, bool includeSingleFaceBReps) const
{
    return GetAs(*this, ObjectListKind::Faces, out, includeSingleFaceBReps);
}

bool ObjectList::GetEdges(std::vector<Curve*>& out) const
{
    return GetAs(*this, ObjectListKind::Edges, out);
}

bool ObjectList::GetStandaloneCurves(std::vector<Curve*>& out) const
{
    return GetAs(*this, ObjectListKind::StandaloneCurves, out);
}

bool ObjectList::GetCurves(std::vector<Curve*>& out) const
{
    return GetAs(*this, ObjectListKind::Curves, out);
}

bool ObjectList::GetPoints(std::vector<GeomObjectBase*>& out) const
{
    return GetKind(ObjectListKind::Points, out);
}

bool ObjectList::GetConstructionLines(std::vector<GeomObjectBase*>& out) const
{
    return GetKind(ObjectListKind::ConstructionLines, out);
}

bool ObjectList::GetAnnotations(std::vector<GeomObjectBase*>& out) const
{
    return GetKind(ObjectListKind::Annotations, out);
}

bool ObjectList::GetTopLevelObjects(std::vector<GeomObjectBase*>& out) const
{
    return GetKind(ObjectListKind::TopLevelObjects, out);
}

bool ObjectList::GetTopLevelObjects(std::vector<CRefPtr<GeomObjectBase>>& out) const
{
    std::vector<GeomObjectBase*> objects;
    if (!GetTopLevelObjects(objects))
        return false;
    out.insert(out.end(), objects.begin(), objects.end());
    return true;
}

bool ObjectList::AllSelectedByClick() const
{
    std::vector<GeomObjectBase*> objects;
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
    {
        if (!item)
            return false;
        objects.push_back(item.Get());
    }
    return ::AllSelectedByClick(objects);
}

bool AllSelectedByClick(const std::vector<GeomObjectBase*>& objects)
{
    return !objects.empty() && std::all_of(objects.begin(), objects.end(), [](const GeomObjectBase* object)
                                           { return object->IsSelected() && object->GetPickKind() == 1; });
}

void ObjectList::SortBySelectionOrder()
{
    std::sort(m_Items.begin(), m_Items.end(),
              [](const CRefPtr<GeomObjectBase>& a, const CRefPtr<GeomObjectBase>& b)
              {
                  const uint32_t orderA = a ? a->GetSelectionOrder() : 0;
                  const uint32_t orderB = b ? b->GetSelectionOrder() : 0;
                  return orderA < orderB;
              });
}

void ObjectList::GetBoundingBox(BoundingBox& box) const
{
    box = BoundingBox();
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
    {
        BoundingBox itemBox;
        if (item && item->GetBoundingBox(itemBox) && itemBox.valid)
            box.Union(itemBox);
    }
}

void ObjectList::SetProperty(const std::wstring& name, QorVariant& value)
{
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
    {
        if (!item)
            continue;
        // Each item gets the value as given, whatever an earlier item's setter did with its copy.
        QorVariant copy(value);
        item->PutProperty(name, copy);
    }
}

bool ObjectList::HasIndexedProperty(uint32_t index)
{
    return index < m_Items.size();
}

bool ObjectList::GetIndexedProperty(uint32_t index, QorVariant& out)
{
    if (index < m_Items.size())
        out = static_cast<QorScriptable*>(m_Items[index].Get());
    else
        out = ThrowInvalidIndex(static_cast<int>(index), m_Items.size());
    return true;
}

bool ObjectList::PutIndexedProperty(uint32_t index, QorVariant& value)
{
    GeomObjectBase* object = ObjectOf(value);
    if (!object)
        value = ThrowInvalidArgument();
    else if (index >= m_Items.size())
        value = ThrowInvalidIndex(static_cast<int>(index), m_Items.size());
    else
        m_Items[index] = object;
    return true;
}

QorVariant ObjectList::get_length()
{
    return static_cast<int32_t>(m_Items.size());
}

template <ObjectListKind K> QorVariant ObjectList::get_num()
{
    return static_cast<int32_t>(NumKind(K));
}

template <ObjectListKind K> QorVariant ObjectList::getKind(MethodArgs&)
{
    std::vector<GeomObjectBase*> matches;
    GetKind(K, matches, true);
    ObjectList* list = CreateObjectList();
    for (GeomObjectBase* object : matches)
        list->Add(object);
    return static_cast<QorScriptable*>(list);
}

QorVariant ObjectList::item(MethodArgs& args)
{
    unsigned int index = 0;
    if (!args.GetArg(0, index))
        return ThrowRequiredArgMissing(0, index);
    QorVariant result;
    GetIndexedProperty(index, result);
    return result;
}

QorVariant ObjectList::clear(MethodArgs&)
{
    m_Items.clear();
    return {};
}

bool ObjectList::ObjectArg(MethodArgs& args, GeomObjectBase*& object, QorVariant& error) const
{
    if (args.GetCount() < 1)
    {
        error = ThrowRequiredArgMissing(0, static_cast<QorScriptable*>(nullptr));
        return false;
    }
    object = ObjectOf(args.GetArgs()[0]);
    if (!object)
    {
        error = ThrowInvalidArgument(0);
        return false;
    }
    return true;
}

QorVariant ObjectList::addObject(MethodArgs& args)
{
    GeomObjectBase* object = nullptr;
    QorVariant error;
    if (!ObjectArg(args, object, error))
        return error;
    Add(object);
    return {};
}

QorVariant ObjectList::removeObject(MethodArgs& args)
{
    GeomObjectBase* object = nullptr;
    QorVariant error;
    if (!ObjectArg(args, object, error))
        return error;
    // The argument may hold the only other reference: keep the object alive while the entries go.
    const CRefPtr<GeomObjectBase> keep(object);
    m_Items.erase(std::remove(m_Items.begin(), m_Items.end(), keep), m_Items.end());
    return {};
}

QorVariant ObjectList::removeObjectAt(MethodArgs& args)
{
    unsigned int index = 0;
    if (!args.GetArg(0, index))
        return ThrowRequiredArgMissing(0, index);
    if (index >= m_Items.size())
        return ThrowInvalidIndex(static_cast<int>(index), m_Items.size());
    m_Items.erase(m_Items.begin() + index);
    return {};
}

QorVariant ObjectList::lockSelection(MethodArgs&)
{
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
        if (item)
            item->SetSelectionLock(true);
    return {};
}

QorVariant ObjectList::unlockSelection(MethodArgs&)
{
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
        if (item)
            item->SetSelectionLock(false);
    return {};
}

QorVariant ObjectList::setProperty(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    QorVariant value;
    if (!args.GetArg(1, value))
        return ThrowRequiredArgMissing(1, value);
    QorVariant error;
    if (!NameArg(args, name, error))
        return error;
    SetProperty(name, value);
    return {};
}

QorVariant ObjectList::invertProperty(MethodArgs& args)
{
    std::wstring name;
    QorVariant error;
    if (!NameArg(args, name, error))
        return error;
    for (const CRefPtr<GeomObjectBase>& item : m_Items)
    {
        QorVariant value;
        if (!item || !item->GetProperty(name, value) || value.GetKind() != QorVariant::KindBool)
            continue;
        QorVariant inverted(!value.ToBool());
        item->PutProperty(name, inverted);
    }
    return {};
}

QorVariant ObjectList::callMethod(MethodArgs& args)
{
    std::wstring name;
    QorVariant error;
    if (!NameArg(args, name, error))
        return error;
    // A called method may change the list (a script handler, say): walk a copy.
    const Items items = m_Items;
    for (const CRefPtr<GeomObjectBase>& item : items)
    {
        QorVariant ignored;
        if (item)
            item->CallMethod(name, 0, nullptr, ignored);
    }
    return {};
}

QorVariant ObjectList::sortBySelectionOrder(MethodArgs&)
{
    SortBySelectionOrder();
    return {};
}

QorVariant ObjectList::BoxResult(bool accurate) const
{
    BoundingBox box;
    if (accurate)
    {
        const BaseParamPlane<double> world;
        for (const CRefPtr<GeomObjectBase>& item : m_Items)
        {
            BoundingBox itemBox;
            if (item && item->GetAccurateTightBoundingBox(itemBox, world) && itemBox.valid)
                box.Union(itemBox);
        }
    }
    else
    {
        GetBoundingBox(box);
    }
    if (!box.valid)
    {
        box.min = box.max = BasePoint3D<double>();
        box.valid = true;
    }
    return static_cast<QorScriptable*>(CreateBoundingBox(box));
}

QorVariant ObjectList::getBoundingBox(MethodArgs&)
{
    return BoxResult(false);
}

QorVariant ObjectList::getHighAccuracyBoundingBox(MethodArgs&)
{
    return BoxResult(true);
}

ObjectList* CreateObjectList()
{
    return new ObjectList;
}

ObjectList* CreateObjectList(const std::vector<CRefPtr<GeomObjectBase>>& objects)
{
    ObjectList* list = CreateObjectList();
    list->GetItems() = objects;
    return list;
}

ObjectList* CastToObjectList(QorScriptable* object)
{
    return dynamic_cast<ObjectList*>(object);
}

bool ObjectListFromVariant(const QorVariant* value, CRefPtr<ObjectList>& list)
{
    ObjectList* found = value ? CastToObjectList(value->ToObject()) : nullptr;
    if (!found)
        return false;
    list = found;
    return true;
}

void GatherBrepFaces(const std::vector<Face*>& faces, std::map<BRep*, std::vector<Face*>>& out)
{
    for (Face* face : faces)
        if (GeomObjectBase* brep = face ? GetParentBRep(face) : nullptr)
            out[static_cast<BRep*>(brep)].push_back(face);
}

IwBrep* CopyBrepGetEdges(const std::pair<BRep* const, std::vector<Curve*>>& entry,
                         std::vector<IwEdge*>& edges)
{
    std::vector<IwEdge*> sourceEdges;
    for (Curve* curve : entry.second)
        sourceEdges.push_back(curve->GetKernelEdge());
    const IwBrep* source = entry.first->GetIwBrep();
    std::unique_ptr<IwBrep> copy(NewIwBrep(source));
    if (!copy || !GetMatchingEdgesInCopiedBrep(source, copy.get(), sourceEdges, edges))
        return nullptr;
    return copy.release();
}

namespace
{
template <class Curves> void GatherEdges(const Curves& curves, std::map<BRep*, std::vector<Curve*>>& out)
{
    for (Curve* curve : curves)
        if (GeomObjectBase* brep = curve ? GetParentBRep(curve) : nullptr)
            out[static_cast<BRep*>(brep)].push_back(curve);
}

// The lists document objects hand to scripts (sub-objects, history parents and children) are object lists
// from the moment the library is loaded.
QorScriptable* CreateObjectListOf(const std::vector<GeomObjectBase*>& objects)
{
    ObjectList* list = CreateObjectList();
    for (GeomObjectBase* object : objects)
        list->Add(object);
    return list;
}

const bool s_Installed = []
{
    GetObjectServices().createObjectList = &CreateObjectListOf;
    return true;
}();
} // namespace

void GatherBRepEdges(const std::vector<Curve*>& curves, std::map<BRep*, std::vector<Curve*>>& out)
{
    GatherEdges(curves, out);
}

void GatherBRepEdges(const std::set<Curve*>& curves, std::map<BRep*, std::vector<Curve*>>& out)
{
    GatherEdges(curves, out);
}
