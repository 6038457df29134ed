#pragma once

// The revisions of the two program-wide caches of visible objects, and the static object revision that
// splits the document's objects between them: an object in the database whose added revision (that of its
// top-level owner for a sub-object) is not above the static object revision is static, any other dynamic.
// The caches themselves are built by the display; the store only invalidates them.  Main thread only.

#include <cstdint>

class GeomObjectBase;

struct VisibleObjectCache
{
    uint64_t revision = 1;
    bool valid = false;

    void Invalidate()
    {
        ++revision;
        valid = false;
    }
};

VisibleObjectCache& GetStaticObjectCache();
VisibleObjectCache& GetDynamicObjectCache();

uint64_t GetStaticObjectRevision();
void SetStaticObjectRevisionValue(uint64_t revision);

bool IsStaticObject(const GeomObjectBase* object);
