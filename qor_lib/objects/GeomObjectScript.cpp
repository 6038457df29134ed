// The script members common to every document object.

#include "objects/GeomObjectBase.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/BoundingBox.h"
#include "script/BoundingBoxOM.h"
#include "script/MethodArgs.h"

namespace
{
// IsAnnotationOfKind passes these values to the object service, so each is written out rather than
// left to the order of the list. Numbering starts at 1, so 0 names no kind here.
enum AnnotationKind
{
    LinearDimension = 1,
    RadialDimension = 2,
    AngularDimension = 3,
    Leader = 4,
    AnnotationText = 5,
};

QorVariant Bool(bool value)
{
    return QorVariant(value);
}

// The cast to the scriptable base happens here once for every getter or method that returns a
// document object. Casting a null pointer gives a null pointer, so a lookup that found nothing
// passes through without a test.
QorVariant Object(GeomObjectBase* object)
{
    return QorVariant(static_cast<QorScriptable*>(object));
}

// The type test comes first and short-circuits, so the object service is asked only about
// annotations; an object of another type simply answers false.
bool IsAnnotationOfKind(const GeomObjectBase* object, AnnotationKind kind)
{
    return object->GetType() == GeomObject_Annotation && ObjectService::IsAnnotationKind(object, kind);
}

// A document object's box for the script box object's addObject.
bool ReadGeometryObjectBox(QorScriptable* scriptObject, bool accurate, BoundingBox& box)
{
    // There are two separate outcomes for the caller: false means that the script object is no
    // document object at all, while true with box.valid cleared means that it is one but gave no
    // box.
    GeomObjectBase* object = CastToGeomObjectBase(scriptObject);
    if (!object)
        return false;
    // Starting from a fresh box keeps whatever the caller's variable held before out of the
    // result.
    box = BoundingBox();
    const bool found = accurate ? object->GetAccurateTightBoundingBox(box, BaseParamPlane<double>())
                                : object->GetBoundingBox(box);
    // The getter may have written to the box before it failed, so the flag is cleared explicitly
    // rather than trusted to be unset.
    if (!found)
        box.valid = false;
    return true;
}

// The constant exists for its initializer: the lambda runs during static initialization of this
// source file and registers the reader, so no start-up code has to call it.
const bool s_BoxReaderInstalled = []
{
    SetGeometryObjectBoxReader(&ReadGeometryObjectBox);
    return true;
}();
} // namespace

