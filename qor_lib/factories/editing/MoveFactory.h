#pragma once

// "move" translates the selection from a base point to an offset point, or so that the base point ends at
// a distance from a straight edge snapped at the offset point; "copy" is the same with copies; "drag" is
// the factory behind dragging objects directly in a viewport.

#include "factories/editing/TransformFactoryBase.h"
#include "script/OsnapPoint.h"

struct DragRequest;

class MoveFactory : public MoveRotateScaleFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Point, L"Base pt"},
        {FactoryInput_Point, L"Offset pt"},    {FactoryInput_Bool, L"Make copies"},
        {FactoryInput_Double, L"Distance from edge"}, {FactoryInput_CoordinateFrame, L"From edge cplane"}};

    const wchar_t* GetName() const override { return L"move"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool GetMakeCopies() override;
    using MoveRotateScaleFactoryBase::GetTransform;
    bool GetTransform() override;
};

class CopyFactory : public MoveFactory
{
public:
    CopyFactory();
    const wchar_t* GetName() const override { return L"copy"; }
};

class DragFactory : public MoveFactory
{
public:
    DragFactory();
    const wchar_t* GetName() const override { return L"drag"; }
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
    // The object frame's grips move along with the drag.
    void SetUpdateGrips(bool update) { updateGrips = update; }

private:
    bool updateGrips = false;
};

// The vector that puts the base point at the distance from the straight edges the picked point snapped to,
// measured in the frame moved through the base point; the last usable edge wins.  False when no snap gives
// a usable edge.
bool OffsetFromSnappedEdges(const BasePoint3D<double>& base, const std::vector<OsnapPoint>& snaps,
                            const BaseParamPlane<double>& frame, double distance, BasePoint3D<double>& offset);

// A "drag" factory set up for a viewport drag: the dragged objects and the grab point; with copies the
// originals stay visible.  The point picker that runs it to the button release binds input 2.
CRefPtr<DragFactory> CreateDragFactory(const DragRequest& request);
