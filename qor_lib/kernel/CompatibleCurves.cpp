#include "kernel/CompatibleCurves.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/NLibRecords.h"

#include <algorithm>

bool MakeCurvesCompatibleByApproximation(std::vector<IwBSplineCurve*>& curves, double tolerance, int /*mode*/)
{
    if (curves.empty() || std::any_of(curves.begin(), curves.end(), [](auto* c) { return !c || c->IsEmpty(); }))
        return false;
    const IwExtent1d interval = curves.front()->GetNaturalInterval();
    for (std::size_t i = 1; i < curves.size(); ++i)
        if (curves[i]->EditParameterization(interval) != IW_SUCCESS)
            return false;

    NLibScope scope;
    std::vector<NLibCurve*> records;
    for (IwBSplineCurve* curve : curves)
    {
        NLibCurve* record = my_create_nlib_curve(curve, scope.Workspace());
        // Periodic curves come as unclamped records; the structure is shared over the clamped form.
        if (!record || N_igsccp(*record, interval.min, interval.max) != 0)
            return false;
        records.push_back(record);
    }
    int compatible = 0;
    if (U_arecco(records, compatible) != 0)
        return false;
    if (compatible)
        return true;
    // Both modes are served by one exact merge (degree raising and knot union), which is within any tolerance.
    if (N_tooacc(scope.Workspace(), records, tolerance) != 0)
        return false;
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (curves[i]->ReplaceFromRecord(*records[i], curves[i]->GetDim()) != IW_SUCCESS)
            return false;
    return true;
}