// The strings are the names scripts use, so renaming one breaks scripts even though the C++ still
// builds. Getter entries have no put function, Property entries pair a get with a put, and Method
// entries take their arguments through MethodArgs.
QOR_SCRIPTABLE_MEMBERS(GeomObjectBase, QorScriptableBase)
{
    using G = GeomObjectBase;
    table.Getter(L"id", &G::get_id);
    table.Getter(L"type", &G::get_type);
    table.Getter(L"databaseState", &G::get_databaseState);
    table.Getter(L"databaseRevision", &G::get_databaseRevision);
    table.Property(L"selected", &G::get_selected, &G::put_selected);
    table.Property(L"hidden", &G::get_hidden, &G::put_hidden);
    table.Property(L"locked", &G::get_locked, &G::put_locked);
    table.Property(L"showPoints", &G::get_showPoints, &G::put_showPoints);
    table.Property(L"updateWithHistory", &G::get_updateWithHistory, &G::put_updateWithHistory);
    table.Property(L"displayMode", &G::get_displayMode, &G::put_displayMode);
    table.Property(L"name", &G::get_name, &G::put_name);
    table.Property(L"styleIndex", &G::get_styleIndex, &G::put_styleIndex);
    table.Getter(L"isBRepSubObject", &G::get_isBRepSubObject);
    table.Getter(L"isCurve", &G::get_isCurve);
    table.Getter(L"isEdgeCurve", &G::get_isEdgeCurve);
    table.Getter(L"isLaminaEdgeCurve", &G::get_isLaminaEdgeCurve);
    table.Getter(L"isJoinedEdgeCurve", &G::get_isJoinedEdgeCurve);
    table.Getter(L"isSeamEdgeCurve", &G::get_isSeamEdgeCurve);
    table.Getter(L"isStandaloneCurve", &G::get_isStandaloneCurve);
    table.Getter(L"isCurveSegment", &G::get_isCurveSegment);
    table.Getter(L"isEdgeCurveSegment", &G::get_isEdgeCurveSegment);
    table.Getter(L"isBRep", &G::get_isBRep);
    table.Getter(L"isSolidBRep", &G::get_isSolidBRep);
    table.Getter(L"isOpenBRep", &G::get_isOpenBRep);
    table.Getter(L"isSingleFaceBRep", &G::get_isSingleFaceBRep);
    table.Getter(L"isFace", &G::get_isFace);
    table.Getter(L"isConstructionLine", &G::get_isConstructionLine);
    table.Getter(L"isPointObject", &G::get_isPointObject);
    table.Getter(L"isMeshObject", &G::get_isMeshObject);
    table.Getter(L"isAnnotation", &G::get_isAnnotation);
    table.Getter(L"isLinearDimension", &G::get_isLinearDimension);
    table.Getter(L"isRadialDimension", &G::get_isRadialDimension);
    table.Getter(L"isAngularDimension", &G::get_isAngularDimension);
    table.Getter(L"isLeader", &G::get_isLeader);
    table.Getter(L"isAnnotationText", &G::get_isAnnotationText);
    table.Getter(L"isTopLevelObject", &G::get_isTopLevelObject);
    table.Method(L"setHitTest", &G::setHitTest);
    table.Method(L"getSubObjects", &G::getSubObjects);
    table.Method(L"getHistoryChildren", &G::getHistoryChildren);
    table.Method(L"getHistoryParents", &G::getHistoryParents);
    table.Method(L"getHistoryData", &G::getHistoryData);
    table.Method(L"deleteHistoryData", &G::deleteHistoryData);
    table.Method(L"clone", &G::clone);
    table.Method(L"getBoundingBox", &G::getBoundingBox);
    table.Method(L"copyPropertiesFrom", &G::copyPropertiesFrom);
    table.Method(L"copyPropertiesTo", &G::copyPropertiesTo);
    table.Method(L"getParentBRep", &G::getParentBRep);
    table.Method(L"getTopLevelParent", &G::getTopLevelParent);
    table.Method(L"getParentObject", &G::getParentObject);
}

QorVariant GeomObjectBase::get_id()
{
    return QorVariant(m_Id.toString().toStdWString());
}

// Scripts see the bare number of the enumerator, so renumbering the object types would change what
// existing scripts compare against.
QorVariant GeomObjectBase::get_type()
{
    return QorVariant(static_cast<int32_t>(m_Type));
}

QorVariant GeomObjectBase::get_databaseState()
{
    return GetDatabaseState();
}

QorVariant GeomObjectBase::get_databaseRevision()
{
    // The revision is cut to 32 bits and then reinterpreted as signed, so large values come out
    // negative: 4294967295 reaches a script as -1. Scripts can compare revisions for equality, but
    // not reliably for order across that boundary.
    return QorVariant(static_cast<int32_t>(static_cast<uint32_t>(GetDatabaseAddedRevision())));
}

QorVariant GeomObjectBase::get_selected()
{
    return Bool(IsSelected());
}

// The whole change is left to SetSelected. Like the setters for hidden, locked and showPoints, and
// unlike put_name, it adds no revision or selection step of its own.
void GeomObjectBase::put_selected(QorVariant& value)
{
    SetSelected(value.ToBool());
}

QorVariant GeomObjectBase::get_hidden()
{
    return Bool(IsHidden());
}

void GeomObjectBase::put_hidden(QorVariant& value)
{
    SetHidden(value.ToBool());
}

QorVariant GeomObjectBase::get_locked()
{
    return Bool(IsLocked());
}

void GeomObjectBase::put_locked(QorVariant& value)
{
    SetLocked(value.ToBool());
}

QorVariant GeomObjectBase::get_showPoints()
{
    return Bool(IsShowingPoints());
}

void GeomObjectBase::put_showPoints(QorVariant& value)
{
    SetShowPoints(value.ToBool());
}

QorVariant GeomObjectBase::get_updateWithHistory()
{
    return Bool(HasFlag(ObjectFlags::UpdateWithHistory));
}

// This property has no setter function behind it; it writes the flag bit directly, the same bit
// that get_updateWithHistory reads.
void GeomObjectBase::put_updateWithHistory(QorVariant& value)
{
    SetFlagBits(ObjectFlags::UpdateWithHistory, value.ToBool());
}

