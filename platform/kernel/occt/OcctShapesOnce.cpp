/*
 * Walks depth first, stopping where Add returns an index no higher than the extent taken before
 * the call.
 */
#include "platform/kernel/occt/OcctShapesOnce.h"

#include <TopoDS_Iterator.hxx>

void MapShapesOnce(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape& map)
{
    if (shape.IsNull())
        return;
    if (const int known = map.Extent(); map.Add(shape) <= known)
        return;
    for (TopoDS_Iterator child(shape); child.More(); child.Next())
        MapShapesOnce(child.Value(), map);
}
