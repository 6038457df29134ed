#include "commands/GeometryFactory.h"

#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveOrientationScript.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/OsnapPoint.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"

#include <algorithm>
#include <iterator>

namespace
{
// Snap kinds that lie on no curve.
constexpr ObjectSnap_Type c_OffCurveKinds[] = {0, 1, 5, 11, 14};

bool IsOnCurveKind(ObjectSnap_Type kind)
{
    return std::find(std::begin(c_OffCurveKinds), std::end(c_OffCurveKinds), kind) ==
           std::end(c_OffCurveKinds);
}

// The snap's parameter on the object, completed by the pickers when it was not computed yet.
double SnapParameter(OsnapPoint& snap, bool other)
{
    double& parameter = other ? snap.otherParameter : snap.parameter;
    if (parameter == c_UnsetOsnapParameter)
    {
        const auto complete = GetObjectSnapServices().calculateOsnapParameters;
        if (!complete || !complete(snap))
            return 0;
    }
    return parameter;
}

// The kinds the user gives by picking points and objects.  Numbers, flags, texts and script lists are
// options: the options page or the command gives them, or the calculation has its default for them.
bool IsGivenByPicking(FactoryInput_Type type)
{
    return type == FactoryInput_Point || type == FactoryInput_CoordinateFrame || type == FactoryInput_Object ||
           type == FactoryInput_ObjectList;
}
} // namespace

GeometryFactoryInputBase* GeometryFactoryBase::GetInput(size_t index)
{
    if (index >= m_Inputs.size())
        return nullptr;
    CRefPtr<GeometryFactoryInputBase>& slot = m_Inputs[index];
    if (slot || index >= m_DeclaredCount)
        return slot;
    slot = CreateInput(m_DeclaredInputs[index].type);
    if (slot && m_DeclaredInputs[index].name)
        slot->SetName(m_DeclaredInputs[index].name);
    return slot;
}

void GeometryFactoryBase::SetInput(size_t index, const QorVariant& value)
{
    if (GeometryFactoryInputBase* input = GetInput(index))
        input->SetValue(value);
}

bool GeometryFactoryBase::CreateInputType(FactoryInput_Type type)
{
    GeometryFactoryInputBase* input = CreateInput(type);
    if (!input)
        return false;
    m_Inputs.emplace_back(input);
    return true;
}

bool GeometryFactoryBase::ClearInput(size_t index)
{
    if (index >= m_Inputs.size())
        return false;
    m_Inputs[index].Reset();
    return true;
}

void GeometryFactoryBase::RemoveInput(size_t index)
{
    if (m_Inputs.size() > m_DeclaredCount && index < m_Inputs.size())
        m_Inputs.erase(m_Inputs.begin() + static_cast<std::ptrdiff_t>(index));
}

void GeometryFactoryBase::RemoveLastInput()
{
    if (m_Inputs.size() > m_DeclaredCount)
        m_Inputs.pop_back();
}

bool GeometryFactoryBase::GetInputValue(size_t index, QorVariant& value) const
{
    if (index >= m_Inputs.size())
        return false;
    GeometryFactoryInputBase* input = m_Inputs[index];
    const bool held = input && !(value = input->GetValue()).IsException();
    // A point or object input cleared to nothing has not been given either.
    const FactoryInput_Type type = input ? input->GetType()
                                   : index < m_DeclaredCount ? m_DeclaredInputs[index].type
                                                             : FactoryInput_None;
    if (IsGivenByPicking(type) && (!held || !value.ToObject()))
        m_bWaitsForInputs = true;
    return held;
}

bool GeometryFactoryBase::GetDoubleInput(size_t index, double& out) const
{
    QorVariant value;
    if (!GetInputValue(index, value) || value.GetKind() != QorVariant::KindDouble)
        return false;
    out = value.ToDouble();
    return true;
}

bool GeometryFactoryBase::GetBoolInput(size_t index, bool& out) const
{
    QorVariant value;
    if (!GetInputValue(index, value) || value.GetKind() != QorVariant::KindBool)
        return false;
    out = value.ToBool();
    return true;
}

bool GeometryFactoryBase::GetIntInput(size_t index, int32_t& out) const
{
    QorVariant value;
    if (!GetInputValue(index, value) || value.GetKind() != QorVariant::KindInt32)
        return false;
    out = value.ToInt32();
    return true;
}

bool GeometryFactoryBase::GetStringInput(size_t index, std::wstring& out) const
{
    if (index < m_Inputs.size() && m_Inputs[index])
        out.clear();
    QorVariant value;
    if (!GetInputValue(index, value) || value.GetKind() != QorVariant::KindString)
        return false;
    out = value.GetText();
    return true;
}

bool GeometryFactoryBase::GetPointInput(size_t index, BasePoint3D<double>& out) const
{
    QorVariant value;
    return GetInputValue(index, value) && value.ToObject() && PointFromInterface(out, value.ToObject());
}

bool GeometryFactoryBase::GetPickedPointInput(size_t index, CRefPtr<PickedPoint>& out) const
{
    return GetObjectInput(index, out);
}