QorVariant GeomObjectBase::get_displayMode()
{
    return QorVariant(static_cast<int32_t>(m_DisplayMode));
}

void GeomObjectBase::put_displayMode(QorVariant& value)
{
    SetDisplayMode(static_cast<DisplayMode_Type>(value.ToInt32()));
}

QorVariant GeomObjectBase::get_name()
{
    return QorVariant(GetName());
}

void GeomObjectBase::put_name(QorVariant& value)
{
    const std::wstring name = value.ToString();
    // Setting the name an object already has must not count as a change, so it returns before the
    // revision moves. Empty text is compared with m_Name itself, not with GetName: with no stored
    // name, "" returns here, whereas with "Box" stored, "" goes on to SetName, and "Box" returns.
    if (name.empty() ? !m_Name : name == GetName())
        return;
    SetName(name);
    // Both calls follow SetName, so whatever reacts to the new revision or to the selection change
    // finds the new name already in place.
    IncrementRevisionIfInDatabase();
    SelectionChangeIfSelected();
}

// The index goes out as a signed number, so 4294967295 reads as -1; put_styleIndex casts -1 back
// to the same unsigned value, which keeps a read followed by a write consistent.
QorVariant GeomObjectBase::get_styleIndex()
{
    return QorVariant(static_cast<int32_t>(GetStyleIndex()));
}

void GeomObjectBase::put_styleIndex(QorVariant& value)
{
    // A false result ends the call before the revision and selection steps, so those run only when
    // SetStyleIndex reports success.
    if (!SetStyleIndex(static_cast<uint32_t>(value.ToInt32()), true))
        return;
    IncrementRevisionIfInDatabase();
    SelectionChangeIfSelected();
}

QorVariant GeomObjectBase::get_isBRepSubObject()
{
    return Bool(IsBRepSubObject(this));
}

QorVariant GeomObjectBase::get_isCurve()
{
    return Bool(m_Type == GeomObject_Curve);
}

QorVariant GeomObjectBase::get_isEdgeCurve()
{
    return Bool(IsEdgeCurve(this));
}

QorVariant GeomObjectBase::get_isLaminaEdgeCurve()
{
    return Bool(IsLaminaEdgeCurve(this));
}

// This is worked out by exclusion: an edge curve that is not a lamina edge. For one object,
// isJoinedEdgeCurve and isLaminaEdgeCurve are therefore never both true.
QorVariant GeomObjectBase::get_isJoinedEdgeCurve()
{
    return Bool(IsEdgeCurve(this) && !IsLaminaEdgeCurve(this));
}

QorVariant GeomObjectBase::get_isSeamEdgeCurve()
{
    return Bool(IsSeamEdgeCurve(this));
}

QorVariant GeomObjectBase::get_isStandaloneCurve()
{
    return Bool(IsStandaloneCurve(this));
}

// Segments have a type of their own, so a curve segment answers true here and false to isCurve.
QorVariant GeomObjectBase::get_isCurveSegment()
{
    return Bool(m_Type == GeomObject_CurveSegment);
}

QorVariant GeomObjectBase::get_isEdgeCurveSegment()
{
    return Bool(IsEdgeCurveSegment(this));
}

QorVariant GeomObjectBase::get_isBRep()
{
    return Bool(m_Type == GeomObject_BRep);
}

QorVariant GeomObjectBase::get_isSolidBRep()
{
    return Bool(IsSolidBRep(this));
}

QorVariant GeomObjectBase::get_isOpenBRep()
{
    return Bool(IsOpenBRep(this));
}

QorVariant GeomObjectBase::get_isSingleFaceBRep()
{
    return Bool(IsSingleFaceBRep(this));
}

QorVariant GeomObjectBase::get_isFace()
{
    return Bool(m_Type == GeomObject_Face);
}

QorVariant GeomObjectBase::get_isConstructionLine()
{
    return Bool(m_Type == GeomObject_ConstructionLine);
}

QorVariant GeomObjectBase::get_isPointObject()
{
    return Bool(m_Type == GeomObject_PointObject);
}

QorVariant GeomObjectBase::get_isMeshObject()
{
    return Bool(m_Type == GeomObject_MeshObject);
}

QorVariant GeomObjectBase::get_isAnnotation()
{
    return Bool(m_Type == GeomObject_Annotation);
}

