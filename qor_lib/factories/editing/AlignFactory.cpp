/*
 * Shifts objects, or their selected edit points, along one frame axis until a reference point lies
 * on the alignment line. In group mode a first pass gathers one box over everything and a second
 * pass applies the same shift to each item; otherwise each object or point gets its own. Boxes are
 * measured in frame coordinates, while the shifts are applied in world coordinates.
 */
#include "factories/editing/AlignFactory.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "runtime/BoundingBox.h"

#include <QString>

namespace
{
bool IsHorizontal(AlignMode_Type mode)
{
    // Relies on the three horizontal modes having the lowest enum values.
    return mode <= AlignMode_HorizontalBottom;
}

// The box point that lines up, in frame coordinates.
BasePoint3D<double> ReferencePoint(const BoundingBox& box, AlignMode_Type mode)
{
    // Two opposite corners are enough, because the caller uses only the component along the
    // direction of movement: top and right are the larger y and x, bottom and left the smaller.
    switch (mode)
    {
    case AlignMode_HorizontalTop:
    case AlignMode_VerticalRight:
        return box.max;
    case AlignMode_HorizontalBottom:
    case AlignMode_VerticalLeft:
        return box.min;
    default:
        return (box.min + box.max) * 0.5;
    }
}

size_t SelectedPointCount(const GeomObjectBase& object)
{
    size_t count = 0;
    for (const EditPoint& point : object.GetEditPoints())
        if (point.flags & EditPoint::Selected)
            ++count;
    return count;
}
} // namespace

AlignMode_Type AlignModeFromName(const std::wstring& name)
{
    // The position in this array is cast to the mode, so the order must follow the enum.
    static const wchar_t* const names[] = {L"HorizontalCenter", L"HorizontalTop", L"HorizontalBottom",
                                           L"VerticalCenter",   L"VerticalLeft",  L"VerticalRight"};
    const QString text = QString::fromStdWString(name);
    for (int32_t i = 0; i < 6; ++i)
        if (text.compare(QString::fromWCharArray(names[i]), Qt::CaseInsensitive) == 0)
            return static_cast<AlignMode_Type>(i);
    return AlignMode_HorizontalCenter;
}

bool AlignFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    // Cleared before the inputs are read, so that a failed calculation leaves no entries from an
    // earlier one.
    createdToOriginal.clear();
    BaseParamPlane<double> frame;
    std::wstring modeName;
    if (!GetCoordinateFrameInput(1, frame) || !GetStringInput(2, modeName))
        return false;
    const AlignMode_Type mode = AlignModeFromName(modeName);
    // Horizontal modes line objects up on a line along x, so they move along y; vertical modes do
    // the reverse.
    const BasePoint3D<double> direction = IsHorizontal(mode) ? frame.yaxis : frame.xaxis;
    const BasePoint3D<double> lineDirection = IsHorizontal(mode) ? frame.xaxis : frame.yaxis;
    auto offset = [&](const BasePoint3D<double>& point) { return (point - frame.origin).Dot(direction); };

    bool group = false;
    GetBoolInput(3, group);
    BoundingBox groupBox;
    if (group)
    {
        // An object showing selected points contributes those points alone, not its whole box.
        for (const CRefPtr<GeomObjectBase>& original : originals)
        {
            if (ShowsSelectedPoints(original))
            {
                for (const EditPoint& point : original->GetEditPoints())
                    if (point.flags & EditPoint::Selected)
                    {
                        // The group box is in frame coordinates, so world points must be converted
                        // before they join it.
                        const BasePoint3D<double> local = frame.ConvertCoordinateBasis(point.point);
                        groupBox.Union(&local, 1);
                    }
            }
            else if (BoundingBox box; original->GetAccurateTightBoundingBox(box, frame) && box.valid)
                groupBox.Union(box);
        }
    }

    const bool brepProxies = IsPreviewing() && !IsNonInteractiveCalculation() &&
                             IsBRepProxyGenerationEnabledByFaceCount(originals);
    for (const CRefPtr<GeomObjectBase>& original : originals)
    {
        CRefPtr<GeomObjectBase> result;
        if (!group && ShowsSelectedPoints(original))
        {
            std::vector<BasePoint3D<double>> points;
            // The whole list is handed over, with unselected points unchanged. Each selected point
            // moves by its own offset, so points at y 3 and y 5 both land on a horizontal line at
            // y 0.
            for (const EditPoint& point : original->GetEditPoints())
                points.push_back(point.flags & EditPoint::Selected ? point.point - direction * offset(point.point)
                                                                   : point.point);
            original->UpdateEditPoints(points, result, nullptr);
        }
        else
        {
            BoundingBox box = groupBox;
            if (!group && !original->GetAccurateTightBoundingBox(box, frame))
                continue;
            // Without a valid box there is nothing to line up, and the object gets no result.
            if (!box.valid)
                continue;
            const BasePoint3D<double> q = ReferencePoint(box, mode);
            const BasePoint3D<double> world = frame.Evaluate(q.x, q.y, q.z);
            // For a box from y 2 to y 6 and a line at y 0, the top mode shifts by -6 and the
            // centre mode by -4.
            const BasePoint3D<double> shift = direction * -offset(world);
            const BaseMatrix<double> move = Translation(shift);
            if (brepProxies && original->GetType() == GeomObject_BRep && !(group && ShowsSelectedPoints(original)))
            {
                // In such a preview the proxy stands in for the result, so neither Transform nor
                // AddResult runs for this object.
                AddTransformProxy(static_cast<BRep*>(original.Get()), move, move, true);
                continue;
            }
            original->Transform(move, Translation(-shift), 1, result);
        }
        if (result)
            AddResult(original, result, created);
    }
    // The guide line marks the alignment axis and is added even when no object has moved.
    AddUIObject(CreateConstructionLine({frame.origin, frame.origin + lineDirection}, false), true);
    return true;
}

QorVariant AlignFactory::get_showMoveAsGroup()
{
    ObjectVector originals;
    size_t items = 0;
    if (GetOriginalObjects(originals))
        for (const CRefPtr<GeomObjectBase>& original : originals)
            items += ShowsSelectedPoints(original) ? SelectedPointCount(*original) : 1;
    return QorVariant(items > 1);
}

QOR_SCRIPTABLE_MEMBERS(AlignFactory, TransformFactoryBase)
{
    table.Getter(L"showMoveAsGroup", &AlignFactory::get_showMoveAsGroup);
}
