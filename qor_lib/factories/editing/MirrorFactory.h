#pragma once

// "mirror" reflects the selection across the plane that contains a frame's z axis and the line from its
// origin to an end point.  Each object is mirrored by its own mirror operation; by default the results are
// copies that follow their inputs through history, and with "Delete inputs" they replace the originals.

#include "factories/editing/TransformFactoryBase.h"

class MirrorFactory : public TransformFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_CoordinateFrame, L"Base pt"},
                                             {FactoryInput_Point, L"End pt"},
                                             {FactoryInput_Bool, L"Delete inputs"}};

    MirrorFactory();
    const wchar_t* GetName() const override { return L"mirror"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    // Copies unless "Delete inputs" is set.
    bool GetMakeCopies() override;
    // The mirror matrix, for the proxies of large selections.
    bool GetTransform(BaseMatrix<double>& transform, BaseMatrix<double>& normal) override;
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
    // The frame, the end point and the unit normal of the mirror plane through the frame's origin.
    bool GetMirrorPlane(BaseParamPlane<double>& frame, BasePoint3D<double>& endPoint,
                        BasePoint3D<double>& normal) const;
};
