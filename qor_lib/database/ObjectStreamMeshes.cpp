#include "database/ObjectStreamMeshes.h"

BRepMeshLink& GetBRepMeshLink()
{
    static BRepMeshLink link;
    return link;
}
