#pragma once

// qor.vectorMath: stateless functions with which scripts compare points, measure distances, add and
// subtract them, and make new point, frame and box objects.  Points may be any script objects that
// read as points; comparisons work in 3D when both arguments are 3D points and in 2D otherwise.

#include "script/Scriptable.h"

class MethodArgs;
class QorVariant;

class VectorMathObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(VectorMathObjectModel)
public:
    QorVariant pointsAreEqual(MethodArgs& args);
    QorVariant pointsWithinTolerance(MethodArgs& args);
    QorVariant distance(MethodArgs& args);
    QorVariant average(MethodArgs& args);
    QorVariant add(MethodArgs& args);
    QorVariant makeVector(MethodArgs& args);
    QorVariant createPoint(MethodArgs& args);
    QorVariant createFrame(MethodArgs& args);
    QorVariant createTopFrame(MethodArgs& args);
    QorVariant createFrontFrame(MethodArgs& args);
    QorVariant createRightFrame(MethodArgs& args);
    QorVariant createBoundingBox(MethodArgs& args);
};
