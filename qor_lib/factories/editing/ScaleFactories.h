#pragma once

// "scale" scales uniformly about a point, "scale2d" uniformly within a frame's plane, "scale1d" along the
// direction from the origin to a reference point and "scalenonuniform" by three factors along a frame's
// axes.  The first three take a typed factor or the ratio of two reference distances from the origin.

#include "factories/editing/TransformFactoryBase.h"

// The ratio |B - O| / |A - O|; false, the factor untouched, when either distance is below 1e-12, and false
// (the factor written) when the ratio is below 1e-12.
bool CalculatePointScaleFactor(const BasePoint3D<double>& origin, const BasePoint3D<double>& refA,
                               const BasePoint3D<double>& refB, double& factor);

// What the three reference-scaled commands share: their inputs' layout and the property "scale".
class ReferenceScaleFactoryBase : public MoveRotateScaleFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ReferenceScaleFactoryBase)
public:
    bool GetMakeCopies() override;
    virtual bool CalculatePointScaleFactor(double& factor) const;
    // The measured ratio, 1 while the reference points are missing.
    QorVariant get_scale();

protected:
    // The origin of input 1 (a point, or a frame's origin).
    virtual bool GetOrigin(BasePoint3D<double>& origin) const;
    // The typed factor, else the measured one.
    bool GetFactor(double& factor) const;
};

class ScaleFactory : public ReferenceScaleFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Point, L"Origin"},
                                             {FactoryInput_Double, L"Scale factor"}, {FactoryInput_Point, L"Ref A"},
                                             {FactoryInput_Point, L"Ref B"},          {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"scale"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
};

class Scale2DFactory : public ReferenceScaleFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_CoordinateFrame, L"Origin"},
        {FactoryInput_Double, L"Scale factor"}, {FactoryInput_Point, L"Ref A"},
        {FactoryInput_Point, L"Ref B"},         {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"scale2d"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;

protected:
    bool GetOrigin(BasePoint3D<double>& origin) const override;
};

class Scale1DFactory : public ReferenceScaleFactoryBase
{
public:
    const wchar_t* GetName() const override { return L"scale1d"; }
    // The same inputs as "scale".
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(ScaleFactory::c_Inputs, table, count);
    }
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
    // With all three points present but no ratio, the factor is 0 (flattening) and the answer true.
    bool CalculatePointScaleFactor(double& factor) const override;
};

class ScaleNonUniformFactory : public MoveRotateScaleFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_CoordinateFrame, L"OriginFrame"},
        {FactoryInput_Double, L"XScale"},      {FactoryInput_Double, L"YScale"},
        {FactoryInput_Double, L"ZScale"}};

    const wchar_t* GetName() const override { return L"scalenonuniform"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
};

// 1 / factor, or 0 for a zero factor (the normal matrix of a flattening).
double ReciprocalOrZero(double factor);
