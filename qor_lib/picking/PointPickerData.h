#pragma once

// The picked-point history: the points finished so far during a command, with their snaps, which give later
// picks their base point, and a typed distance or angle waiting for a base point.  A pick nested in another
// wait pushes a level so that it neither sees nor changes the outer command's points.  One process-wide
// object, emptied when the command states are cleared.  Main thread only.

#include "runtime/Point.h"
#include "script/OsnapPoint.h"

#include <list>
#include <vector>

class PointPickerData
{
public:
    struct SavedData
    {
        std::vector<BasePoint3D<double>> points;
        std::list<std::vector<OsnapPoint>> pointOsnaps;
        bool pendingDistanceSet = false;
        bool pendingAngleSet = false;
        double pendingDistance = 0;
        double pendingAngle = 0;
    };

    void AddPickedPoint(const BasePoint3D<double>& point, const std::vector<OsnapPoint>& osnaps);
    void Push();
    void Pop();
    // Empties the history and every saved level.
    void Clear();

    std::vector<BasePoint3D<double>> points;
    std::list<std::vector<OsnapPoint>> pointOsnaps;
    bool pendingDistanceSet = false;
    bool pendingAngleSet = false;
    double pendingDistance = 0;
    double pendingAngle = 0; // degrees
    std::list<SavedData> savedLevels;
};

PointPickerData& GetPointPickerData();
// Empties the history shared by all point pickers.
void ClearPickedPoints();
