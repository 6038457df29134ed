/*
 * Turns the section list into one lofted B-rep object. ProcessObjects reads the inputs by their
 * position in the table, settles which options can apply, and hands everything to CreateLoft;
 * CreateCappedBRep then wraps the kernel result, with caps if asked. Orientation records that
 * don't fit the curves are recomputed and stored back into input 1, so a run can change its own
 * inputs. When a needed step fails, nothing is added to the created objects.
 */
#include "factories/surfaces/LoftFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveOrientation.h"
#include "objects/PointObject.h"

#include <QString>

namespace
{
// The order is the contract: the getters below address these inputs by position, 0 for the
// sections up to 6 for the point count, so an entry can't be moved without changing those numbers.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Sections"},   {FactoryInput_List, L"Orientations"},
    {FactoryInput_String, L"Style"},          {FactoryInput_Bool, L"Cap ends"},
    {FactoryInput_Bool, L"Closed"},           {FactoryInput_String, L"Profile synch type"},
    {FactoryInput_Int, L"Num Profile Points"},
};

const bool c_Registered = RegisterDrawingFactory<LoftFactory>();

// Null when the item at that end is not a point object, which is the usual case of a loft that
// starts or ends on a curve. The list must not be empty, since front() and back() are taken
// unchecked.
PointObject* PointAt(ObjectList& list, bool front)
{
    ObjectList::Items& items = list.GetItems();
    return CastToPointObject((front ? items.front() : items.back()).Get());
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(LoftFactory, GeometryFactoryBase)
{
    table.Getter(L"canHaveCaps", &LoftFactory::get_canHaveCaps);
}

void LoftFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

// Case is ignored, so "Loose" and "loose" are the same; a missing or unknown text gives the normal
// style.
LoftStyle_Type LoftFactory::GetLoftStyle() const
{
    std::wstring text;
    if (!GetStringInput(2, text))
        return LoftStyle_Normal;
    const QString style = QString::fromStdWString(text).toLower();
    if (style == "loose")
        return LoftStyle_Loose;
    if (style == "straight")
        return LoftStyle_Straight;
    return LoftStyle_Normal;
}

bool LoftFactory::CanHaveCaps() const
{
    CRefPtr<ObjectList> list;
    std::vector<Curve*> curves;
    if (!GetObjectListInput(0, list) || !list || !list->GetCurves(curves) || curves.size() < 2)
        return false;
    for (const Curve* curve : curves)
        if (!curve->IsClosed())
            return false;
    return curves.front()->IsPlanar() && curves.back()->IsPlanar();
}

QorVariant LoftFactory::get_canHaveCaps()
{
    return CanHaveCaps();
}

void LoftFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::vector<Curve*> curves;
    list->GetCurves(curves);

    PointObject* start = nullptr;
    PointObject* end = nullptr;
    // With a single item, front and back would be the same object, and one point would serve as
    // both start and end.
    if (list->GetItems().size() >= 2)
    {
        start = PointAt(*list, true);
        end = PointAt(*list, false);
    }

    std::vector<CurveOrientationData> orientations;
    // Records match the curves by index, so a differing count makes them useless: after a fourth
    // curve joins three, the three old records are dropped and four new ones are computed and
    // stored.
    if (!GetOrientationListInput(1, orientations) || orientations.size() != curves.size())
    {
        GetCurveOrientation(std::vector<const Curve*>(curves.begin(), curves.end()), orientations);
        StoreOrientationList(*this, 1, orientations);
    }

    bool capEnds = false;
    if (CanHaveCaps())
        GetBoolInput(3, capEnds);
    bool closed = false;
    if (curves.size() >= 3)
        GetBoolInput(4, closed);
    // A ring has no end sections left to cap, so closing wins over capping.
    if (closed)
        capEnds = false;

    std::wstring synchText;
    const MakeCompatible_Type synch = GetStringInput(5, synchText)
                                          ? ParseMakeCompatibleType(QString::fromStdWString(synchText))
                                          : MakeCompatible_Auto;
    unsigned long numPoints = 10;
    if (!GetPointCountInput(*this, 6, numPoints))
        return;

    // These copies must live until CreateLoft returns, because it receives their addresses.
    const BasePoint3D<double> startPoint = start ? start->GetPoint() : BasePoint3D<double>();
    const BasePoint3D<double> endPoint = end ? end->GetPoint() : BasePoint3D<double>();
    IwBrep* brep = CreateLoft(curves, orientations, start ? &startPoint : nullptr, end ? &endPoint : nullptr,
                              GetLoftStyle(), closed, synch, numPoints);
    if (!brep)
        return;
    CRefPtr<BRep> object = CreateCappedBRep(brep, capEnds);
    if (!object)
        return;
    // The sources keep the order of the loft: start point, sections, end point.
    std::vector<GeomObjectBase*> sources;
    if (start)
        sources.push_back(start);
    sources.insert(sources.end(), curves.begin(), curves.end());
    if (end)
        sources.push_back(end);
    RelateObjects(sources, object.Get(), Relation_MadeFrom);
    object->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    created.emplace_back(object.Get());
}
