/*
 * Three ways to draw an ellipse: from its centre and axis points, from the ends of one axis and a
 * point for the other, and from a corner frame with the opposite corner or typed sizes. Each
 * reduces its inputs to a centred frame and two radii for CreateEllipseCurve. The first two share
 * EllipseAxisFrame and show a line until the third point is picked.
 */
#include "factories/drawing/EllipseFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"
#include "script/Variant.h"

namespace
{
// The factories below read their inputs by position in these tables, so an entry moved here must
// be moved in the matching ProcessObjects too.
constexpr GeometryFactoryBase::InputData c_EllipseInputs[] = {
    {FactoryInput_Point, L"Center pt"}, {FactoryInput_Point, L"First axis pt"}, {FactoryInput_Point, L"Second axis pt"},
    {FactoryInput_Double, L"Width"},    {FactoryInput_Double, L"Height"}};
constexpr GeometryFactoryBase::InputData c_DiameterInputs[] = {{FactoryInput_Point, L"First axis start"},
                                                               {FactoryInput_Point, L"First axis end"},
                                                               {FactoryInput_Point, L"Second axis pt"}};
constexpr GeometryFactoryBase::InputData c_CornerInputs[] = {{FactoryInput_CoordinateFrame, L"Base corner"},
                                                             {FactoryInput_Point, L"Other corner"},
                                                             {FactoryInput_Double, L"Width"},
                                                             {FactoryInput_Double, L"Height"}};

const bool c_Registered = RegisterDrawingFactory<EllipseFactory>() &&
                          RegisterDrawingFactory<EllipseDiameterFactory>() &&
                          RegisterDrawingFactory<EllipseCornerFactory>();
} // namespace

bool EllipseAxisFrame(const BasePoint3D<double>& a, const BasePoint3D<double>& b, const BasePoint3D<double>& p,
                      BaseParamPlane<double>& frame, double& secondRadius)
{
    if (!FrameFromThreePoints(a, b, p, frame))
        return false;
    // Measures how far p lies from the line ab, not from a. With a = (0, 0, 0), b = (4, 0, 0) and
    // p = (1, 3, 0) the second radius is 3.
    secondRadius = std::abs((p - a).Dot(frame.yaxis));
    return true;
}

QOR_SCRIPTABLE_MEMBERS(EllipseFactory, GeometryFactoryBase)
{
    table.Getter(L"lastCalculatedWidth", &EllipseFactory::get_lastCalculatedWidth);
    table.Getter(L"lastCalculatedHeight", &EllipseFactory::get_lastCalculatedHeight);
}

QorVariant EllipseFactory::get_lastCalculatedWidth()
{
    return m_LastCalculatedWidth;
}

QorVariant EllipseFactory::get_lastCalculatedHeight()
{
    return m_LastCalculatedHeight;
}

void EllipseFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_EllipseInputs, table, count);
}

void EllipseFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> c, b, p;
    if (!GetFinitePointInput(*this, 0, c) || !GetFinitePointInput(*this, 1, b))
        return;
    // Zero stands for a size that was not typed, since a failed read leaves the variable alone.
    double width = 0, height = 0;
    GetFiniteDoubleInput(*this, 3, width);
    GetFiniteDoubleInput(*this, 4, height);
    if (GetFinitePointInput(*this, 2, p))
    {
        BaseParamPlane<double> frame;
        double radius2 = 0;
        // The second axis point is needed even when both sizes are typed, because it fixes the
        // plane. When it lies on the first axis, nothing is made and the last calculated sizes
        // stay.
        if (!EllipseAxisFrame(c, b, p, frame, radius2))
            return;
        // A typed width is the full axis, so 10 gives a radius of 5; the first axis point then
        // sets only the direction.
        const double radius1 = width > 1e-12 ? width / 2 : (b - c).Length();
        if (height > 1e-12)
            radius2 = height / 2;
        m_LastCalculatedWidth = 2 * radius1;
        m_LastCalculatedHeight = 2 * radius2;
        frame.origin = c;
        AppendCurve(CreateEllipseCurve(frame, radius1, radius2), created);
        return;
    }
    // Only the first axis so far: shown as a line.
    if ((b - c).LengthSq() < 1e-24)
        return;
    // Keeps the picked direction but moves the end to the typed half width: with c at the origin,
    // b = (3, 0, 0) and width 10, the line ends at (5, 0, 0).
    if (width > 1e-12)
        b = c + (b - c).Normalized() * (width / 2);
    // Doubled because the line runs from the centre and covers half the axis. The last calculated
    // height is not touched at this stage.
    m_LastCalculatedWidth = 2 * (b - c).Length();
    AppendCurve(CreateLineCurve(c, b), created);
}

void EllipseDiameterFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_DiameterInputs, table, count);
}

void EllipseDiameterFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> s, e, p;
    if (!GetFinitePointInput(*this, 0, s) || !GetFinitePointInput(*this, 1, e))
        return;
    if (!GetFinitePointInput(*this, 2, p))
    {
        AppendCurve(CreateLineCurve(s, e), created);
        return;
    }
    BaseParamPlane<double> frame;
    double radius2 = 0;
    if (!EllipseAxisFrame(s, e, p, frame, radius2))
        return;
    // EllipseAxisFrame puts the origin at the first axis end, while the ellipse needs its centre
    // there. The second radius still holds, as the distance to the axis line is the same from
    // either origin.
    frame.origin = (s + e) * 0.5;
    AppendCurve(CreateEllipseCurve(frame, (e - s).Length() / 2, radius2), created);
}

void EllipseCornerFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_CornerInputs, table, count);
}

void EllipseCornerFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    if (!GetFiniteFrameInput(*this, 0, frame))
        return;
    double width = 0, height = 0;
    GetFiniteDoubleInput(*this, 2, width);
    GetFiniteDoubleInput(*this, 3, height);
    BasePoint3D<double> q;
    // The other corner supplies only the sizes that are still 0, so a typed width can be combined
    // with a picked height. Measuring along the frame's axes drops any offset of the corner along
    // z, and the ellipse stays in the base frame's plane.
    if ((width == 0 || height == 0) && GetFinitePointInput(*this, 1, q))
    {
        // Signed, so that the ellipse grows from the base corner towards the other one.
        if (width == 0)
            width = (q - frame.origin).Dot(frame.xaxis);
        if (height == 0)
            height = (q - frame.origin).Dot(frame.yaxis);
    }
    // Reached with a 0 when a size was neither typed nor picked, or when the other corner lies
    // level with the base corner along one axis.
    if (width == 0 || height == 0)
        return;
    // The signs place the centre and are dropped for the radii. Width -6 and height 4 put the
    // centre at -3 along x and 2 along y, with radii 3 and 2.
    frame.origin = frame.origin + frame.xaxis * (width / 2) + frame.yaxis * (height / 2);
    AppendCurve(CreateEllipseCurve(frame, std::abs(width / 2), std::abs(height / 2)), created);
}
