#include "BooleanFixture.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>

#include <algorithm>

BooleanTest::Run BooleanTest::RunBoolean(const wchar_t* name, const std::vector<Objects>& lists, bool option)
{
    CRefPtr<GeometryFactoryBase> factory = Make(name);
    for (size_t i = 0; i < lists.size(); ++i)
    {
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : lists[i])
            list->Add(object);
        factory->SetObjectListInput(i, list);
    }
    if (option)
        factory->SetBoolInput(2, true);
    Run run;
    factory->ProcessObjects(run.removed, run.created);
    run.partialFailure = factory->IsPartialFailure();
    return run;
}

namespace
{
// The object's OCCT shape where it is a B-rep OCCT's checker takes; null otherwise.
TopoDS_Shape ValidShape(const GeomObjectBase& object)
{
    const auto* brep = dynamic_cast<const BRep*>(&object);
    const TopoDS_Shape shape = brep ? peer::ShapeOf(*brep) : TopoDS_Shape();
    return shape.IsNull() || !BRepCheck_Analyzer(shape).IsValid() ? TopoDS_Shape() : shape;
}
} // namespace

peer::MassProperties BooleanTest::Measure(const GeometryFactoryBase::ObjectVector& created, bool& valid)
{
    peer::MassProperties total;
    valid = !created.empty();
    for (const CRefPtr<GeomObjectBase>& object : created)
    {
        const TopoDS_Shape shape = ValidShape(*object);
        if (shape.IsNull())
        {
            valid = false;
            continue;
        }
        const peer::MassProperties part = peer::Properties(shape);
        total.volume += part.volume;
        total.area += part.area;
    }
    return total;
}

bool BooleanTest::AllValid(const GeometryFactoryBase::ObjectVector& created)
{
    return !created.empty() && std::all_of(created.begin(), created.end(), [](const CRefPtr<GeomObjectBase>& object)
                                           { return !ValidShape(*object).IsNull(); });
}

TopoDS_Shape OcctBoolean(const TopoDS_Shape& a, const TopoDS_Shape& b, int operation)
{
    switch (operation)
    {
    case 0: return BRepAlgoAPI_Fuse(a, b).Shape();
    case 1: return BRepAlgoAPI_Common(a, b).Shape();
    default: return BRepAlgoAPI_Cut(a, b).Shape();
    }
}

CRefPtr<BRep> Solid(const TopoDS_Shape& shape)
{
    return CRefPtr<BRep>(peer::FromShape(shape));
}
