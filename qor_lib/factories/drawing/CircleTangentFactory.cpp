/*
 * Hands all the geometry to CalculateCircleTangent and makes a full circle from the frame and
 * radius it returns. The solver gets the factory itself and reads its inputs by index, so the
 * order of the input table must stay as it is. Two values outlive a calculation: the curve
 * parameters passed to the next solve, and the radius that scripts read back.
 */
#include "factories/drawing/CircleTangentFactory.h"

#include "factories/drawing/CircleTangent.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"
#include "script/Variant.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_Bool, L"Is radius"},
                                                       {FactoryInput_Point, L"Pt A"},
                                                       {FactoryInput_Point, L"Pt B"},
                                                       {FactoryInput_Point, L"Pt C"},
                                                       {FactoryInput_Double, L"Radius"}};

const bool c_Registered = RegisterDrawingFactory<CircleTangentFactory>();
} // namespace

QOR_SCRIPTABLE_MEMBERS(CircleTangentFactory, GeometryFactoryBase)
{
    table.Getter(L"frame", &CircleTangentFactory::get_frame);
    table.Getter(L"lastRadius", &CircleTangentFactory::get_lastRadius);
}

void CircleTangentFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void CircleTangentFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    // Cleared before solving, so that after a failed solve lastRadius reads 0 and not the radius
    // of an earlier circle.
    m_LastRadius = 0;
    BaseParamPlane<double> frame;
    double radius = 0;
    if (!CalculateCircleTangent(*this, frame, radius, &m_Remembered, nullptr))
        return;
    m_LastRadius = radius;
    AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
}

QorVariant CircleTangentFactory::get_frame()
{
    return GetCircleTangentFrameValue(*this);
}

QorVariant CircleTangentFactory::get_lastRadius()
{
    return m_LastRadius;
}
