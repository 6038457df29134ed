#pragma once

// "loft": a surface through the selected section curves, from or to point objects at the ends of the list,
// closed into a ring or capped into a solid.  The orientation records it works out are written back into
// its inputs, where scripts see and change them.

#include "commands/GeometryFactory.h"
#include "factories/surfaces/Loft.h"

class LoftFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(LoftFactory)
public:
    static const wchar_t* GetFactoryName() { return L"loft"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    LoftStyle_Type GetLoftStyle() const;
    // Whether "Cap ends" can apply: two or more closed curves, the first and the last planar.
    bool CanHaveCaps() const;
    QorVariant get_canHaveCaps();
};
