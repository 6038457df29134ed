#include "factories/solids/CheckedBRep.h"

#include "kernel/BrepSewing.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"

CRefPtr<BRep> CreateCheckedBRep(IwBrep* brep, const BRep* properties)
{
    if (!brep)
        return {};
    ResetTolerances(brep, 0, false);
    CRefPtr<BRep> object(CreateBRep(brep, properties));
    if (object && object->GetIwBrep()->CheckTopology() == IW_SUCCESS)
        return object;
    return {};
}