bool GeometryFactoryBase::GetCoordinateFrameInput(size_t index, BaseParamPlane<double>& out) const
{
    CRefPtr<QorCoordinateFrame> frame;
    if (!GetObjectInput(index, frame))
        return false;
    return PlaneFromCoordinateFrame(out, frame.Get());
}

bool GeometryFactoryBase::GetCurveInput(size_t index, CRefPtr<Curve>& out) const
{
    CRefPtr<GeomObjectBase> object;
    if (!GetObjectInput(index, object) || object->GetType() != GeomObject_Curve)
        return false;
    out = static_cast<Curve*>(object.Get());
    return true;
}

bool GeometryFactoryBase::GetFaceInput(size_t index, CRefPtr<Face>& out) const
{
    CRefPtr<GeomObjectBase> object;
    if (!GetObjectInput(index, object))
        return false;
    GeomObjectBase* face = object->GetType() == GeomObject_Face ? object.Get()
                           : IsSingleFaceBRep(object)           ? GetBRepFace(object)
                                                                : nullptr;
    if (!face)
        return false;
    out = static_cast<Face*>(face);
    return true;
}

bool GeometryFactoryBase::GetBRepInput(size_t index, CRefPtr<BRep>& out) const
{
    CRefPtr<GeomObjectBase> object;
    if (!GetObjectInput(index, object) || object->GetType() != GeomObject_BRep)
        return false;
    out = static_cast<BRep*>(object.Get());
    return true;
}

bool GeometryFactoryBase::GetObjectListInput(size_t index, CRefPtr<ObjectList>& out) const
{
    return GetObjectInput(index, out);
}

bool GeometryFactoryBase::GetListInput(size_t index, CRefPtr<QorList>& out) const
{
    return GetObjectInput(index, out);
}

bool GeometryFactoryBase::GetNumOsnaps(size_t index, size_t& count) const
{
    count = 0;
    CRefPtr<PickedPoint> picked;
    if (!GetPickedPointInput(index, picked))
        return false;
    count = picked->GetSnaps().size();
    return true;
}

bool GeometryFactoryBase::GetOsnap(size_t index, size_t snap, OsnapPoint& out) const
{
    CRefPtr<PickedPoint> picked;
    if (!GetPickedPointInput(index, picked) || snap >= picked->GetSnaps().size())
        return false;
    out = picked->GetSnaps()[snap];
    return true;
}

bool GeometryFactoryBase::GetOnCurveOsnap(size_t index, CRefPtr<GeomObjectBase>& object,
                                          double& parameter) const
{
    CRefPtr<PickedPoint> picked;
    if (!GetPickedPointInput(index, picked))
        return false;
    GeomObjectBase* candidate = nullptr;
    double candidateParameter = 0;
    for (OsnapPoint snap : picked->GetSnaps())
    {
        if (!IsOnCurveKind(snap.kind))
            continue;
        bool found = false;
        for (const bool other : {false, true})
        {
            GeomObjectBase* onObject =
                CastToGeomObjectBase(other ? snap.otherObject.Get() : snap.object.Get());
            if (!onObject)
                continue;
            candidate = onObject;
            candidateParameter = SnapParameter(snap, other);
            if (onObject->GetType() != GeomObject_ConstructionLine)
            {
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    if (!candidate)
        return false;
    object = candidate;
    parameter = candidateParameter;
    return true;
}

bool GeometryFactoryBase::GetOrientationListInput(size_t index, std::vector<CurveOrientationData>& out) const
{
    CRefPtr<QorList> list;
    if (!GetListInput(index, list))
        return false;
    GetOrientationList(list, out);
    return !out.empty();
}

bool GeometryFactoryBase::GetBoolListInput(size_t index, std::vector<bool>& out) const
{
    CRefPtr<QorList> list;
    if (!GetListInput(index, list))
        return false;
    GetBoolList(list, out);
    return !out.empty();
}

void GeometryFactoryBase::SetDoubleInput(size_t index, double value)
{
    SetInput(index, QorVariant(value));
}

void GeometryFactoryBase::SetBoolInput(size_t index, bool value)
{
    SetInput(index, QorVariant(value));
}

void GeometryFactoryBase::SetIntInput(size_t index, int32_t value)
{
    SetInput(index, QorVariant(value));
}

void GeometryFactoryBase::SetPointInput(size_t index, const BasePoint3D<double>& point)
{
    SetInput(index, QorVariant(static_cast<QorScriptable*>(CreatePoint(point))));
}

void GeometryFactoryBase::SetCoordinateFrameInput(size_t index, const BaseParamPlane<double>& frame)
{
    SetInput(index, QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame))));
}

void GeometryFactoryBase::SetObjectListInput(size_t index, ObjectList* list)
{
    SetInput(index, QorVariant(static_cast<QorScriptable*>(list)));
}

void GeometryFactoryBase::SetListInput(size_t index, QorList* list)
{
    SetInput(index, QorVariant(static_cast<QorScriptable*>(list)));
}

void GeometryFactoryBase::SetOrientationListInput(size_t index,
                                                  const std::vector<CurveOrientationData>& orientations)
{
    CRefPtr<QorList> list;
    if (GetListInput(index, list))
    {
        SetOrientationList(list, orientations);
        return;
    }
    CRefPtr<QorList> created;
    CreateOrientationList(orientations, created);
    SetListInput(index, created);
}
