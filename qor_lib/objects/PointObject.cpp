#include "objects/PointObject.h"

#include "runtime/BoundingBox.h"
#include "script/PointOM.h"

QOR_SCRIPTABLE_MEMBERS(PointObject, GeomObjectBase)
{
    table.Getter(L"pt", &PointObject::get_pt);
}

PointObject::PointObject(const BasePoint3D<double>& point, const QUuid& id)
    : GeomObjectBase(GeomObject_PointObject, id), m_Point(point)
{
}

void PointObject::SetLabel(const std::wstring& label, uint16_t code)
{
    m_Label = label;
    m_LabelCode = code;
}

bool PointObject::GetBoundingBox(BoundingBox& box) const
{
    box.Initialize(&m_Point, 1);
    return true;
}

bool PointObject::GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>&) const
{
    return callback->AddPoints(&m_Point, 1);
}

bool PointObject::GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const
{
    const BasePoint3D<double> local = frame.ConvertCoordinateBasis(m_Point);
    box.Initialize(&local, 1);
    return true;
}

void PointObject::Clone(CRefPtr<GeomObjectBase>& result) const
{
    result = CreatePointObject(m_Point, this);
}

void PointObject::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>&, TransformMode_t,
                            CRefPtr<GeomObjectBase>& result) const
{
    result = Transform(m);
}

PointObject* PointObject::Transform(const BaseMatrix<double>& m) const
{
    return CreatePointObject(m.Transform(m_Point).Dehomogenize(), this);
}

void PointObject::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2,
                            CRefPtr<PointObject>& result) const
{
    CRefPtr<GeomObjectBase> moved;
    Transform(m, m2, 0, moved);
    result = CastToPointObject(moved.Get());
}

QorVariant PointObject::get_pt()
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(m_Point)));
}

PointObject* CreatePointObject(const BasePoint3D<double>& point, const PointObject* propertiesFrom,
                               const QUuid& id)
{
    auto* object = new PointObject(point, id);
    if (propertiesFrom)
        propertiesFrom->CopyPropertiesTo(object);
    return object;
}

PointObject* CreateLabelPointObject(const BasePoint3D<double>& point, const std::wstring& text)
{
    PointObject* object = CreatePointObject(point);
    object->SetLabel(text, PointObject::c_LabelCode);
    return object;
}

PointObject* CastToPointObject(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_PointObject ? static_cast<PointObject*>(object)
                                                                 : nullptr;
}

const PointObject* CastToPointObject(const GeomObjectBase* object)
{
    return CastToPointObject(const_cast<GeomObjectBase*>(object));
}
