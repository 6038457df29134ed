#include "database/VisibleObjectCaches.h"

#include "objects/GeomObjectBase.h"

namespace
{
VisibleObjectCache s_StaticCache;
VisibleObjectCache s_DynamicCache;
uint64_t s_StaticObjectDatabaseRevision = 0;
} // namespace

VisibleObjectCache& GetStaticObjectCache()
{
    return s_StaticCache;
}

VisibleObjectCache& GetDynamicObjectCache()
{
    return s_DynamicCache;
}

uint64_t GetStaticObjectRevision()
{
    return s_StaticObjectDatabaseRevision;
}

void SetStaticObjectRevisionValue(uint64_t revision)
{
    s_StaticObjectDatabaseRevision = revision;
}

bool IsStaticObject(const GeomObjectBase* object)
{
    return object->IsInDatabase() && object->GetDatabaseAddedRevision() <= s_StaticObjectDatabaseRevision;
}
