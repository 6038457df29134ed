#pragma once

// "align" moves objects so that their top, bottom, left, right or centre lines up with a line through an
// alignment point, each object by its own box in the frame's coordinates or all by one common offset.
// Objects in point editing align their selected points instead.  Never makes copies.

#include "factories/editing/TransformFactoryBase.h"

#include <string>

enum AlignMode_Type : int32_t
{
    AlignMode_HorizontalCenter = 0,
    AlignMode_HorizontalTop = 1,
    AlignMode_HorizontalBottom = 2,
    AlignMode_VerticalCenter = 3,
    AlignMode_VerticalLeft = 4,
    AlignMode_VerticalRight = 5,
};

// The mode named, ignoring case; an unknown or empty name is HorizontalCenter.
AlignMode_Type AlignModeFromName(const std::wstring& name);

class AlignFactory : public TransformFactoryBase
{
    QOR_SCRIPTABLE_CLASS(AlignFactory)
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_CoordinateFrame, L"Alignment pt"},
                                             {FactoryInput_String, L"Align mode"},
                                             {FactoryInput_Bool, L"Move as group"}};

    const wchar_t* GetName() const override { return L"align"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;

    // Whether "Move as group" is worth offering: more than one item to align (selected points count each).
    QorVariant get_showMoveAsGroup();
};
