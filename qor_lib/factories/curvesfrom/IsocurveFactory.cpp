/*
 * Finds the surface parameters of the place on a face closest to the picked point, extracts the
 * isoparametric curves through it and makes a curve object of each piece. The direction text
 * chooses u, v or both, and each new curve is related to the face.
 */
#include "factories/curvesfrom/IsocurveFactory.h"

#include "database/GeometryDatabase.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelContext.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwFaceIsoCurves.h"
#include "runtime/Units.h"

#include <QString>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_Object, L"face"}, {FactoryInput_Point, L"pt"}, {FactoryInput_String, L"dir"}};

const bool c_Registered = RegisterDrawingFactory<IsocurveFactory>();
} // namespace

void IsocurveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void IsocurveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<Face> face;
    BasePoint3D<double> point;
    std::wstring text;
    if (!GetFaceInput(0, face) || !GetPointInput(1, point) || !GetStringInput(2, text))
        return;
    // Lower-casing makes "U" and "Both" work too; any other text sets neither flag and ends the
    // command without result.
    const QString dir = QString::fromStdWString(text).toLower();
    const bool alongU = dir == QLatin1String("u") || dir == QLatin1String("both");
    const bool alongV = dir == QLatin1String("v") || dir == QLatin1String("both");
    BasePoint3D<double> closest;
    IwPoint2d uv;
    if ((!alongU && !alongV) || !face->GetClosestPoint(point, closest, uv))
        return;

    std::vector<IwBSplineCurve*> pieces;
    // Running along u means holding v, so the fixed value is uv.y; along v it is uv.x. If the
    // closest place is (0.3, 0.7), the first call fixes 0.7 and the second 0.3.
    if (alongU)
        IwExtractIsoCurves(*GetIwContext(), *face->GetIwFace(), 0, uv.y, GetTolerance(), pieces);
    if (alongV)
        IwExtractIsoCurves(*GetIwContext(), *face->GetIwFace(), 1, uv.x, GetTolerance(), pieces);
    // Trimming can split one isocurve into several pieces, for instance across a hole, and each
    // becomes its own object.
    for (IwBSplineCurve* piece : pieces)
        if (Curve* curve = CreateCurve(piece))
        {
            created.emplace_back(curve);
            RelateObjects(face.Get(), curve, Relation_MadeFrom);
        }
}

// This override only adds to the selection and ignores the flash argument. The revision is raised
// by hand after the flags are changed.
void IsocurveFactory::SelectCreatedObjects(bool)
{
    for (const CRefPtr<GeomObjectBase>& object : GetCreatedObjects())
        object->SetSelected(true);
    IncrementGeometryDatabaseRevision();
}
