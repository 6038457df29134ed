#pragma once

// "sketchcurve": a smooth curve fitted to the stream of points drawn with the mouse.  It closes by itself
// when the drawing ends near its start and either turns round (a hand-drawn loop) or strays far from the
// gap between its ends (an S whose ends meet).

#include "commands/GeometryFactory.h"

#include <vector>

class SketchCurveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"sketchcurve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// Whether the screen positions (pixels) of a sketch close it.
bool IsSketchClosed(const std::vector<BasePoint2D<double>>& screenPoints);
