#include "platform/kernel/occt/OcctLeanReShape.h"

#include <ShapeExtend.hxx>
#include <TopoDS_Iterator.hxx>

TopoDS_Shape OcctLeanReShape::Apply(const TopoDS_Shape& shape, const TopAbs_ShapeEnum until)
{
    if (shape.IsNull() || !NothingRecordedUnder(shape, until))
        return ShapeBuild_ReShape::Apply(shape, until);
    // As OCCT's walk ends where no shape was recorded: every call in it starts and leaves the status OK.
    myStatus = ShapeExtend::EncodeStatus(ShapeExtend_OK);
    return shape;
}

bool OcctLeanReShape::NothingRecordedUnder(const TopoDS_Shape& shape, TopAbs_ShapeEnum until) const
{
    // A shape not recorded is its own value, in orientation and location alike.
    if (IsRecorded(shape))
        return false;
    const TopAbs_ShapeEnum type = shape.ShapeType();
    if (type >= until || type == TopAbs_VERTEX || type == TopAbs_SHAPE)
        return true;
    // The children as OCCT's walk visits them: their locations composed, their orientations their own.
    for (TopoDS_Iterator it(shape, Standard_False); it.More(); it.Next())
        if (!NothingRecordedUnder(it.Value(), until))
            return false;
    return true;
}
