#include "platform/kernel/occt/OcctHolds.h"

#include <TopoDS_Iterator.hxx>

namespace
{
// Types order from the compound (most complex) to the vertex: only a more complex element can hold `type`.
bool HoldsBelow(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid)
{
    // Types depend on neither orientation nor location: the children need not be given them.
    for (TopoDS_Iterator child(shape, Standard_False, Standard_False); child.More(); child.Next())
    {
        const TopAbs_ShapeEnum kind = child.Value().ShapeType();
        if (kind == type)
            return true;
        if (kind < type && kind != avoid && HoldsBelow(child.Value(), type, avoid))
            return true;
    }
    return false;
}
} // namespace

bool OcctHolds(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, TopAbs_ShapeEnum avoid)
{
    if (shape.IsNull() || type == TopAbs_SHAPE)
        return false;
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    if (kind == type)
        return true;
    return kind < type && kind != avoid && HoldsBelow(shape, type, avoid);
}
