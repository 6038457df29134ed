/*
 * Extends or trims curves in one of two modes, chosen by whether the boundary list has items. Both
 * modes hand their results to Replace, which decides whether the original goes.
 */
#include "factories/editing/ExtendFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/Curve.h"
#include "objects/CurveExtendTrim.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                                       {FactoryInput_ObjectList, L"Boundaries"}};
} // namespace

void ExtendFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ExtendFactory::Replace(Curve* original, Curve* result, ObjectVector& removed, ObjectVector& created)
{
    // An edge curve is neither removed nor related to its result; the result is simply added
    // beside the B-rep.
    if (!original->GetParentBRep())
    {
        removed.emplace_back(original);
        RelateObjects(original, result, Relation_Replaces);
    }
    created.emplace_back(result);
}

void ExtendFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> objects, boundaries;
    if (!GetObjectListInput(0, objects) || !objects || !GetObjectListInput(1, boundaries) || !boundaries)
        return;
    std::vector<Curve*> curves;
    if (!objects->GetCurves(curves))
        return;

    // Any item in the boundary list settles the mode: each curve is handled by itself, one that
    // fails is left alone, and the two-curve case is not tried afterwards.
    if (!boundaries->GetItems().empty())
    {
        std::vector<const GeomObjectBase*> limits;
        for (const CRefPtr<GeomObjectBase>& item : boundaries->GetItems())
            if (item)
                limits.push_back(item.Get());
        for (Curve* curve : curves)
        {
            CRefPtr<Curve> result;
            if (ExtendTrimCurveToBoundaries(curve, limits, result) && result)
                Replace(curve, result.Get(), removed, created);
        }
        return;
    }

    // Without boundaries exactly two open curves are needed; one, three or a closed curve changes
    // nothing.
    if (curves.size() != 2 || curves[0]->IsClosed() || curves[1]->IsClosed())
        return;
    CRefPtr<Curve> first, second;
    // Both results must exist before either original is replaced, so the pair changes together or
    // not at all.
    if (!ExtendTrimCurveCurve(curves[0], curves[1], first, second) || !first || !second)
        return;
    Replace(curves[0], first.Get(), removed, created);
    Replace(curves[1], second.Get(), removed, created);
}
