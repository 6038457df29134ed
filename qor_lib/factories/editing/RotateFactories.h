#pragma once

// "rotate" turns the selection about the z axis of a frame, "rotateaxis" about an axis through two points.
// The angle is typed in degrees or measured between two reference points in the plane of rotation.

#include "factories/editing/TransformFactoryBase.h"

// The angle from refA to refB about the frame's z axis, both projected onto its xy plane, in [0, 2π).
// False when the points do not define directions from the origin.
bool CalculatePointAngle(const BaseParamPlane<double>& frame, const BasePoint3D<double>& refA,
                         const BasePoint3D<double>& refB, double& angle);
// The rotation about the axis through the point, right-hand rule; the identity for a zero axis.
BaseMatrix<double> RotationAbout(const BasePoint3D<double>& point, const BasePoint3D<double>& axis, double angle);

class RotateFactory : public MoveRotateScaleFactoryBase
{
    QOR_SCRIPTABLE_CLASS(RotateFactory)
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_CoordinateFrame, L"Center"},
                                             {FactoryInput_Double, L"Angle"},
                                             {FactoryInput_Point, L"Ref A"},
                                             {FactoryInput_Point, L"Ref B"},
                                             {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"rotate"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
    bool CalculatePointAngle(double& angle) const;

    // The reference-point angle in degrees, 0 when it cannot be measured.
    QorVariant get_angle();
};

class RotateAxisFactory : public MoveRotateScaleFactoryBase
{
    QOR_SCRIPTABLE_CLASS(RotateAxisFactory)
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Point, L"Axis start"}, {FactoryInput_Point, L"Axis end"},
        {FactoryInput_Double, L"Angle"},       {FactoryInput_Point, L"Ref A"},      {FactoryInput_Point, L"Ref B"},
        {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"rotateaxis"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
    // The plane of rotation: origin at the axis start, z along the axis, x towards Ref A when it is set.
    bool CalculatePlane(BaseParamPlane<double>& plane) const;
    bool CalculatePointAngle(double& angle) const;

    QorVariant get_angle();
    QorVariant get_plane();
};
