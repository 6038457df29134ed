#pragma once

// "explodemove" pushes objects away from a centre: each object's box centre moves so that its distance from
// the centre is multiplied by the factor.  A lone B-rep is first split into its faces, which replace it.

#include "factories/editing/TransformFactoryBase.h"

class ExplodeMoveFactory : public TransformFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_Double, L"Scale factor"},
                                             {FactoryInput_Point, L"Origin"}};

    const wchar_t* GetName() const override { return L"explodemove"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;

private:
    // One new B-rep per face of the exploded B-rep, made once and reused by every pass; never added to the
    // document themselves.
    ObjectVector explodedFaces;
    CRefPtr<GeomObjectBase> explodedSource;
};
