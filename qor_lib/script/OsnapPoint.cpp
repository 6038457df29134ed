/*
 * Keeps the one set of snap services that all records share, and uses it to complete curve
 * parameters when they are read.
 */
#include "script/OsnapPoint.h"

namespace
{
ObjectSnapServices s_Services;
}

void SetObjectSnapServices(const ObjectSnapServices& services)
{
    s_Services = services;
}

const ObjectSnapServices& GetObjectSnapServices()
{
    return s_Services;
}

namespace
{
// parameter refers to a field of snap, so the value returned is the one after the service ran.
double Completed(OsnapPoint& snap, const CRefPtr<QorScriptable>& object, const double& parameter)
{
    if (!object || !s_Services.calculateOsnapParameters || !s_Services.calculateOsnapParameters(snap))
        return 0;
    return parameter;
}
} // namespace

double OsnapPoint::GetParameter()
{
    return Completed(*this, object, parameter);
}

double OsnapPoint::GetOtherParameter()
{
    return Completed(*this, otherObject, otherParameter);
}
