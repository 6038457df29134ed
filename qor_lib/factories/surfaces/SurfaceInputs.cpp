#include "factories/surfaces/SurfaceInputs.h"

#include "commands/GeometryFactory.h"
#include "objects/CurveOrientationScript.h"
#include "script/List.h"

bool GetPointCountInput(const GeometryFactoryBase& factory, size_t index, unsigned long& count,
                        unsigned long minimum)
{
    int32_t value = 0;
    if (!factory.GetIntInput(index, value))
        return true;
    if (value > int32_t(c_MaxSurfacePointCount))
        return false;
    count = value < int32_t(minimum) ? minimum : static_cast<unsigned long>(value);
    return true;
}

void StoreOrientationList(GeometryFactoryBase& factory, size_t index, const std::vector<CurveOrientationData>& records)
{
    CRefPtr<QorList> list;
    CreateOrientationList(records, list);
    factory.SetListInput(index, list);
}
