/*
 * Two commands that place one point object at the picked position, the second with a text. Each
 * adds to created only what its create function returns, so a missing position or a null result
 * leaves the list as it was.
 */
#include "factories/drawing/PointFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/PointObject.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_PointInputs[] = {{FactoryInput_Point, L"Pt"}};
constexpr GeometryFactoryBase::InputData c_LabelInputs[] = {{FactoryInput_Point, L"Pt"},
                                                            {FactoryInput_String, L"Label"}};

// The label command is registered only if registering the point command returned true.
const bool c_Registered = RegisterDrawingFactory<PointFactory>() && RegisterDrawingFactory<LabelPointFactory>();
} // namespace

void PointFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_PointInputs, table, count);
}

void PointFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> position;
    if (GetFinitePointInput(*this, 0, position))
        if (PointObject* point = CreatePointObject(position))
            created.emplace_back(point);
}

void LabelPointFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_LabelInputs, table, count);
}

void LabelPointFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> position;
    std::wstring text;
    // The label waits for its text: a position alone, or with an empty string, makes nothing.
    if (!GetFinitePointInput(*this, 0, position) || !GetStringInput(1, text) || text.empty())
        return;
    if (PointObject* point = CreateLabelPointObject(position, text))
        created.emplace_back(point);
}
