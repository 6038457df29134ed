#pragma once

// "sweep": profiles carried along one rail (each of three or more rails sweeps alone) or between two
// rails into new B-reps. The rail and profile orientations it works out are written back into its inputs,
// where scripts see and change them.

#include "commands/GeometryFactory.h"
#include "objects/CrossSections.h"
#include "objects/Curve.h"
#include "runtime/ParamPlane.h"

#include <vector>

class IwBrep;

class SweepFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(SweepFactory)
public:
    static const wchar_t* GetFactoryName() { return L"sweep"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // Both inputs set, no rail closed and some profile closed and planar.
    QorVariant get_showCapEnds();

    // The one-rail sweep of the profiles along the working rail (Orientations written back).
    void Do1RailSweep(const CRefPtr<Curve>& rail, Curve* selectedRail, Curve* scalingRail,
                      std::vector<Curve*>& profiles, bool capEnds, MakeCompatible_Type makeCompatibleType,
                      int numPoints, bool autoPosition, const BaseParamPlane<double>& autoPositionPlane,
                      ObjectVector& removed, ObjectVector& created);
    // The two-rail sweep of the profiles between the working rails.
    void Do2RailSweep(const CRefPtr<Curve>& rail1, const CRefPtr<Curve>& rail2, Curve* selectedRail1,
                      Curve* selectedRail2, Curve* scalingRail, std::vector<Curve*>& profiles, bool capEnds,
                      MakeCompatible_Type makeCompatibleType, int numPoints, bool autoPosition,
                      const BaseParamPlane<double>& autoPositionPlane, ObjectVector& removed,
                      ObjectVector& created);

private:
    // One object per body, capped where asked, related to what it was made from and rebuilt with history;
    // the bodies are taken over.
    void AddSweptBodies(const std::vector<IwBrep*>& bodies, bool cap, const std::vector<GeomObjectBase*>& sources,
                        ObjectVector& created);
};
