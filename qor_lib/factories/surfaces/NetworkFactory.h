#pragma once

// "network": one surface through a network of crossing curves, U curves one way and V curves the other,
// as a Gordon surface or, in "exact" mode with a boundary of three or four curves, a Coons patch.  When
// only one set is given, or no orientations, the curves are first sorted into the two sets, ordered and
// oriented, and the results written back into the inputs.

#include "commands/GeometryFactory.h"

#include <vector>

class NetworkFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(NetworkFactory)
public:
    static const wchar_t* GetFactoryName() { return L"network"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // Within it, curve ends meet at a pole.
    double GetSingularityTol() const;
    // Whether "exact" mode makes a Coons patch of the U and V curves, which `curves` receives.
    bool CanDoCoonsPatch(std::vector<Curve*>& curves) const;
    // Splits the curves into U and V, orders and orients them, and writes the lists and records back into
    // inputs 0 to 3; the inputs stay as they were unless the sort completes.
    void Sort();
    QorVariant get_canDoCoonsPatch();

private:
    bool MakeCoonsPatch(const std::vector<Curve*>& curves, ObjectVector& created);
    bool MakeGordonSurface(ObjectVector& created);
};
