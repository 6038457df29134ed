/*
 * Repeats the objects by translation along a straight line. ProcessObjects() reduces each of the
 * three modes to one step vector and a count, and copy g is then moved by g steps.
 * GetOffsetExtentParams() holds the rule for offset and extent, and get_numItems() uses it too, so
 * script and geometry agree on the count.
 */
#include "factories/arrays/ArrayDirFactory.h"

#include "database/ObjectList.h"
#include "factories/arrays/ArrayCopies.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/editing/TransformFactoryBase.h"
#include "runtime/Units.h"
#include "script/Variant.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Int, L"Num items"}, {FactoryInput_Point, L"BasePt"},
    {FactoryInput_Point, L"OffsetPt"},     {FactoryInput_Point, L"ExtentPt"}, {FactoryInput_String, L"Mode"}};

const bool c_Registered = RegisterDrawingFactory<ArrayDirFactory>();

enum class DirMode
{
    OffsetCount,
    ExtentCount,
    OffsetExtent,
};

DirMode ReadMode(const GeometryFactoryBase& factory)
{
    std::wstring text;
    factory.GetStringInput(5, text);
    const QString mode = QString::fromStdWString(text).toLower();
    if (mode == QLatin1String("extent, count"))
        return DirMode::ExtentCount;
    if (mode == QLatin1String("offset, extent"))
        return DirMode::OffsetExtent;
    // Unknown or empty text falls back to offset and count.
    return DirMode::OffsetCount;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ArrayDirFactory, GeometryFactoryBase)
{
    table.Getter(L"numItems", &ArrayDirFactory::get_numItems);
}

void ArrayDirFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

bool ArrayDirFactory::GetOffsetExtentParams(BasePoint3D<double>& step, int& count) const
{
    BasePoint3D<double> base, offset, extent;
    if (!GetPointInput(2, base) || !GetPointInput(3, offset) || !GetPointInput(4, extent))
        return false;
    const double o = (offset - base).Length();
    const double e = (extent - base).Length();
    if (!(o >= 1e-12) || !(e >= 1e-12))
        return false;
    // The roles follow the lengths: offset 3 and extent 10 give a step of 3 and 4 items, and so do
    // offset 10 and extent 3.
    const double small = std::min(o, e), large = std::max(o, e);
    // Compared before converting, so that a huge ratio never reaches the integer.
    const double ratio = std::floor(large / small);
    if (!(ratio + 1 <= double(c_MaxArrayCopies)))
        return false;
    const int n = int(ratio);
    if (o > e && (n > 1999 || e < GetTolerance()))
        return false;
    // The direction always comes from the extent point; the offset contributes only its length.
    step = (extent - base) * (small / e);
    count = n + 1;
    return true;
}

void ArrayDirFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> objects;
    BasePoint3D<double> base, offset;
    if (!GetObjectListInput(0, objects) || !GetPointInput(2, base) || !GetPointInput(3, offset) ||
        (offset - base).LengthSq() < 1e-24)
        return;
    const DirMode mode = ReadMode(*this);

    BasePoint3D<double> step = offset - base;
    int count = 0;
    if (mode == DirMode::OffsetExtent)
    {
        // When the rule fails, a single copy at the offset point is made instead of none.
        if (!GetOffsetExtentParams(step, count))
        {
            count = 2;
            step = offset - base;
        }
    }
    else
    {
        if (!GetIntInput(1, count))
            return;
        // Here OffsetPt marks the far end of the row: a distance of 8 with 5 items gives steps of
        // 2. A count of 1 must not reach the division.
        if (mode == DirMode::ExtentCount && count > 1)
            step = step / double(count - 1);
    }
    if (step.LengthSq() < 1e-24 || count <= 1 || !WithinArrayCopyLimit(*this, double(count) - 1))
        return;

    ArrayCopies copies(*this, objects->GetItems());
    for (int g = 1; g < count; ++g)
    {
        const BasePoint3D<double> move = step * double(g);
        const BaseMatrix<double> matrix = Translation(move);
        // The second matrix is the inverse move, and the proxies use the same matrix as the real
        // copies.
        copies.Add(matrix, Translation(move * -1.0), matrix, created);
    }
}

QorVariant ArrayDirFactory::get_numItems()
{
    BasePoint3D<double> step;
    int count = 0;
    if (!GetOffsetExtentParams(step, count))
        return {};
    return QorVariant(int32_t(count));
}
