/*
 * Reads two points and a flag and makes one line, mirroring the end about the start when the line
 * is to grow both ways.
 */
#include "factories/drawing/LineFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelConstruction.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_Point, L"Start"}, {FactoryInput_Point, L"End"}, {FactoryInput_Bool, L"BothSides"}};

const bool c_Registered = RegisterDrawingFactory<LineFactory>();
} // namespace

void LineFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void LineFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> start, end;
    if (!GetFinitePointInput(*this, 0, start) || !GetFinitePointInput(*this, 1, end))
        return;
    // The squared form of a length above 1e-12; the negation also refuses NaN.
    if (!((end - start).LengthSq() > 1e-24))
        return;
    bool bothSides = false;
    GetBoolInput(2, bothSides);
    if (bothSides)
    {
        // The picked start becomes the middle of the line.
        start = start * 2.0 - end;
        // Start is overwritten by now: picks (1, 0, 0) and (3, 0, 0) give (-1, 0, 0), the end that
        // was not picked.
        AddUIPoint(start);
    }
    AppendCurve(NewLine(start, end, 3), created);
}
