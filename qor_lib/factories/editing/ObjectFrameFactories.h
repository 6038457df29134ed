#pragma once

// The object frame's grip drags: "objectframescale" scales the selection from a corner grip (along one frame
// axis when the cursor runs along a frame edge, in the frame's plane with Shift, uniformly otherwise, and as
// a mirrored copy when the cursor sits on the mirror point of the dragged corner), "objectframerotate" turns
// it with the rotation grip about the frame's centre and "objectframerotatewheel" applies the rotation
// wheels' accumulated matrix.  The grip handlers create them and bind "RefPt" to the point picker's result.

#include "factories/editing/TransformFactoryBase.h"

class PickedPoint;
class View;

// The inputs of the corner and rotation grip drags.
inline constexpr GeometryFactoryBase::InputData c_ObjectFrameInputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_CoordinateFrame, L"Frame"}, {FactoryInput_Double, L"Width"},
    {FactoryInput_Double, L"Height"},      {FactoryInput_Int, L"WhichGrip"},         {FactoryInput_Point, L"DragBasePt"},
    {FactoryInput_Point, L"RefPt"},        {FactoryInput_Int, L"Dim"},               {FactoryInput_Bool, L"Make copies"},
    {FactoryInput_Bool, L"From Corner"},   {FactoryInput_Bool, L"Enable mirror copy"}};

// The frame rectangle and the drag, as the grip handler fills them in.
struct ObjectFrameDrag
{
    BaseParamPlane<double> frame;
    double width = 0;
    double height = 0;
    int32_t grip = 0;
    BasePoint3D<double> dragBase;
    BasePoint3D<double> reference;
};

class ObjectFrameScaleFactory : public TransformFactoryBase
{
public:
    ObjectFrameScaleFactory();
    const wchar_t* GetName() const override { return L"objectframescale"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_ObjectFrameInputs, table, count);
    }
    bool GetMakeCopies() override;
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;

private:
    // A mirrored copy when "RefPt" sits on the mirror point of the dragged corner; false otherwise.
    bool MirrorCopy(const ObjectFrameDrag& drag, const ObjectVector& originals, bool brepProxies,
                    bool curveProxies, ObjectVector& created);
    // The scaling kind (1 one axis, 2 planar, 3 uniform) from Shift and the cursor's distance in pixels
    // from the frame's axis lines through the grab point; alongX tells the axis of kind 1.
    int32_t DecideDim(const ObjectFrameDrag& drag, const PickedPoint& picked, const View& view,
                      bool& alongX);

    bool axisSnapActive = false;
    bool axisSnapSeen = false;
    bool axisSnapOff = false;
    bool mirrorCopy = false;
    bool wasMirrored = false;
};

class ObjectFrameRotateFactory : public TransformFactoryBase
{
public:
    ObjectFrameRotateFactory();
    const wchar_t* GetName() const override { return L"objectframerotate"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_ObjectFrameInputs, table, count);
    }
    bool GetMakeCopies() override;
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
    double GetRotationAngle() const { return rotationAngle; }

private:
    double rotationAngle = 0;
};

class ObjectFrameRotateWheelFactory : public MoveRotateScaleFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_CoordinateFrame, L"Frame"},
                                             {FactoryInput_Bool, L"Make copies"}};

    const wchar_t* GetName() const override { return L"objectframerotatewheel"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    // "Frame" carries the wheels' matrix: its axes are the first three rows, its origin the translation.
    bool GetTransform() override;
};