QorVariant GeomObjectBase::get_isLinearDimension()
{
    return Bool(IsAnnotationOfKind(this, LinearDimension));
}

QorVariant GeomObjectBase::get_isRadialDimension()
{
    return Bool(IsAnnotationOfKind(this, RadialDimension));
}

QorVariant GeomObjectBase::get_isAngularDimension()
{
    return Bool(IsAnnotationOfKind(this, AngularDimension));
}

QorVariant GeomObjectBase::get_isLeader()
{
    return Bool(IsAnnotationOfKind(this, Leader));
}

QorVariant GeomObjectBase::get_isAnnotationText()
{
    return Bool(IsAnnotationOfKind(this, AnnotationText));
}

QorVariant GeomObjectBase::get_isTopLevelObject()
{
    return Bool(IsTopLevelObject(this));
}

QorVariant GeomObjectBase::setHitTest(MethodArgs& args)
{
    bool hitTest = false;
    // The argument is required; without it the method returns here, before the object or the
    // hit-test map is touched.
    if (!args.GetArg(0, hitTest))
        return ThrowRequiredArgMissing(0, hitTest);
    SetHitTest(hitTest);
    // The map is invalidated after the flag is stored, so a map rebuilt from then on sees the new
    // value. This happens even when the flag did not change.
    ObjectService::InvalidateHitTestMap();
    return QorVariant();
}

QorVariant GeomObjectBase::getSubObjects(MethodArgs&)
{
    return QorVariant(GetSubObjects());
}

QorVariant GeomObjectBase::getHistoryChildren(MethodArgs&)
{
    return QorVariant(GetHistoryChildren());
}

QorVariant GeomObjectBase::getHistoryParents(MethodArgs&)
{
    return QorVariant(GetHistoryParents());
}

QorVariant GeomObjectBase::getHistoryData(MethodArgs&)
{
    return QorVariant(GetHistory());
}

QorVariant GeomObjectBase::deleteHistoryData(MethodArgs&)
{
    DeleteHistory();
    return QorVariant();
}

QorVariant GeomObjectBase::clone(MethodArgs&)
{
    CRefPtr<GeomObjectBase> copy;
    Clone(copy);
    // The return value is built while the local reference still holds the clone; that reference is
    // released only afterwards, when the function's locals are destroyed.
    return Object(copy.Get());
}

QorVariant GeomObjectBase::getBoundingBox(MethodArgs& args)
{
    bool accurate = false;
    // The argument is optional: the result of GetArg is ignored, and a call without arguments gets
    // the ordinary box because accurate starts as false.
    args.GetArg(0, accurate);
    BoundingBox box;
    const bool found =
        accurate ? GetAccurateTightBoundingBox(box, BaseParamPlane<double>()) : GetBoundingBox(box);
    // Both a getter that reports failure and a box left invalid raise a script error, so a script
    // never receives an invalid box from here. ReadGeometryObjectBox reports the same case through
    // box.valid instead.
    if (!found || !box.valid)
        return ThrowOperationFailed();
    return QorVariant(static_cast<QorScriptable*>(CreateBoundingBox(box)));
}

QorVariant GeomObjectBase::copyPropertiesFrom(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object))
        return ThrowRequiredArgMissing(0, object);
    // A missing argument is an error, but an object that is not a document object is passed over:
    // nothing is copied and the script gets an empty result.
    if (GeomObjectBase* other = CastToGeomObjectBase(object))
        CopyPropertiesFrom(other);
    return QorVariant();
}

QorVariant GeomObjectBase::copyPropertiesTo(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object))
        return ThrowRequiredArgMissing(0, object);
    // This is the mirror of copyPropertiesFrom: here the argument is the target and this object
    // the source, with the same silent pass over objects of another class.
    if (GeomObjectBase* other = CastToGeomObjectBase(object))
        CopyPropertiesTo(other);
    return QorVariant();
}

// As in the two methods below, a null result from the lookup goes to the script as a null object
// pointer, not as an error.
QorVariant GeomObjectBase::getParentBRep(MethodArgs&)
{
    return Object(GetParentBRep(this));
}

QorVariant GeomObjectBase::getTopLevelParent(MethodArgs&)
{
    return Object(GetTopLevelParent(this));
}

QorVariant GeomObjectBase::getParentObject(MethodArgs&)
{
    return Object(GetParentObject(this));
}
