#pragma once

// "orient" carries the selection from one frame to another; "orientlinetoline" from a base line to a target
// line, turning the base direction onto the target direction and scaling by the lines' length ratio
// uniformly, along the target line only, or not at all.  Both let a script commit one step and prepare the
// originals of the next factory (commitAndPrepOther).

#include "factories/editing/TransformFactoryBase.h"

#include <string>

enum OrientScaling_Type : int32_t
{
    OrientScaling_Uniform = 0,
    OrientScaling_Stretch = 1,
    OrientScaling_None = 2,
};

// The mode named, ignoring case; anything else is uniform.
OrientScaling_Type OrientScalingFromName(const std::wstring& name);

class OrientFactory : public MoveRotateScaleFactoryBase
{
    QOR_SCRIPTABLE_CLASS(OrientFactory)
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_CoordinateFrame, L"Base frame"},
                                             {FactoryInput_CoordinateFrame, L"Target frame"},
                                             {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"orient"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;

    // A frame aligned with the view the picker works in (else the active view).
    QorVariant getViewFrame(MethodArgs& args);
};

class OrientLineToLineFactory : public MoveRotateScaleFactoryBase
{
    QOR_SCRIPTABLE_CLASS(OrientLineToLineFactory)
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"},      {FactoryInput_Point, L"Base start point"},
        {FactoryInput_Point, L"Base end point"},    {FactoryInput_Point, L"Target start point"},
        {FactoryInput_Point, L"Target end point"},  {FactoryInput_Bool, L"Make copies"},
        {FactoryInput_String, L"Scaling"},          {FactoryInput_Point, L"Last used normal"}};

    const wchar_t* GetName() const override { return L"orientlinetoline"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
};
