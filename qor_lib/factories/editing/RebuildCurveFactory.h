#pragma once

// "rebuildcurve": curves replaced by new B-splines of the same shape, refitted within a tolerance
// ("refit"), through a number of points ("numpoints"), or through the segment end points with corners
// where the polygon turns sharply ("endpoints").  While the command runs the inputs are deselected with
// their control points hidden; cancel gives both back, and commit erases the inputs unless "Delete
// inputs" is off.

#include "commands/GeometryFactory.h"

#include "objects/Curve.h"

#include <map>

class RebuildCurveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"rebuildcurve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    void Commit() override;
    void Cancel() override;

private:
    void RestoreInputObjects();

    // Whether each input curve showed its control points when the command first calculated.
    std::map<CRefPtr<Curve>, bool> savedShowPoints;
};
