#include "factories/surfaces/SweepFactory.h"

void SweepFactory::Do2RailSweep(const CRefPtr<Curve>&, const CRefPtr<Curve>&, Curve*, Curve*, Curve*,
                                std::vector<Curve*>&, bool, MakeCompatible_Type, int, bool,
                                const BaseParamPlane<double>&, ObjectVector&, ObjectVector&)
{
}
