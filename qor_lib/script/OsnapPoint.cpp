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
