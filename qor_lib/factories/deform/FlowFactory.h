#pragma once

// "flow" deforms the selection from a base object onto a target object: along a target curve from a base
// curve, onto a target face from a base face, or, in projective mode, onto a B-rep through the projection
// of the base face.  Each object is deformed, or in rigid mode only moved and turned as a whole to where
// its centre goes.  Copies are made unless "Delete inputs" is set.

#include "factories/deform/DeformFactoryBase.h"

class FlowFactory : public DeformFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"},   {FactoryInput_Object, L"Base object"},
        {FactoryInput_Object, L"Target object"}, {FactoryInput_Bool, L"Delete inputs"},
        {FactoryInput_Bool, L"Stretch"},         {FactoryInput_Bool, L"Rigid"},
        {FactoryInput_List, L"Orientations"},    {FactoryInput_Bool, L"Swap UV"},
        {FactoryInput_Bool, L"Flip U"},          {FactoryInput_Bool, L"Flip V"},
        {FactoryInput_Bool, L"Flip Normal"},     {FactoryInput_Bool, L"Projective"},
        {FactoryInput_Bool, L"Straight"}};

    FlowFactory();
    const wchar_t* GetName() const override { return L"flow"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    // Copies unless "Delete inputs" is set.
    bool GetMakeCopies() override;
    void Update() override;
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
};

// Moves and turns the object as a whole by the deformer's local map at its box centre; false (no result)
// when the object has no box or no transformed form.
bool PlaceRigidly(GeomObjectBase* object, IwSpaceDeformer& deformer, CRefPtr<GeomObjectBase>& result);
