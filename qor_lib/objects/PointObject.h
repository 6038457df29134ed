#pragma once

// A single position in space, optionally with a text label (labelled points also serve as on-screen text
// labels: the distance shown while dragging, the numbers of construction commands).

#include "objects/GeomObjectBase.h"

class PointObject : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(PointObject)
public:
    // The label code of labelled points; every other point carries c_PlainLabelCode.
    static constexpr uint16_t c_LabelCode = 35023;
    static constexpr uint16_t c_PlainLabelCode = 65535;

    PointObject(const BasePoint3D<double>& point, const QUuid& id);

    const BasePoint3D<double>& GetPoint() const { return m_Point; }
    // Moves the point in place: for on-screen labels that follow the mouse (document points change by
    // replacement, which undo records).
    void SetPoint(const BasePoint3D<double>& point) { m_Point = point; }
    const std::wstring& GetLabel() const { return m_Label; }
    uint16_t GetLabelCode() const { return m_LabelCode; }
    void SetLabel(const std::wstring& label, uint16_t code);

    bool GetBoundingBox(BoundingBox& box) const override;
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;
    bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const override;
    // Copies carry the user properties but neither label nor label code.
    void Clone(CRefPtr<GeomObjectBase>& result) const override;
    // The point multiplied by m and divided by w; m2 and mode are not used.
    void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                   CRefPtr<GeomObjectBase>& result) const override;
    using GeomObjectBase::Transform;
    PointObject* Transform(const BaseMatrix<double>& m) const;
    void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2,
                   CRefPtr<PointObject>& result) const;

    QorVariant get_pt();

private:
    BasePoint3D<double> m_Point;
    std::wstring m_Label;
    uint16_t m_LabelCode = c_PlainLabelCode;
};

// A new point object (count 0) with an empty label; with propertiesFrom its user properties are copied.
PointObject* CreatePointObject(const BasePoint3D<double>& point, const PointObject* propertiesFrom = nullptr,
                               const QUuid& id = QUuid());
PointObject* CreateLabelPointObject(const BasePoint3D<double>& point, const std::wstring& text);

PointObject* CastToPointObject(GeomObjectBase* object);
const PointObject* CastToPointObject(const GeomObjectBase* object);
