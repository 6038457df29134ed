#include "factories/arrays/ArrayCircularFactory.h"

#include "database/ObjectList.h"
#include "factories/arrays/ArrayCopies.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/editing/TransformFactoryBase.h"
#include "script/Variant.h"

#include <QString>

#include <cmath>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},  {FactoryInput_CoordinateFrame, L"Center pt"},
    {FactoryInput_Int, L"Num items"},       {FactoryInput_Double, L"Angle"},
    {FactoryInput_Double, L"Vertical step"}, {FactoryInput_Double, L"Radial step"},
    {FactoryInput_String, L"Angle mode"}};

const bool c_Registered = RegisterDrawingFactory<ArrayCircularFactory>();

constexpr double c_DegreesToRadians = 0.017453292519943295;

bool IsModeText(const GeometryFactoryBase& factory, const char* mode)
{
    std::wstring text;
    factory.GetStringInput(6, text);
    return QString::fromStdWString(text).compare(QLatin1String(mode), Qt::CaseInsensitive) == 0;
}

BaseMatrix<double> RotationThenTranslation(const BaseParamPlane<double>& frame, double angle,
                                           const BasePoint3D<double>& offset)
{
    BaseMatrix<double> rotation;
    rotation.Rotation(frame.origin, frame.zaxis, angle);
    return Multiplied(rotation, Translation(offset));
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ArrayCircularFactory, GeometryFactoryBase)
{
    table.Method(L"getAngleToggleValue", &ArrayCircularFactory::getAngleToggleValue);
}

void ArrayCircularFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ArrayCircularFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> objects;
    BaseParamPlane<double> frame;
    int32_t n = 0;
    double angle = 0;
    if (!GetObjectListInput(0, objects) || !GetCoordinateFrameInput(1, frame) || !GetIntInput(2, n) ||
        !GetDoubleInput(3, angle) || n < 2 || angle == 0 || !std::isfinite(angle) ||
        !WithinArrayCopyLimit(*this, double(n) - 1))
        return;
    double vertical = 0, radial = 0;
    GetDoubleInput(4, vertical);
    GetDoubleInput(5, radial);
    const bool step = IsModeText(*this, "step");
    // A full circle without steps would put the last copy on the originals.
    const bool fullCircle = vertical == 0 && radial == 0 && std::abs(angle - 360) < 1e-12;

    ArrayCopies copies(*this, objects->GetItems());
    for (int32_t d = 1; d < n; ++d)
    {
        const double fraction = step ? d : fullCircle ? double(d) / n : double(d) / (n - 1);
        const double a = angle * fraction * c_DegreesToRadians;
        const BasePoint3D<double> offset =
            frame.zaxis * (d * vertical) + (frame.xaxis * std::cos(a) + frame.yaxis * std::sin(a)) * (d * radial);
        const BaseMatrix<double> matrix = RotationThenTranslation(frame, a, offset);
        const BaseMatrix<double> normal = RotationThenTranslation(frame, -a, offset * -1.0);
        copies.Add(matrix, normal, Transposed(normal), created);
    }
}

QorVariant ArrayCircularFactory::getAngleToggleValue(MethodArgs&)
{
    int32_t n = 0;
    double angle = 0;
    std::wstring mode;
    if (!GetIntInput(2, n) || n < 1 || !GetDoubleInput(3, angle) || !GetStringInput(6, mode))
        return {};
    const bool fullCircle = std::abs(angle - 360) < 1e-12;
    if (IsModeText(*this, "fill"))
    {
        if (fullCircle)
            return QorVariant(360.0 / n);
        // One item has no neighbour to step to.
        if (n == 1)
            return {};
        return QorVariant(angle / (n - 1));
    }
    if (std::abs(n * angle - 360) < 1e-12)
        return QorVariant(360.0);
    return QorVariant(angle * (n - 1));
}
