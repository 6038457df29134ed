/*
 * Draws the grid cell through BoxFactoryBase, then copies the given objects to the other cells of
 * the grid. The base class shares inputs 0 to 5, from which the cell's frame and size are read
 * back; the counts and the objects follow them. The cell is added to the preview before any early
 * return, so missing objects or too large a grid still leave it visible.
 */
#include "factories/arrays/ArrayGridFactory.h"

#include "database/ObjectList.h"
#include "factories/arrays/ArrayCopies.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/editing/TransformFactoryBase.h"

#include <algorithm>

namespace
{
// GetInputData hands out this table and the code below reads inputs by position, so moving an
// entry means changing the indices too: 6 to 8 are the counts, 9 the objects.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_CoordinateFrame, L"Base pt"}, {FactoryInput_Point, L"Corner pt"},
    {FactoryInput_Double, L"Width"},            {FactoryInput_Double, L"Height"},
    {FactoryInput_Double, L"Extrusion"},        {FactoryInput_Point, L"Extrusion pt"},
    {FactoryInput_Int, L"NumCopies X"},         {FactoryInput_Int, L"NumCopies Y"},
    {FactoryInput_Int, L"NumCopies Z"},         {FactoryInput_ObjectList, L"Objects"}};

const bool c_Registered = RegisterDrawingFactory<ArrayGridFactory>();

int32_t CountInput(const GeometryFactoryBase& factory, size_t index)
{
    // The count stays 1 when the input is not set, and zero or negative entries are raised to 1,
    // so an axis has at least the layer of the originals.
    int32_t count = 1;
    factory.GetIntInput(index, count);
    return std::max(count, 1);
}
} // namespace

ArrayGridFactory::ArrayGridFactory() : BoxFactoryBase(false) {}

void ArrayGridFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ArrayGridFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    // The cell shows first, so that it is seen while no objects are given yet.
    ObjectVector cell;
    // The cell goes into a local vector, not into `created`, so it is shown as preview geometry
    // and does not become a result.
    BoxFactoryBase::ProcessObjects(removed, cell);
    if (!cell.empty())
    {
        cell.front()->SetDisplayMode(DisplayMode_Wireframe);
        AddUIObject(cell.front(), true);
    }

    CRefPtr<ObjectList> objects;
    if (!GetObjectListInput(9, objects))
        return;
    const int64_t nx = CountInput(*this, 6), ny = CountInput(*this, 7), nz = CountInput(*this, 8);

    BaseParamPlane<double> frame;
    // With no base frame given, a default one is stored as input 0 before the size is read.
    if (!GetCoordinateFrameInput(0, frame))
        SetCoordinateFrameInput(0, BaseParamPlane<double>());
    double width = 0, height = 0, depth = 0;
    if (!GetBoxParams(frame, width, height, depth))
    {
        // With only a rectangle drawn the depth is zero, so the frame's z axis adds nothing to the
        // offsets.
        depth = 0;
        if (!GetRectParams(frame, width, height))
            return;
    }
    // The product is taken in double because three large int counts could overflow 64 bits. One is
    // subtracted for the originals: 3 x 2 x 1 cells need 5 copies.
    if (!WithinArrayCopyLimit(*this, double(nx) * double(ny) * double(nz) - 1))
        return;

    ArrayCopies copies(*this, objects->GetItems());
    for (int64_t k = 0; k < nz; ++k)
        for (int64_t j = 0; j < ny; ++j)
            for (int64_t i = 0; i < nx; ++i)
            {
                // The first cell is where the originals already stand.
                if (i == 0 && j == 0 && k == 0)
                    continue;
                // With width 10 and height 5, the cell i = 2, j = 1, k = 0 lies 20 along the
                // frame's x axis and 5 along its y axis.
                const BasePoint3D<double> offset = frame.xaxis * (double(i) * width) +
                                                   frame.yaxis * (double(j) * height) +
                                                   frame.zaxis * (double(k) * depth);
                const BaseMatrix<double> move = Translation(offset);
                // The second matrix is the inverse of the move, which for a translation is just
                // the opposite offset.
                copies.Add(move, Translation(offset * -1.0), move, created);
            }
}
