// Custom snap points and snap functions: points offered by commands, grips and scripts, tried before every
// other snap, and the snap post functions that may replace the regular result.

#include "picking/PointPicker.h"

#include "runtime/InputState.h"

void PointPicker::AddSnapPoint(const BasePoint3D<double>& point, const std::wstring& label)
{
    customSnapPoints.push_back({point, label});
}

void PointPicker::ClearSnapPoints()
{
    customSnapPoints.clear();
    // The index refers to an entry of the list just emptied, so it returns to -1, the value for no
    // custom point hit.
    customSnapIndex = -1;
}

void PointPicker::ClearSnapFuncs()
{
    snapFuncs.clear();
    snapPostFuncs.clear();
}

void PointPicker::ClearCustomSnap()
{
    customSnapIndex = -1;
    // The point and its label keep their old values; CalculateCustomSnap reads the point only
    // while this flag is true.
    snapFuncPointSet = false;
}

void PointPicker::SetSnapFuncPoint(const BasePoint3D<double>& point, const std::wstring& label)
{
    snapFuncPoint = point;
    snapFuncLabel = label;
    snapFuncPointSet = true;
}

void PointPicker::ClearSnapFuncPoint()
{
    snapFuncPointSet = false;
    snapFuncLabel.clear();
}

bool PointPicker::CalculateCustomSnap(Viewport* view, int x, int y, BasePoint3D<double>& point)
{
    // Drops the result of the last call first, so that no early return below leaves an old index
    // or function point standing.
    ClearCustomSnap();
    if ((customSnapPoints.empty() && snapFuncs.empty()) || IsConstructionLineMode())
        return false;
    if (!snapFuncs.empty())
    {
        // View, plane and screen point are stored before the functions run, because a function can
        // read them back from the picker.
        viewport = view;
        cplane = GetSnapPlane(view, false);
        screenPt = {double(x), double(y)};
        // The first function that chooses a point wins; the others are not called.
        if (!CallEach(snapFuncs, [this] { return snapFuncPointSet; }))
            return false;
        if (snapFuncPointSet)
        {
            point = snapFuncPoint;
            // A custom point replaces the regular snaps, so theirs must not stay listed beside it.
            osnaps.clear();
            straightSnaps.clear();
            return true;
        }
    }
    // Alt suspends the listed points, but not the snap functions, which have had their turn by
    // now.
    if (customSnapPoints.empty() || IsAltDown(0))
        return false;
    std::vector<BasePoint3D<double>> points;
    points.reserve(customSnapPoints.size());
    for (const CustomSnapPoint& custom : customSnapPoints)
        points.push_back(custom.pt);
    // The copy keeps the order of customSnapPoints, so the index found here is valid in both
    // lists.
    const int hit = HitTestSnapPoints(view, x, y, points.data(), points.size());
    if (hit < 0 || size_t(hit) >= customSnapPoints.size())
        return false;
    point = customSnapPoints[size_t(hit)].pt;
    customSnapIndex = hit;
    osnaps.clear();
    straightSnaps.clear();
    return true;
}

int PointPicker::HitTestSnapPoints(const BasePoint3D<double>* points, size_t count) const
{
    return HitTestSnapPoints(GetViewport(), int(screenPt.x), int(screenPt.y), points, count);
}
