/*
 * Keeps the finished points and their snaps as a stack of levels: Push sets the current state
 * aside and starts an empty one, and Pop drops the current state and brings the last saved one
 * back, so the two calls belong in pairs. Pickers share the one object that GetPointPickerData
 * returns, and ClearPickedPoints empties it.
 */
#include "picking/PointPickerData.h"

#include "views/ViewportOperations.h"

#include <utility>

void PointPickerData::AddPickedPoint(const BasePoint3D<double>& point, const std::vector<OsnapPoint>& osnaps)
{
    // Both lists grow together, so the snaps of a point stand at the same position as the point.
    points.push_back(point);
    pointOsnaps.push_back(osnaps);
}

void PointPickerData::Push()
{
    SavedData& level = savedLevels.emplace_back();
    // The new level is empty, so the swap saves the lists without copying and leaves empty ones.
    std::swap(level.points, points);
    std::swap(level.pointOsnaps, pointOsnaps);
    level.pendingDistanceSet = pendingDistanceSet;
    level.pendingAngleSet = pendingAngleSet;
    level.pendingDistance = pendingDistance;
    level.pendingAngle = pendingAngle;
    pendingDistanceSet = false;
    pendingAngleSet = false;
}

void PointPickerData::Pop()
{
    // The current level is emptied before the check, so a Pop with nothing saved leaves an empty
    // history.
    pendingDistanceSet = false;
    pendingAngleSet = false;
    points.clear();
    pointOsnaps.clear();
    if (savedLevels.empty())
        return;
    SavedData& level = savedLevels.back();
    std::swap(level.points, points);
    std::swap(level.pointOsnaps, pointOsnaps);
    pendingDistanceSet = level.pendingDistanceSet;
    pendingAngleSet = level.pendingAngleSet;
    pendingDistance = level.pendingDistance;
    pendingAngle = level.pendingAngle;
    savedLevels.pop_back();
}

void PointPickerData::Clear()
{
    *this = PointPickerData();
}

PointPickerData& GetPointPickerData()
{
    static PointPickerData data;
    return data;
}

void ClearPickedPoints()
{
    PointPickerData& history = GetPointPickerData();
    const bool hadPoints = !history.points.empty();
    history.Clear();
    // The picked points are drawn: they go from the screen with the history.
    if (hadPoints)
        InvalidateViewports();
}
