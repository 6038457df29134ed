/*
 * Joins the tight boxes of the input objects in the coordinates of the global construction plane
 * and builds geometry from the result. Both commands go through GetBoundingBox, which returns the
 * plane together with the box, because the box's numbers mean nothing without it. Each command
 * then turns plane coordinates back into world points with the frame's Evaluate.
 */
#include "factories/drawing/BoundingBoxFactories.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"
#include "views/ConstructionPlanes.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

const bool c_Registered =
    RegisterDrawingFactory<BoundingBoxFactory>() && RegisterDrawingFactory<BoundingBoxCenterFactory>();
} // namespace

void BoundingBoxFactoryBase::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

bool BoundingBoxFactoryBase::GetBoundingBox(BaseParamPlane<double>& frame, BoundingBox& box) const
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return false;
    frame = GetGlobalCPlane();
    box = BoundingBox();
    // The first valid box is taken over as it is and later ones are joined to it. Null entries and
    // objects without a valid box are passed over.
    for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
        if (BoundingBox part; object && object->GetAccurateTightBoundingBox(part, frame) && part.valid)
            box.valid ? box.Union(part) : void(box = part);
    return box.valid;
}

void BoundingBoxFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    BoundingBox box;
    if (!GetBoundingBox(frame, box))
        return;
    const BasePoint3D<double> corner = frame.Evaluate(box.min.x, box.min.y, box.min.z);
    const BasePoint3D<double> size = box.max - box.min;
    // A side counts as flat when it is no longer than a thousandth of the box's own tolerance:
    // with a tolerance of 0.01, that is 0.00001. A box flat along two or three axes creates
    // nothing.
    const double least = GetRelativeTolerance(box) / 1000;
    const bool x = size.x > least, y = size.y > least, z = size.z > least;
    const BasePoint3D<double> &X = frame.xaxis, &Y = frame.yaxis, &Z = frame.zaxis;
    if (x && y && z)
    {
        if (BRep* solid = CreateBox({corner, X, Y, Z}, size.x, size.y, size.z))
            created.emplace_back(solid);
    }
    // Flat boxes become the rectangle they span, in a frame whose normal is the flat axis.
    else if (!x && y && z)
        AppendCurve(CreateRectangle({corner, Y, Z, X}, size.y, size.z), created);
    else if (x && !y && z)
        AppendCurve(CreateRectangle({corner, X, Z, -Y}, size.x, size.z), created);
    else if (x && y && !z)
        AppendCurve(CreateRectangle({corner, X, Y, Z}, size.x, size.y), created);
}

void BoundingBoxCenterFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    BoundingBox box;
    if (!GetBoundingBox(frame, box))
        return;
    // The middle is taken in plane coordinates: corners (0,0,0) and (4,2,6) give (2,1,3). Flat
    // boxes get a centre too.
    const BasePoint3D<double> middle = (box.min + box.max) * 0.5;
    if (PointObject* point = CreatePointObject(frame.Evaluate(middle.x, middle.y, middle.z)))
        created.emplace_back(point);
}
